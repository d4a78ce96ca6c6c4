// MouseInputHandler and FrameEventHandler: drags of draggable content. The source side turns a
// pressed move that started on a draggable node into a drag once it passes the threshold (with
// dragstart, and dragend when it ends); the target side delivers dragenter, dragover, dragleave
// and drop to what lies under the drag, walking into child frames through their owner elements.

#include <cmath>
#include <cstdlib>

#include "engine/dom/events/drag_event.h"
#include "engine/dom/events/pointer_event.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_inertness.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/frame/frame_owner_element.h"
#include "engine/frame/frame_selection_hooks.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/drag_data_hooks.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/input/mouse_input_handler.h"
#include "engine/frame/page.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// How far the mouse must move from the press, in pixels along either axis, before a drag starts.
constexpr int32_t kDragThresholdPixels = 4;

const RefString& DragType(const char* name) {
  struct Names {
    InternedString dragstart{"dragstart"}, drag{"drag"}, dragend{"dragend"}, dragenter{"dragenter"},
        dragover{"dragover"}, dragleave{"dragleave"}, drop{"drop"};
  };
  static const Names* const kNames = new Names();
  const std::string_view which(name);
  if (which == "dragstart") return kNames->dragstart.string();
  if (which == "drag") return kNames->drag.string();
  if (which == "dragend") return kNames->dragend.string();
  if (which == "dragenter") return kNames->dragenter.string();
  if (which == "dragover") return kNames->dragover.string();
  if (which == "dragleave") return kNames->dragleave.string();
  return kNames->drop.string();
}

// The page's drag controller's answer to "what would a drag from here move": the nearest element
// at or around `node` whose draggable attribute is "true", or a link or an image whose attribute
// does not say "false". `*explicit_draggable` tells whether the element's own attribute made it
// draggable.
Node* DraggableNodeFor(Node* node, bool* explicit_draggable) {
  *explicit_draggable = false;
  for (Node* n = node; n != nullptr; n = FlatTreeParent(n)) {
    if (!n->IsElementNode()) continue;
    auto* element = static_cast<Element*>(n);
    static const InternedString* const kDraggable = new InternedString("draggable");
    static const InternedString* const kImg = new InternedString("img");
    const RefString value = element->GetAttributeByName(kDraggable->string());
    if (!value.IsNull()) {
      if (EqualsIgnoringAsciiCase(value, "true")) {
        *explicit_draggable = true;
        return element;
      }
      if (EqualsIgnoringAsciiCase(value, "false")) return nullptr;
    }
    if (element->HasFlag(kNodeIsLink)) return element;
    if (element->HasHtmlTagName(*kImg)) return element;
  }
  return nullptr;
}

Node* LiftTextNode(Node* node) {
  if (node != nullptr && node->IsTextNode()) return FlatTreeParent(node);
  return node;
}

// The in-process frame a drag target shows, when it is a frame owner with a content frame here.
InProcessFrame* ContentFrameOfDragTarget(Node* node) {
  if (node == nullptr || !node->IsFrameOwnerElement()) return nullptr;
  Frame* child = static_cast<FrameOwnerElement*>(node)->ContentFrame();
  if (child == nullptr || !child->IsInProcess()) return nullptr;
  return static_cast<InProcessFrame*>(child);
}

DragDataHooks& MutableDragDataHooks() {
  static DragDataHooks hooks;
  return hooks;
}

// Access modes of the drag's data transfer.
constexpr int32_t kTransferNoAccess = 0;
constexpr int32_t kTransferImageWritable = 1;
constexpr int32_t kTransferWritable = 2;
constexpr int32_t kTransferTypesReadable = 3;
constexpr int32_t kTransferReadable = 4;

}  // namespace

void SetDragDataHooks(const DragDataHooks& hooks) { MutableDragDataHooks() = hooks; }
const DragDataHooks& GetDragDataHooks() { return MutableDragDataHooks(); }

void MouseInputHandler::RevokeDragDataAccess() {
  drag_data_access_ = kDragDataNoAccess;
  const DragDataHooks& hooks = GetDragDataHooks();
  if (drag_data_transfer_ == nullptr || hooks.set_access_mode == nullptr) return;
  const int32_t mode = hooks.access_mode(drag_data_transfer_);
  if (mode == kTransferImageWritable || mode == kTransferWritable) {
    hooks.clear_drag_image(drag_data_transfer_);
  }
  hooks.set_access_mode(drag_data_transfer_, kTransferNoAccess);
}

