#include "engine/frame/input/gesture_input_handler.h"

#include <algorithm>
#include <cmath>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/frame/frame_selection_hooks.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/frame/page.h"
#include "engine/frame/page_client.h"
#include "engine/frame/scrolling/scrollbar.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/frame/user_activation_scope.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

const RefString& MouseTypeName(const char* name) {
  // The few types used here, interned once.
  static const InternedString* const kMove = new InternedString("mousemove");
  static const InternedString* const kDown = new InternedString("mousedown");
  static const InternedString* const kUp = new InternedString("mouseup");
  const std::string_view which(name);
  if (which == "mousemove") return kMove->string();
  if (which == "mousedown") return kDown->string();
  return kUp->string();
}

// The target of a gesture's mouse events: a text node's parent element in its place.
Node* MouseTargetOf(Node* node) {
  if (node != nullptr && node->IsTextNode()) return FlatTreeParent(node);
  return node;
}

// The input capabilities of a press that comes from a touch (it fires touch events); null
// without a window.
InputDeviceCapabilities* TouchCapabilities(InProcessFrame& frame) {
  WindowObject* window = frame.window();
  return window != nullptr ? window->InputDeviceCapabilitiesCache().Get(true, window) : nullptr;
}

}  // namespace

void GestureInputHandler::Clear() {
  suppress_mouse_events_ = false;
  long_tap_should_invoke_context_menu_ = false;
  has_last_show_press_time_ = false;
}

uint32_t GestureInputHandler::HitTypeForGestureKind(int32_t kind, const Document* document) {
  constexpr uint32_t kTouchActive = kHitTestTouch | kHitTestActive;
  constexpr uint32_t kTouchRelease = kHitTestTouch | kHitTestRelease;
  switch (kind) {
    case runtime_base::kGestureShowPress:
    case runtime_base::kGestureTapUnconfirmed:
      return kTouchActive;
    case runtime_base::kGestureTap:
      return kTouchRelease;
    case runtime_base::kGestureTapCancel:
      return document != nullptr && document->active_element() != nullptr
                 ? kTouchRelease
                 : kTouchRelease | kHitTestReadOnly;
    default:
      return kTouchActive | kHitTestReadOnly;
  }
}

runtime_base::NativeMouseInput GestureInputHandler::MouseFromGesture(
    const runtime_base::GestureEventRecord& gesture, int32_t kind, int32_t button,
    int32_t click_count, int32_t modifiers) const {
  runtime_base::NativeMouseInput mouse = runtime_base::MakeNativeMouseInput(
      kind, gesture.x, gesture.y, gesture.screen_x, gesture.screen_y, button, click_count,
      gesture.header.modifiers | modifiers, gesture.header.time_stamp);
  return mouse;
}

void GestureInputHandler::SendMouseMove(const TargetedGestureEvent& gesture,
                                        const HitTestResult& result) {
  Node* target = MouseTargetOf(result.inner_node());
  if (target == nullptr) return;
  const runtime_base::NativeMouseInput move =
      MouseFromGesture(gesture.event, runtime_base::kInputPointerMove,
                       runtime_base::kMouseButtonNone, 0, kModifierFromTouch);
  frame_->event_handler().mouse().RememberMousePosition(move);
  (void)frame_->event_handler().mouse().DispatchMouseEvent(target, MouseTypeName("mousemove"), move,
                                                           result.canvas_region_id(), nullptr,
                                                           /*check_for_listeners=*/false);
}

InputEventResult GestureInputHandler::HandleGestureInFrame(const TargetedGestureEvent& gesture) {
  // A gesture over a scrollbar is the scrollbar's when it takes it.
  if (Scrollbar* bar = gesture.result.scrollbar()) {
    bool keep = false;
    const IntPoint in_bar =
        frame_->event_handler().PointInScrollbar(*bar, gesture.event.x, gesture.event.y);
    if (bar->HandleGesture(gesture.event.header.kind, in_bar,
                           gesture.event.source_device == runtime_base::kGestureSourceTouchscreen,
                           &keep)) {
      if (keep) frame_->event_handler().scroll().set_scrollbar_handling_scroll_gesture(bar);
      return kInputHandledSuppressed;
    }
  }
  // FIXME: the page's own gesture events come with their event class.
  switch (gesture.event.header.kind) {
    case runtime_base::kGestureTapDown:
      // The page that cancelled this touch's primary pointerdown gets no mouse events for it.
      suppress_mouse_events_ = frame_->event_handler().pointer().OnPrimaryDownCancelled(
          gesture.event.unique_touch_event_id);
      return kInputNotHandled;
    case runtime_base::kGestureShowPress:
      return HandleShowPress();
    case runtime_base::kGestureTap:
      return HandleTap(gesture);
    case runtime_base::kGestureLongPress:
      return HandleLongPress(gesture);
    case runtime_base::kGestureLongTap:
      if (!long_tap_should_invoke_context_menu_) return kInputNotHandled;
      long_tap_should_invoke_context_menu_ = false;
      [[fallthrough]];
    case runtime_base::kGestureTwoFingerTap:
      return HandleGestureLongTap(gesture);
    default:
      return kInputNotHandled;
  }
}

