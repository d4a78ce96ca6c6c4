#include "engine/frame/input/frame_event_handler.h"

#include <algorithm>
#include <optional>

#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/user_activation_scope.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

const RefString& MouseTypeName(int which) {
  static const InternedString* const kDown = new InternedString("mousedown");
  static const InternedString* const kUp = new InternedString("mouseup");
  return which == 0 ? kDown->string() : kUp->string();
}

}  // namespace

FrameEventHandler::FrameEventHandler(InProcessFrame* frame)
    : frame_(frame), mouse_(frame), scroll_(frame) {}

void FrameEventHandler::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(capture_node_);
  tracer->TraceMember(deferred_active_element_);
  tracer->TraceMember(drag_target_);
  mouse_.Trace(tracer);
  scroll_.Trace(tracer);
}

void FrameEventHandler::Clear() {
  cursor_timer_.Stop();
  active_interval_timer_.Stop();
  deferred_active_element_ = nullptr;
  drag_target_ = nullptr;
  drag_target_entered_ = false;
  gesture_.Clear();
  capture_node_ = nullptr;
  capture_from_subframe_ = false;
  mouse_.Clear();
  scroll_.Clear();
}

EventTarget* FrameEventHandler::CaptureOrTarget(Node* target) const {
  if (capture_node_ != nullptr) return capture_node_;
  if (target != nullptr && target->IsTextNode()) return FlatTreeParent(target);
  return target;
}

InputEventResult FrameEventHandler::HandleMouseInput(const runtime_base::NativeMouseInput& event) {
  switch (event.header.kind) {
    case runtime_base::kInputButtonDown: {
      UserActivationScope gesture(frame_);
      return HandleMousePressEvent(event);
    }
    case runtime_base::kInputButtonUp: {
      UserActivationScope gesture(frame_);
      return HandleMouseReleaseEvent(event);
    }
    case runtime_base::kInputPointerMove:
      // FIXME: moves dispatch mousemove and boundary events and update hover with the move path.
      mouse_.RememberMousePosition(event);
      return kInputNotHandled;
    default:
      return kInputNotHandled;
  }
}

InputEventResult FrameEventHandler::HandleKeyInput(const runtime_base::KeyEventRecord& event) {
  Document* document = frame_->document();
  if (document == nullptr) return kInputNotHandled;
  Node* target = document->DefaultEventTargetNode();
  if (target == nullptr) return kInputNotHandled;
  const bool gesture = event.header.kind != runtime_base::kInputKeyRelease;
  std::optional<UserActivationScope> activation;
  if (gesture) activation.emplace(frame_);
  KeyboardEvent* key = KeyboardEvent::CreateFromNative(frame_->window(), event);
  return InputEventResultOfDispatch(target->DispatchTrustedEvent(key));
}

InputEventResult FrameEventHandler::HandleMousePressEvent(
    const runtime_base::NativeMouseInput& event) {
  if (event.button == runtime_base::kMouseButtonNone) return kInputHandledSuppressed;
  if (capture_from_subframe_) capture_node_ = nullptr;
  mouse_.HandleMousePressBookkeeping(event);
  if (frame_->view() == nullptr) return kInputNotHandled;

  MouseEventHitRecord record = PerformMouseHitTestInFrame(*frame_, kHitTestActive, event);
  Node* target = record.result.inner_node();
  if (target == nullptr) {
    mouse_.InvalidateClick();
    return kInputNotHandled;
  }
  mouse_.set_press_node(target);
  // FIXME: a press over a child frame's content goes to the child frame's handler once frames
  // show their children; a user-gesture scope wraps the dispatch once frames track activation.

  // The click, if any, is sent to the element pressed (a text node's parent element).
  mouse_.set_click_count(event.click_count);
  if (target->IsElementNode()) {
    mouse_.SetClickTarget(static_cast<Element*>(target));
  } else {
    Node* parent = FlatTreeParent(target);
    mouse_.SetClickTarget(
        parent != nullptr && parent->IsElementNode() ? static_cast<Element*>(parent) : nullptr);
  }

  InputEventResult result = mouse_.DispatchMouseEvent(
      CaptureOrTarget(target), MouseTypeName(0), event, record.result.canvas_region_id(), nullptr,
      /*check_for_listeners=*/false);
  // FIXME: resize corners, focus on press, scrollbars and the page client's pressed-node
  // notice join the press with their own parts.
  mouse_.SetFlags(kMouseCapturesDragging, result == kInputNotHandled);
  if (result != kInputNotHandled) return result;
  return mouse_.HandleMousePressEvent(record);
}

InputEventResult FrameEventHandler::HandleMouseReleaseEvent(
    const runtime_base::NativeMouseInput& event) {
  // Every release ends the press, so later moves never act as drags; even one without a button.
  mouse_.SetFlags(
      kMousePressed | kMouseMayStartAutoscroll | kMouseCapturesDragging | kMouseMayStartDrag,
      false);
  if (event.button == runtime_base::kMouseButtonNone) return kInputHandledSuppressed;
  mouse_.RememberMousePosition(event);

  MouseEventHitRecord record = PerformMouseHitTestInFrame(*frame_, kHitTestRelease, event);
  Element* release_target = ParentOrSelfElement(record.result.inner_node());
  if (capture_from_subframe_) capture_node_ = nullptr;
  // FIXME: a release over a child frame's content goes to that frame's handler once frames
  // show their children.

  InputEventResult result =
      mouse_.DispatchMouseEvent(CaptureOrTarget(record.result.inner_node()), MouseTypeName(1),
                                event, record.result.canvas_region_id(), nullptr,
                                /*check_for_listeners=*/false);
  InputEventResult click = release_target != nullptr
                               ? mouse_.DispatchClickAfterRelease(record, release_target)
                               : kInputNotHandled;
  if (result == kInputNotHandled) result = mouse_.HandleMouseReleaseEvent(record);
  mouse_.InvalidateClick();
  return std::max(click, result);
}

}  // namespace engine