InputEventResult MouseInputHandler::HandlePressedMove(const MouseEventHitRecord& record) {
  if (record.event.button != runtime_base::kMouseButtonLeft) SetFlags(kMousePressed, false);
  if ((flags_ & kMousePressed) == 0) return kInputNotHandled;
  if (HandleDrag(record, /*initiated_by_gesture=*/false)) return kInputHandledByEngine;
  if (record.result.inner_node() == nullptr) return kInputNotHandled;
  SetFlags(kMouseMayStartDrag, false);
  // The move extends the selection from the press.
  // FIXME: selection autoscroll starts here once it exists.
  if (FrameSelectionHooks* selection = frame_->selection(); selection != nullptr) {
    selection->HandleMouseDrag(record, PressPointInContents(), press_node_);
  }
  return kInputHandledByEngine;
}

bool MouseInputHandler::HandleDrag(const MouseEventHitRecord& record, bool initiated_by_gesture) {
  if (frame_->page() == nullptr) return false;
  if ((flags_ & kMouseMayStartDrag) != 0) {
    // The drag moves what lay under the press, not what lies under the mouse now.
    const SubpixelPair press = ContentPointOfRootFramePosition(
        *frame_, static_cast<float>(mouse_down_x_), static_cast<float>(mouse_down_y_));
    HitTestResult at_press = HitTestFrameAtContentPoint(*frame_, press, kHitTestReadOnly);
    Node* pressed = at_press.inner_node();
    bool explicit_draggable = false;
    drag_source_ = pressed != nullptr ? DraggableNodeFor(pressed, &explicit_draggable) : nullptr;
    drag_source_kind_ = kDragSourceNode;
    // A press inside the selected range drags the selection (links and images in it too), unless
    // the page made an element around the press draggable itself.
    FrameSelectionHooks* selection = frame_->selection();
    if (pressed != nullptr && !explicit_draggable && selection != nullptr &&
        selection->RangeContainsPoint(PressPointInContents())) {
      drag_source_ = pressed;
      drag_source_kind_ = kDragSourceSelection;
    }
    HeapWriteBarrier(frame_, drag_source_);
    if (drag_source_ == nullptr) SetFlags(kMouseMayStartDrag, false);
  }
  if ((flags_ & kMouseMayStartDrag) == 0) {
    return !initiated_by_gesture && (flags_ & kMouseMayStartAutoscroll) == 0 &&
           drag_source_ != nullptr;
  }
  if (FrameView* view = frame_->view()) view->SetCursor(CursorChoice::Of(PlatformCursor::kArrow));
  if (!initiated_by_gesture &&
      !PastDragThreshold(static_cast<int32_t>(std::floor(record.event.x)),
                         static_cast<int32_t>(std::floor(record.event.y)))) {
    // Found again on the next move.
    ClearDragState();
    return true;
  }
  // A drag never ends in a click.
  InvalidateClick();
  if (!StartDragIfAllowed(record)) {
    RevokeDragDataAccess();
    ClearDragState();
  }
  SetFlags(kMouseMayStartDrag, false);
  return true;
}

bool MouseInputHandler::PastDragThreshold(int32_t x, int32_t y) const {
  if (frame_->view() == nullptr) return false;
  // Note: the press is kept in root-frame coordinates, so the move is compared in them too.
  const int64_t dx = std::llabs(int64_t{x} - mouse_down_x_);
  const int64_t dy = std::llabs(int64_t{y} - mouse_down_y_);
  return dx >= kDragThresholdPixels || dy >= kDragThresholdPixels;
}

bool MouseInputHandler::StartDragIfAllowed(const MouseEventHitRecord& record) {
  RevokeDragDataAccess();
  // The drag's data transfer: writable over a new data object, filled with what the source
  // carries (a link's address and text) before dragstart lets the page add its own.
  const DragDataHooks& hooks = GetDragDataHooks();
  drag_data_transfer_ = hooks.create != nullptr ? hooks.create() : nullptr;
  HeapWriteBarrier(frame_, drag_data_transfer_);
  if (drag_data_transfer_ != nullptr) {
    if (drag_source_kind_ == kDragSourceSelection) {
      if (hooks.fill_for_selection != nullptr)
        hooks.fill_for_selection(drag_data_transfer_, frame_);
    } else {
      hooks.fill_for_source(drag_data_transfer_, drag_source_);
    }
  }
  drag_data_access_ = kDragDataWritable;
  SetFlags(kMouseMayStartDrag, false);
  const bool allowed =
      DispatchDragSourceEvent(DragType("dragstart"), mouse_down_event_) == kInputNotHandled &&
      drag_source_ != nullptr && drag_source_->IsConnected();
  drag_data_access_ = kDragDataReadOnly;
  if (drag_data_transfer_ != nullptr) {
    hooks.set_access_mode(drag_data_transfer_, kTransferImageWritable);
  }
  if (!allowed) return false;
  // The page's drag controller runs the drag from here. With no platform drag loop, the mouse
  // input of the top in-process frame carries it on (UpdateDragTarget for moves, PerformDrop and
  // EndDragSource on the release); an embedder's own drag updates call the same.
  InProcessFrame* top = frame_;
  for (Frame* f = frame_->Parent(); f != nullptr && f->IsInProcess(); f = f->Parent()) {
    top = static_cast<InProcessFrame*>(f);
  }
  top->event_handler().mouse().set_page_drag_running(true);
  return true;
}