InputEventResult GestureInputHandler::HandleTap(const TargetedGestureEvent& gesture) {
  MouseInputHandler& mouse = frame_->event_handler().mouse();
  const uint32_t hit_type = HitTypeForGestureKind(runtime_base::kGestureTap, frame_->document());
  HitTestResult current = gesture.result;
  const SubpixelPair point =
      ContentPointOfRootFramePosition(*frame_, gesture.event.x, gesture.event.y);

  if (!suppress_mouse_events_) SendMouseMove(gesture, current);
  // Mouse-move listeners may have changed the page: look again.
  if (current.inner_node() != nullptr) {
    HitTestResult again = HitTestFrameAtContentPoint(*frame_, point, hit_type);
    current = again;
  }

  Node* tapped_node = current.inner_node();
  Element* tapped_element = ParentOrSelfElement(tapped_node);
  UserActivationScope gesture_scope(tapped_node != nullptr && tapped_node->document() != nullptr
                                        ? tapped_node->document()->frame()
                                        : nullptr);
  mouse.SetClickTarget(tapped_element);

  const int32_t tap_count = std::max(gesture.event.tap_count, 1);
  const runtime_base::NativeMouseInput down = MouseFromGesture(
      gesture.event, runtime_base::kInputButtonDown, runtime_base::kMouseButtonLeft, tap_count,
      kModifierFromTouch | runtime_base::kModifierLeftButton);
  InputEventResult down_result = kInputHandledSuppressed;
  if (!suppress_mouse_events_) {
    mouse.set_click_count(tap_count);
    down_result = mouse.DispatchMouseEvent(MouseTargetOf(tapped_node), MouseTypeName("mousedown"),
                                           down, current.canvas_region_id(), nullptr,
                                           /*check_for_listeners=*/false);
    // Focus follows the press before the engine's own press handling.
    if (down_result == kInputNotHandled) {
      down_result = mouse.FocusOnPress(current, TouchCapabilities(*frame_));
    }
    if (down_result == kInputNotHandled) {
      down_result = mouse.HandleMousePressEvent(MouseEventHitRecord{down, current});
    }
  }
  if (current.inner_node() != nullptr) {
    // The page client hears which node the tap pressed, as the page sees it.
    HitTestResult pressed = current;
    pressed.RetargetOutOfUserAgentShadow();
    frame_->GetPageClient().DidPressNode(*frame_, pressed.inner_node());
    current = HitTestFrameAtContentPoint(*frame_, point, hit_type);
  }

  const runtime_base::NativeMouseInput up =
      MouseFromGesture(gesture.event, runtime_base::kInputButtonUp, runtime_base::kMouseButtonLeft,
                       tap_count, kModifierFromTouch);
  InputEventResult up_result = kInputHandledSuppressed;
  if (!suppress_mouse_events_) {
    up_result = mouse.DispatchMouseEvent(MouseTargetOf(current.inner_node()),
                                         MouseTypeName("mouseup"), up, current.canvas_region_id(),
                                         nullptr, /*check_for_listeners=*/false);
  }

  // The click comes even when the mouse events were suppressed: the page asked for no mouse
  // compatibility, not for taps to stop working.
  InputEventResult click_result = kInputNotHandled;
  Element* release_target = ParentOrSelfElement(current.inner_node());
  if (tapped_element != nullptr && release_target != nullptr) {
    mouse.set_click_count(tap_count);
    click_result =
        mouse.DispatchClickAfterRelease(MouseEventHitRecord{up, current}, release_target);
  }
  mouse.InvalidateClick();
  if (up_result == kInputNotHandled) {
    up_result = mouse.HandleMouseReleaseEvent(MouseEventHitRecord{up, current});
  }
  mouse.SetFlags(
      kMousePressed | kMouseMayStartAutoscroll | kMouseCapturesDragging | kMouseMayStartDrag,
      false);
  // FIXME: the page client's unhandled-tap notice comes with the embedder's tap highlighting.
  return std::max({down_result, up_result, click_result});
}

