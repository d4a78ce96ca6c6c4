#include "engine/frame/input/frame_event_handler.h"

#include <math.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "base/trace/trace_scope.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/frame/frame_owner_element.h"
#include "engine/frame/frame_selection_hooks.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/box_resizing.h"
#include "engine/frame/input/middle_click_autoscroll.h"
#include "engine/frame/user_activation_scope.h"
#include "engine/html/window_object.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_hit_testing.h"
#include "engine/layout/layout_view.h"

namespace engine {
namespace {

const RefString& MouseTypeName(int which) {
  static const InternedString* const kDown = new InternedString("mousedown");
  static const InternedString* const kUp = new InternedString("mouseup");
  static const InternedString* const kMove = new InternedString("mousemove");
  return which == 0 ? kDown->string() : which == 1 ? kUp->string() : kMove->string();
}

// The trace categories of input: the mouse's entry points, and the timers and gesture paths.
constexpr char kInputTraceCategory[] = "kiln.input";
constexpr char kInputTimerTraceCategory[] = "kiln.input.timers";

// How long after a layout the cursor is chosen again.
constexpr base::Duration kCursorRefreshDelay = base::Duration::FromMilliseconds(50);

// The handler of `frame`'s local root (the frame's own when it is one).
FrameEventHandler& LocalRootHandler(InProcessFrame& frame) {
  InProcessFrame* root = frame.LocalRoot();
  return root != nullptr ? root->event_handler() : frame.event_handler();
}

// A layout length rounded to the nearest pixel (half a pixel up), saturating at the top.
int32_t RoundToPixel(SubpixelLength value) {
  const int32_t raw = value.Raw();
  return raw >= std::numeric_limits<int32_t>::max() - 32 ? raw >> 6 : (raw + 32) >> 6;
}

// The floor of a root-frame coordinate, saturated to the 32-bit range (NaN gives 0).
int32_t FloorToPixel(float value) {
  if (!(value == value)) return 0;
  const float floored = floorf(value);
  if (floored >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (floored <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(floored);
}

// Whether `node` shows a child frame that input over it goes on to.
bool OverChildFrame(const HitTestResult& result) {
  return result.over_embedded_content() ||
         FrameEventHandler::ChildFrameOfTarget(result.inner_node()) != nullptr;
}

std::unique_ptr<FrameInput> MakeEventHandler(InProcessFrame& frame) {
  return std::make_unique<FrameEventHandler>(&frame);
}

// Frames sit below their input handling, so the handler's maker is installed for them when the
// program starts, before any frame is made.
[[maybe_unused]] const bool g_maker_installed = [] {
  InstallFrameInputMaker(&MakeEventHandler);
  return true;
}();

}  // namespace

FrameEventHandler::FrameEventHandler(InProcessFrame* frame)
    : frame_(frame), mouse_(frame), scroll_(frame) {
  hover_timer_.Bind([this] { OnHoverTimer(); }, nullptr);
  cursor_timer_.Bind([this] { OnCursorTimer(); }, nullptr);
}

void FrameEventHandler::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(capture_node_);
  tracer->TraceMember(last_subframe_owner_);
  tracer->TraceMember(move_release_capture_node_);
  tracer->TraceMember(deferred_active_element_);
  tracer->TraceMember(drag_target_);
  mouse_.Trace(tracer);
  scroll_.Trace(tracer);
  TraceKeysAndPointers(tracer);
}

void FrameEventHandler::Clear() {
  hover_timer_.Stop();
  cursor_timer_.Stop();
  last_subframe_owner_ = nullptr;
  last_scrollbar_under_mouse_ = base::WeakLink<Scrollbar>();
  move_release_capture_node_ = nullptr;
  press_gesture_token_ = nullptr;
  active_interval_timer_.Stop();
  deferred_active_element_ = nullptr;
  drag_target_ = nullptr;
  drag_target_entered_ = false;
  gesture_.Clear();
  capture_node_ = nullptr;
  scroll_.Clear();
  mouse_.Clear();
  capture_from_subframe_ = false;
  ClearKeysAndPointers();
}

EventTarget* FrameEventHandler::CaptureOrTarget(Node* target) const {
  if (capture_node_ != nullptr) return capture_node_;
  if (target != nullptr && target->IsTextNode()) return FlatTreeParent(target);
  return target;
}

InputEventResult FrameEventHandler::HandleMouseInput(const runtime_base::NativeMouseInput& event) {
  // A drag running inside the page: moves go over the targets, the release drops and ends it
  // (and then ends the press as any release does).
  if (mouse_.page_drag_running()) {
    if (event.header.kind == runtime_base::kInputPointerMove) return UpdateDragTarget(event);
    if (event.header.kind == runtime_base::kInputButtonUp) {
      mouse_.set_page_drag_running(false);
      (void)PerformDrop(event);
      EndDragSource(event);
    }
  }
  switch (event.header.kind) {
    case runtime_base::kInputButtonDown:
      return HandleMousePressEvent(event);
    case runtime_base::kInputButtonUp:
      return HandleMouseReleaseEvent(event);
    case runtime_base::kInputPointerMove:
    case runtime_base::kInputPointerEnter:
      return HandleMouseMoveEvent(event);
    case runtime_base::kInputPointerLeave:
      HandleMouseLeave(event);
      return kInputNotHandled;
    case runtime_base::kInputMenuRequest:
      return SendContextMenuEvent(event, nullptr);
    default:
      return kInputNotHandled;
  }
}

InputEventResult FrameEventHandler::HandleMousePressEvent(
    const runtime_base::NativeMouseInput& event) {
  KILN_TRACE_SCOPE(kInputTraceCategory, "FrameEventHandler::HandleMousePressEvent");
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
  if (Document* document = frame_->document()) {
    document->SetSequentialFocusNavigationStartingPoint(target);
  }
  if (OverChildFrame(record.result)) {
    if (InProcessFrame* child = ChildFrameOfTarget(target)) {
      if (FrameSelectionHooks* selection = frame_->selection()) {
        selection->HandlePressForSubframe(record);
      }
      return PassPressToSubframe(event, target, child);
    }
  }

  // The press runs as a user gesture; the local root keeps its token for the release.
  UserActivationScope gesture(frame_);
  LocalRootHandler(*frame_).press_gesture_token_ = GestureTokenScope::CurrentToken();
  // A press while a middle-button autoscroll runs only ends it.
  if (MiddleClickAutoscroll::EndOnPress(frame_)) {
    mouse_.InvalidateClick();
    return kInputHandledSuppressed;
  }

  // The click, if any, is sent to the element pressed (a text node's parent element).
  mouse_.set_click_count(event.click_count);
  mouse_.SetClickTarget(ParentOrSelfElement(target));

  InputEventResult result = SendMouseAsPointer(MouseTypeName(0), CaptureOrTarget(target)->ToNode(),
                                               record.result.canvas_region_id(), event, nullptr);
  // The listeners may have taken the frame's view or document away (its iframe removed): the
  // press ends with what they answered.
  if (frame_->view() == nullptr || frame_->document() == nullptr) return result;

  // A press in the resize corner of the pressed box (or the nearest one above it) that script
  // let through starts resizing it.
  if (result == kInputNotHandled) {
    IntPoint content{FloorToPixel(event.x), FloorToPixel(event.y)};
    content = frame_->view()->RootFrameToContents(content);
    for (LayoutNode* node = target->GetLayoutNode(); node != nullptr; node = node->Parent()) {
      if (!node->IsBox()) continue;
      auto* box = static_cast<BoxLayoutNode*>(node);
      if (!box->CanResize()) continue;
      if (!IsInResizeControl(*box, content, kMouseResizeControlPixels)) break;
      scroll_.SetResizeTarget(box, content);
      return kInputHandledByEngine;
    }
  }
  // FIXME: the page client hears which node a left press landed on once it takes the notice.

  // Focus follows a press that script did not cancel, tested read-only at the same point.
  if (result == kInputNotHandled) {
    HitTestResult at_point = HitTestFrameAtContentPoint(
        *frame_, ContentPointOfRootFramePosition(*frame_, event.x, event.y), kHitTestReadOnly);
    InputDeviceCapabilities* capabilities =
        frame_->window() != nullptr
            ? frame_->window()->InputDeviceCapabilitiesCache().Get(false, frame_->window())
            : nullptr;
    result = mouse_.FocusOnPress(at_point, capabilities);
  }
  // A press on a scrollbar goes to it, whatever script answered.
  mouse_.SetFlags(kMouseCapturesDragging,
                  result == kInputNotHandled || record.result.scrollbar() != nullptr);
  RetestPressOnScrollbar(record);
  if (result != kInputNotHandled) {
    (void)PressOnScrollbar(record);
    return result;
  }
  RetestPressWithoutTarget(record);
  if (PressOnScrollbar(record)) return kInputHandledByEngine;
  return mouse_.HandleMousePressEvent(record);
}

InputEventResult FrameEventHandler::PassPressToSubframe(const runtime_base::NativeMouseInput& event,
                                                        Node* owner, InProcessFrame* child) {
  InputEventResult result = child->event_handler().HandleMousePressEvent(event);
  if (result == kInputNotHandled) result = kInputHandledByEngine;
  // The child's listeners may have taken its frame away: it is asked only while still shown.
  const bool child_captures =
      ChildFrameOfTarget(owner) == child &&
      (child->event_handler().mouse().flags() & kMouseCapturesDragging) != 0;
  mouse_.SetFlags(kMouseCapturesDragging, child_captures);
  // While the child captures dragging, moves and the release go to its owner element.
  constexpr uint32_t kPressedAndCapturing = kMousePressed | kMouseCapturesDragging;
  if ((mouse_.flags() & kPressedAndCapturing) == kPressedAndCapturing) {
    capture_node_ = owner;
    HeapWriteBarrier(frame_, owner);
    capture_from_subframe_ = true;
  }
  mouse_.InvalidateClick();
  return result;
}

InputEventResult FrameEventHandler::HandleMouseReleaseEvent(
    const runtime_base::NativeMouseInput& event) {
  KILN_TRACE_SCOPE(kInputTraceCategory, "FrameEventHandler::HandleMouseReleaseEvent");
  // Every release ends the press, so later moves never act as drags; even one without a button.
  mouse_.SetFlags(
      kMousePressed | kMouseMayStartAutoscroll | kMouseCapturesDragging | kMouseMayStartDrag,
      false);
  if (event.button == runtime_base::kMouseButtonNone) return kInputHandledSuppressed;
  MiddleClickAutoscroll::OnRelease(frame_, event.button);
  mouse_.RememberMousePosition(event);
  (void)mouse_.HandleSvgPan(/*ending=*/true);

  // A move/release capture takes the mouseup without a hit test.
  if (move_release_capture_node_ != nullptr) {
    Node* node = capture_node_ != nullptr ? capture_node_ : move_release_capture_node_;
    if (node->IsTextNode()) node = FlatTreeParent(node);
    mouse_.SetHoveredNode(node, RefString(), event);
    mouse_.InvalidateClick();
    return mouse_.DispatchMouseEvent(mouse_.node_under_mouse(), MouseTypeName(1), event,
                                     RefString(), nullptr, /*check_for_listeners=*/false);
  }
  if (last_scrollbar_under_mouse() != nullptr) return ReleaseOnScrollbar(event);

  MouseEventHitRecord record = PerformMouseHitTestInFrame(*frame_, kHitTestRelease, event);
  Element* release_target = ParentOrSelfElement(record.result.inner_node());
  InProcessFrame* child = nullptr;
  if (capture_node_ != nullptr) {
    child = ChildFrameOfTarget(capture_node_);
  } else if (OverChildFrame(record.result)) {
    child = ChildFrameOfTarget(record.result.inner_node());
  }
  if (capture_from_subframe_) capture_node_ = nullptr;
  if (child != nullptr) {
    mouse_.InvalidateClick();
    InputEventResult result = child->event_handler().HandleMouseReleaseEvent(event);
    return result == kInputNotHandled ? kInputHandledByEngine : result;
  }

  // The release runs under the press's gesture when the local root kept it, else a new one.
  base::RefPtr<UserGestureToken> kept = std::move(LocalRootHandler(*frame_).press_gesture_token_);
  LocalRootHandler(*frame_).press_gesture_token_ = nullptr;
  std::optional<GestureTokenScope> press_gesture;
  if (kept != nullptr) press_gesture.emplace(std::move(kept));
  UserActivationScope gesture(frame_);

  Node* target = record.result.inner_node();
  EventTarget* up_target = CaptureOrTarget(target);
  InputEventResult result =
      SendMouseAsPointer(MouseTypeName(1), up_target != nullptr ? up_target->ToNode() : nullptr,
                         record.result.canvas_region_id(), event, nullptr);
  InputEventResult click = release_target != nullptr
                               ? mouse_.DispatchClickAfterRelease(record, release_target)
                               : kInputNotHandled;
  // The release ends a resize of a box by its corner.
  scroll_.EndResize();
  if (result == kInputNotHandled) result = mouse_.HandleMouseReleaseEvent(record);
  mouse_.InvalidateClick();
  return std::max(click, result);
}

InputEventResult FrameEventHandler::HandleMouseMoveEvent(
    const runtime_base::NativeMouseInput& event, Node** last_node) {
  KILN_TRACE_SCOPE(kInputTraceCategory, "FrameEventHandler::HandleMouseMoveEvent");
  HitTestResult result;
  InputEventResult answer = HandleMouseMoveOrLeave(event, last_node, &result, false);
  NoteMouseMoveInContentAreas(result);
  // The page client hears what the page sees under the mouse (tooltips, the link there).
  if (frame_->has_page()) {
    result.RetargetOutOfUserAgentShadow();
    frame_->GetPageClient().MouseDidMoveOverElement(*frame_, result);
  }
  return answer;
}

void FrameEventHandler::HandleMouseLeave(const runtime_base::NativeMouseInput& event) {
  KILN_TRACE_SCOPE(kInputTraceCategory, "FrameEventHandler::HandleMouseLeave");
  // The mouse is gone from the view: no tooltip of it stays shown.
  if (frame_->has_page()) frame_->GetPageClient().SetToolTip(*frame_, std::u16string(), 1);
  (void)HandleMouseMoveOrLeave(event, nullptr, nullptr, /*only_update_hover=*/true);
}

InputEventResult FrameEventHandler::HandleMouseMoveOrLeave(
    const runtime_base::NativeMouseInput& event, Node** last_node, HitTestResult* result_out,
    bool only_update_hover) {
  mouse_.RememberMousePosition(event);
  hover_timer_.Stop();
  cursor_timer_.Stop();
  mouse_.StopSyntheticMoveTimer();
  (void)mouse_.HandleSvgPan(/*ending=*/false);

  if (move_release_capture_node_ != nullptr) {
    return DispatchMouseEventToCaptureOrTarget(MouseTypeName(2), move_release_capture_node_,
                                               RefString(), event, last_node);
  }
  if (MoveOnPressedScrollbar(event)) return kInputHandledByEngine;
  const bool pressed = (mouse_.flags() & kMousePressed) != 0;
  const uint32_t request_flags = pressed ? (kHitTestMove | kHitTestActive) : kHitTestMove;
  // FIXME: a pressed touch adds the read-only and active bits once the pointer handler keeps
  // touch state.

  MouseEventHitRecord record{event,
                             HitTestResult(HitTestPoint::FromLayoutPoint({}), request_flags)};
  if (only_update_hover) {
    if (Document* document = frame_->document()) {
      document->UpdateHoverActiveState(request_flags, nullptr);
    }
  } else {
    record = PerformMouseHitTestInFrame(*frame_, request_flags, event);
  }
  if (result_out != nullptr) *result_out = record.result;
  if (scroll_.in_resize_mode()) {
    scroll_.ResizeOnMouseMove(event);
  } else {
    TrackScrollbarUnderMouse(record.result.scrollbar(), /*set_last=*/!pressed);
  }

  // The child frame under the mouse now, and the one under it before.
  Node* owner = nullptr;
  if (capture_node_ != nullptr) {
    owner = capture_node_;
  } else if (!only_update_hover && OverChildFrame(record.result)) {
    owner = record.result.inner_node();
  }
  InProcessFrame* new_subframe = ChildFrameOfTarget(owner);
  InProcessFrame* old_subframe = last_subframe_under_mouse();
  if (old_subframe != nullptr && old_subframe != new_subframe) {
    // Only a frame below this one hears that the mouse left it.
    for (InProcessFrame* at = old_subframe->parent(); at != nullptr; at = at->parent()) {
      if (at != frame_) continue;
      old_subframe->event_handler().HandleMouseLeave(event);
      break;
    }
    // Its listeners may have changed the frames: the one under the mouse is looked up again.
    new_subframe = ChildFrameOfTarget(owner);
  }

  InputEventResult result = kInputNotHandled;
  if (new_subframe != nullptr) {
    // The owner element is what this frame's document sees under the mouse: the pointer's and
    // the mouse's boundary events go to it.
    pointer_.SendBoundaryEvents(ParentOrSelfElement(owner), RefString(), event);
    new_subframe = ChildFrameOfTarget(owner);
    if (new_subframe != nullptr && (mouse_.flags() & kMouseMayStartDrag) == 0) {
      result =
          new_subframe->event_handler().HandleMouseMoveOrLeave(event, last_node, nullptr, false);
      if (result == kInputNotHandled) result = kInputHandledByEngine;
    }
  } else {
    MoveOverScrollbar(record);
    if (!only_update_hover && frame_->view() != nullptr) {
      CursorChoice cursor = ChooseCursor(record.result);
      if (cursor.set) frame_->view()->SetCursor(cursor);
    }
  }
  last_subframe_owner_ = new_subframe != nullptr ? ParentOrSelfElement(owner) : nullptr;
  if (last_subframe_owner_ != nullptr) HeapWriteBarrier(frame_, last_subframe_owner_);

  if (result == kInputNotHandled) {
    result =
        DispatchMouseEventToCaptureOrTarget(MouseTypeName(2), record.result.inner_node(),
                                            record.result.canvas_region_id(), event, last_node);
    // What script let through may extend a selection or start a drag.
    if (result == kInputNotHandled) result = mouse_.HandlePressedMove(record);
  }
  return result;
}

InputEventResult FrameEventHandler::DispatchMouseEventToCaptureOrTarget(
    const RefString& type, Node* target, const RefString& region,
    const runtime_base::NativeMouseInput& event, Node** last_node) {
  EventTarget* chosen = CaptureOrTarget(target);
  return SendMouseAsPointer(type, chosen != nullptr ? chosen->ToNode() : nullptr, region, event,
                            last_node);
}

InputEventResult FrameEventHandler::SendMouseAsPointer(const RefString& type, Node* target,
                                                       const RefString& region,
                                                       const runtime_base::NativeMouseInput& event,
                                                       Node** last_node) {
  InputEventResult result = pointer_.SendMouseAsPointer(target, region, type, event, {});
  // The node the events went to: the pointer's capture target when it has one.
  if (last_node != nullptr) *last_node = mouse_.node_under_mouse();
  return result;
}

InProcessFrame* FrameEventHandler::ChildFrameOfTarget(Node* node) {
  if (node == nullptr || !node->IsElementNode() ||
      !static_cast<Element*>(node)->IsFrameOwnerElement()) {
    return nullptr;
  }
  auto* owner = static_cast<FrameOwnerElement*>(node);
  if (owner->GetLayoutBox() == nullptr) return nullptr;
  InProcessFrame* child = InProcessFrame::InProcessOrNull(owner->ContentFrame());
  return child != nullptr && child->view() != nullptr ? child : nullptr;
}

InProcessFrame* FrameEventHandler::last_subframe_under_mouse() const {
  return ChildFrameOfTarget(last_subframe_owner_);
}

void FrameEventHandler::ScheduleHoverRefresh() {
  if (hover_timer_.IsActive()) return;
  if ((mouse_.flags() & kMouseNoKnownPosition) != 0) return;
  hover_timer_.Start(base::Duration(), KILN_FROM_HERE);
}

void FrameEventHandler::ScheduleCursorRefresh() {
  if (cursor_timer_.IsActive()) return;
  cursor_timer_.Start(kCursorRefreshDelay, KILN_FROM_HERE);
}

void FrameEventHandler::OnHoverTimer() {
  KILN_TRACE_SCOPE(kInputTimerTraceCategory, "FrameEventHandler::OnHoverTimer");
  Document* document = frame_->document();
  FrameView* view = frame_->view();
  if (document == nullptr || document->layout_view() == nullptr || view == nullptr) return;
  SubpixelPair point =
      ContentPointOfRootFramePosition(*frame_, static_cast<float>(mouse_.last_known_x()),
                                      static_cast<float>(mouse_.last_known_y()));
  HitTestResult result = HitTestFrameAtContentPoint(*frame_, point, kHitTestMove);
  document->UpdateHoverActiveState(kHitTestMove, ParentOrSelfElement(result.inner_node()));
}

void FrameEventHandler::ListChildFrameNodes(InProcessFrame& frame, HitTestResult& result,
                                            int32_t depth) {
  // Frames nest as deep as pages make them; the walk stops well before the native stack would.
  constexpr int32_t kMaxListedFrameDepth = 32;
  if (result.listed_nodes() == nullptr || depth >= kMaxListedFrameDepth) return;
  const std::vector<Node*> listed = result.listed_nodes()->nodes();
  const PixelBox& box = result.location().box;
  for (Node* node : listed) {
    InProcessFrame* child = ChildFrameOfTarget(node);
    if (child == nullptr || child->document() == nullptr ||
        child->document()->layout_view() == nullptr || frame.view() == nullptr) {
      continue;
    }
    // The area's box, from this frame's contents into the child's.
    const IntPoint root = frame.view()->ContentsToRootFrame(IntPoint{box.x, box.y});
    const IntPoint at = child->view()->RootFrameToContents(root);
    HitTestPoint location = result.location();
    location.box = {at.x, at.y, box.width, box.height};
    location.point = location.point + SubpixelPair::FromInt(at.x - box.x, at.y - box.y);
    HitTestResult inner(location, result.request_flags());
    HitTestLayoutView(*static_cast<LayoutView*>(child->document()->layout_view()), inner);
    ListChildFrameNodes(*child, inner, depth + 1);
    if (inner.listed_nodes() == nullptr) continue;
    for (Node* found : inner.listed_nodes()->nodes()) (void)result.MutableHitNodeList().Add(found);
  }
}

HitTestResult FrameEventHandler::HitTestAtPoint(const SubpixelPair& point, uint32_t request_flags,
                                                const SubpixelPair& padding) {
  KILN_TRACE_SCOPE(kInputTraceCategory, "FrameEventHandler::HitTestAtPoint");
  // A frame under a local root answers what the local root finds at the same place.
  InProcessFrame* root = frame_->LocalRoot();
  if (frame_->has_page() && root != nullptr && root != frame_ && frame_->view() != nullptr &&
      root->view() != nullptr) {
    IntPoint in_root = frame_->view()->ContentsToRootFrame(
        IntPoint{RoundToPixel(point.x()), RoundToPixel(point.y())});
    SubpixelPair root_point = ContentPointOfRootFramePosition(*root, static_cast<float>(in_root.x),
                                                              static_cast<float>(in_root.y));
    return root->event_handler().HitTestAtPoint(root_point, request_flags, padding);
  }
  request_flags |= kHitTestAllowChildFrameContent;
  // Paddings below a whole pixel leave a point test.
  const int32_t vertical = padding.y().Raw() / 64;
  const int32_t horizontal = padding.x().Raw() / 64;
  HitTestResult result(
      HitTestPoint::FromLayoutPointWithPadding(point, vertical, horizontal, vertical, horizontal),
      request_flags);
  Document* document = frame_->document();
  FrameView* view = frame_->view();
  if (document == nullptr || document->layout_view() == nullptr || view == nullptr ||
      view->first_layout_pending()) {
    return result;
  }
  if (root != nullptr && root->view() != nullptr) {
    root->view()->UpdateLifecycleToState(kLifecycleCompositingClean);
  }
  if (document->layout_view() == nullptr) return result;
  HitTestLayoutView(*static_cast<LayoutView*>(document->layout_view()), result);
  AddViewScrollbarToResult(*frame_, result);
  if ((request_flags & kHitTestListBased) != 0) ListChildFrameNodes(*frame_, result, 0);
  if ((request_flags & kHitTestReadOnly) == 0) {
    document->UpdateHoverActiveState(request_flags, ParentOrSelfElement(result.inner_node()));
  }
  return result;
}

}  // namespace engine