void MouseInputHandler::ReplaceDragSource(Node* source) {
  drag_source_ = source;
  HeapWriteBarrier(frame_, drag_source_);
}

void MouseInputHandler::EndDragSource(const runtime_base::NativeMouseInput& event) {
  if (drag_source_ != nullptr) (void)DispatchDragSourceEvent(DragType("dragend"), event);
  RevokeDragDataAccess();
  ClearDragState();
  SetFlags(kMouseMayStartDrag, false);
}

InputEventResult MouseInputHandler::DispatchDragSourceEvent(
    const RefString& type, const runtime_base::NativeMouseInput& event) {
  return DispatchDragEvent(type, drag_source_, event, drag_data_transfer_);
}

InputEventResult MouseInputHandler::DispatchDragEvent(const RefString& type, Node* target,
                                                      const runtime_base::NativeMouseInput& event,
                                                      WrappableObject* data_transfer) {
  if (frame_->view() == nullptr || target == nullptr) return kInputNotHandled;
  // A node a modal element made inert takes no drag either.
  if (IsInertForInteraction(*target)) return kInputNotHandled;
  Document* document = target->document();
  EventTarget* window =
      document != nullptr ? DomServices::Current().html->WindowOf(*document) : nullptr;
  DragEvent* drag = DragEvent::CreateFromPlatformEvent(type, window, event, data_transfer);
  drag->SetTrusted();
  return InputEventResultOfDispatch(target->DispatchTrustedEvent(drag));
}

bool FrameEventHandler::HandleLongPressDragStart(const TargetedGestureEvent& gesture) {
  // FIXME: a long press on draggable content starts a drag once the settings allow touch drags;
  // until then it opens the context menu.
  return false;
}

namespace {

// The mouse handler that holds the drag's source: this frame's, else the nearest in-process
// ancestor frame's that holds one (a drag from a parent over a child frame), else this frame's.
MouseInputHandler& SourceHandlerFor(InProcessFrame* frame) {
  for (Frame* f = frame; f != nullptr && f->IsInProcess(); f = f->Parent()) {
    MouseInputHandler& mouse = static_cast<InProcessFrame*>(f)->event_handler().mouse();
    if (mouse.drag_source() != nullptr) return mouse;
  }
  return frame->event_handler().mouse();
}

// A drag event at a target of the drag in `frame`: it carries the drag's data transfer, whose
// types alone may be read while the drag passes over (`mode` 3) and its data on the drop (4);
// the transfer's access mode comes back afterwards.
InputEventResult DispatchAtDragTarget(InProcessFrame* frame, const RefString& type, Node* target,
                                      const runtime_base::NativeMouseInput& event, int32_t mode) {
  WrappableObject* transfer = SourceHandlerFor(frame).drag_data_transfer();
  const DragDataHooks& hooks = GetDragDataHooks();
  int32_t before = kTransferNoAccess;
  if (transfer != nullptr) {
    before = hooks.access_mode(transfer);
    // A drag whose access was withdrawn (it ended) gives its data to no one.
    if (before == kTransferNoAccess) transfer = nullptr;
  }
  if (transfer != nullptr) hooks.set_access_mode(transfer, mode);
  InputEventResult result =
      frame->event_handler().mouse().DispatchDragEvent(type, target, event, transfer);
  if (transfer != nullptr) hooks.set_access_mode(transfer, before);
  return result;
}

}  // namespace