InputEventResult GestureInputHandler::HandleLongPress(const TargetedGestureEvent& gesture) {
  const SubpixelPair point =
      ContentPointOfRootFramePosition(*frame_, gesture.event.x, gesture.event.y);
  HitTestResult result = frame_->event_handler().HitTestAtPoint(
      point, kHitTestActive | kHitTestReadOnly, SubpixelPair());
  long_tap_should_invoke_context_menu_ = false;
  // A long press on a link, an image or a media element never drags: the menu for it is what
  // the finger asks for.
  const bool contains_links = result.url_element() != nullptr || !result.ImageUrl().is_empty() ||
                              !result.MediaUrl().is_empty();
  if (!contains_links && frame_->event_handler().HandleLongPressDragStart(gesture)) {
    long_tap_should_invoke_context_menu_ = true;
    return kInputHandledByEngine;
  }
  // A long press in text or editable content selects the word under it, and this frame takes
  // the page's focus (keys go to the selection); that is its answer.
  FrameSelectionHooks* selection = frame_->selection();
  if (selection != nullptr && result.inner_node() != nullptr &&
      result.inner_node()->GetLayoutNode() != nullptr &&
      selection->HandleGestureLongPress(SelectionRecordOf(gesture, result))) {
    if (Page* page = frame_->page()) page->focus_controller().SetFocusedFrame(frame_);
    return kInputHandledByEngine;
  }
  return SendGestureContextMenu(gesture);
}

InputEventResult GestureInputHandler::HandleGestureLongTap(const TargetedGestureEvent& gesture) {
  FrameSelectionHooks* selection = frame_->selection();
  Node* inner = gesture.result.inner_node();
  if (selection != nullptr && inner != nullptr && inner->GetLayoutNode() != nullptr) {
    selection->HandleGestureLongTap(SelectionRecordOf(gesture, gesture.result));
  }
  return SendGestureContextMenu(gesture);
}

MouseEventHitRecord GestureInputHandler::SelectionRecordOf(const TargetedGestureEvent& gesture,
                                                           const HitTestResult& result) const {
  MouseEventHitRecord record;
  record.event =
      MouseFromGesture(gesture.event, runtime_base::kInputButtonDown,
                       runtime_base::kMouseButtonLeft, /*click_count=*/1, kMouseFromTouchModifier);
  record.result = result;
  return record;
}

InputEventResult GestureInputHandler::SendGestureContextMenu(const TargetedGestureEvent& gesture) {
  if (!suppress_mouse_events_) SendMouseMove(gesture, gesture.result);
  const PageSettings* settings = frame_->GetSettings();
  const bool on_release = settings != nullptr && settings->ContextMenuOnMouseRelease();
  const runtime_base::NativeMouseInput menu = MouseFromGesture(
      gesture.event, on_release ? runtime_base::kInputButtonUp : runtime_base::kInputButtonDown,
      runtime_base::kMouseButtonRight, 1, kModifierFromTouch | runtime_base::kModifierRightButton);
  // The menu's press moves hover, active and the focus as a mouse press would.
  Document* document = frame_->document();
  if (!suppress_mouse_events_ && frame_->view() != nullptr && document != nullptr) {
    const SubpixelPair point = ContentPointOfRootFramePosition(*frame_, menu.x, menu.y);
    MouseEventHitRecord record = PerformMouseEventHitTest(*document, kHitTestActive, point, menu);
    (void)frame_->event_handler().mouse().FocusOnPress(record.result, TouchCapabilities(*frame_));
  }
  return frame_->event_handler().SendContextMenuEvent(menu, nullptr);
}

InputEventResult GestureInputHandler::HandleShowPress() {
  last_show_press_time_ = base::MonotonicTime::Now();
  has_last_show_press_time_ = true;
  // FIXME: running scroll animations of the view and its scroll areas stop here once views
  // animate their scrolls.
  return kInputNotHandled;
}

}  // namespace engine