InputEventResult FrameEventHandler::UpdateDragTarget(const runtime_base::NativeMouseInput& event) {
  if (frame_->view() == nullptr) return kInputNotHandled;
  MouseEventHitRecord record = PerformMouseHitTestInFrame(*frame_, kHitTestReadOnly, event);
  Node* new_target = LiftTextNode(record.result.inner_node());
  // FIXME: the page's autoscroll follows the drag once drags autoscroll.
  InputEventResult result = kInputNotHandled;
  if (new_target != drag_target_) {
    if (InProcessFrame* child = ContentFrameOfDragTarget(new_target)) {
      result = child->event_handler().UpdateDragTarget(event);
    } else if (new_target != nullptr && !new_target->IsFrameOwnerElement()) {
      MouseInputHandler& source = SourceHandlerFor(frame_);
      if (source.drag_source() != nullptr) {
        (void)source.DispatchDragSourceEvent(DragType("drag"), event);
      }
      result = DispatchAtDragTarget(frame_, DragType("dragenter"), new_target, event,
                                    kTransferTypesReadable);
    }
    if (InProcessFrame* old_child = ContentFrameOfDragTarget(drag_target_)) {
      // The old frame's own target gets its dragleave from there.
      result = old_child->event_handler().UpdateDragTarget(event);
    } else if (drag_target_ != nullptr && !drag_target_->IsFrameOwnerElement()) {
      (void)DispatchAtDragTarget(frame_, DragType("dragleave"), drag_target_, event,
                                 kTransferTypesReadable);
    }
    if (new_target != nullptr) drag_target_entered_ = true;
  } else if (new_target != nullptr) {
    if (InProcessFrame* child = ContentFrameOfDragTarget(new_target)) {
      result = child->event_handler().UpdateDragTarget(event);
    } else if (!new_target->IsFrameOwnerElement()) {
      MouseInputHandler& source = SourceHandlerFor(frame_);
      if (!drag_target_entered_ && source.drag_source() != nullptr) {
        (void)source.DispatchDragSourceEvent(DragType("drag"), event);
      }
      result = DispatchAtDragTarget(frame_, DragType("dragover"), new_target, event,
                                    kTransferTypesReadable);
      drag_target_entered_ = false;
    }
  }
  drag_target_ = new_target;
  HeapWriteBarrier(frame_, new_target);
  return result;
}

void FrameEventHandler::CancelDrop(const runtime_base::NativeMouseInput& event) {
  if (InProcessFrame* child = ContentFrameOfDragTarget(drag_target_)) {
    child->event_handler().CancelDrop(event);
  } else if (drag_target_ != nullptr && !drag_target_->IsFrameOwnerElement()) {
    MouseInputHandler& source = SourceHandlerFor(frame_);
    if (source.drag_source() != nullptr) {
      (void)source.DispatchDragSourceEvent(DragType("drag"), event);
    }
    (void)DispatchAtDragTarget(frame_, DragType("dragleave"), drag_target_, event,
                               kTransferTypesReadable);
  }
  if (frame_->page() != nullptr) frame_->page()->autoscroll_controller().Stop();
  drag_target_ = nullptr;
  capture_node_ = nullptr;
  drag_target_entered_ = false;
}

InputEventResult FrameEventHandler::PerformDrop(const runtime_base::NativeMouseInput& event) {
  InputEventResult result = kInputNotHandled;
  if (InProcessFrame* child = ContentFrameOfDragTarget(drag_target_)) {
    result = child->event_handler().PerformDrop(event);
  } else if (drag_target_ != nullptr && !drag_target_->IsFrameOwnerElement()) {
    result = DispatchAtDragTarget(frame_, DragType("drop"), drag_target_, event, kTransferReadable);
    // A drop script let through goes into editable content under it; a selection dragged within
    // this frame moves there.
    MouseInputHandler& source = SourceHandlerFor(frame_);
    WrappableObject* transfer = source.drag_data_transfer();
    const DragDataHooks& hooks = GetDragDataHooks();
    if (result == kInputNotHandled && transfer != nullptr &&
        hooks.access_mode(transfer) != kTransferNoAccess && hooks.drop_into_editable != nullptr &&
        frame_->view() != nullptr) {
      Node* moved =
          &source == &mouse_ && source.drag_source_kind() == MouseInputHandler::kDragSourceSelection
              ? source.drag_source()
              : nullptr;
      const IntPoint point = frame_->view()->RootFrameToContents(IntPoint{
          static_cast<int32_t>(std::floor(event.x)), static_cast<int32_t>(std::floor(event.y))});
      if (Element* root = hooks.drop_into_editable(frame_, point, transfer, moved)) {
        result = kInputHandledByEngine;
        if (moved != nullptr) ResetDragAfterEditDrag(root);
      }
    }
  }
  if (frame_->page() != nullptr) frame_->page()->autoscroll_controller().Stop();
  drag_target_ = nullptr;
  capture_node_ = nullptr;
  drag_target_entered_ = false;
  return result;
}

void FrameEventHandler::ResetDragAfterEditDrag(Element* root_editable) {
  Node* source = mouse_.drag_source();
  if (source != nullptr && !source->IsConnected()) mouse_.ReplaceDragSource(root_editable);
}

void FrameEventHandler::EndDragSource(const runtime_base::NativeMouseInput& event) {
  MouseEventHitRecord record = PerformMouseHitTestInFrame(*frame_, kHitTestRelease, event);
  if (InProcessFrame* child = ContentFrameOfDragTarget(record.result.inner_node())) {
    child->event_handler().EndDragSource(event);
    return;
  }
  mouse_.EndDragSource(event);
}

}  // namespace engine
