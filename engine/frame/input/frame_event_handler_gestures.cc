// FrameEventHandler: wheel records, gestures (targeting them, their hover and active state) and
// context menus asked for by the mouse, a gesture or the keyboard.

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/dom/events/wheel_event.h"
#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/frame/frame_owner_element.h"
#include "engine/frame/frame_selection_hooks.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/input/touch_adjustment.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/html/window_object.h"
#include "engine/layout/layout_geometry.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

// How long a tapped element stays active at least, from its show press: a quicker tap makes it
// active only when this much time has passed.
constexpr base::Duration kMinimumActiveInterval = base::Duration::FromMilliseconds(150);

const RefString& ContextMenuType() {
  static const InternedString* const kType = new InternedString("contextmenu");
  return kType->string();
}

Node* LiftTextNode(Node* node) {
  if (node != nullptr && node->IsTextNode()) return FlatTreeParent(node);
  return node;
}

// The innermost element at or around `node` in the flat tree.
Element* InnermostElement(Node* node) {
  for (Node* n = node; n != nullptr; n = FlatTreeParent(n)) {
    if (n->IsElementNode()) return static_cast<Element*>(n);
  }
  return nullptr;
}

// The padding of the area test around a finger: the contact area (root-frame pixels) times
// kContactScale gives whole pixels; half of that on each side (kHalf), in layout units
// (kLayoutUnitsPerPixel), is what HitTestAtPoint reads.
constexpr float kContactScale = 1.0f;
constexpr float kHalf = 0.5f;
constexpr float kLayoutUnitsPerPixel = 64.0f;

// A scroll gesture step made from a wheel record: the same position and movement.
runtime_base::GestureEventRecord GestureOfWheel(const runtime_base::WheelEventRecord& wheel,
                                                int32_t kind) {
  runtime_base::GestureEventRecord gesture = runtime_base::MakeGestureEventRecord(
      kind, wheel.mouse.x, wheel.mouse.y, runtime_base::kGestureSourceUnknown);
  gesture.screen_x = wheel.mouse.screen_x;
  gesture.screen_y = wheel.mouse.screen_y;
  gesture.header.modifiers = wheel.mouse.header.modifiers;
  gesture.header.time_stamp = wheel.mouse.header.time_stamp;
  if (kind == runtime_base::kGestureScrollBegin || kind == runtime_base::kGestureScrollUpdate) {
    gesture.delta_x = wheel.delta_x;
    gesture.delta_y = wheel.delta_y;
  }
  gesture.delta_units = runtime_base::kGestureDeltaUnitsPrecisePixels;
  return gesture;
}

}  // namespace

InputEventResult FrameEventHandler::HandleWheelEvent(const runtime_base::WheelEventRecord& event) {
  Document* document = frame_->document();
  if (document == nullptr || document->layout_view() == nullptr || frame_->view() == nullptr) {
    return kInputNotHandled;
  }
  // Outside input: a position or delta that is no number scrolls nothing and reaches no page.
  if (!std::isfinite(event.mouse.x) || !std::isfinite(event.mouse.y) ||
      !std::isfinite(event.delta_x) || !std::isfinite(event.delta_y)) {
    return kInputNotHandled;
  }
  const SubpixelPair point = ContentPointOfRootFramePosition(*frame_, event.mouse.x, event.mouse.y);
  HitTestResult result = HitTestFrameAtContentPoint(*frame_, point, kHitTestReadOnly);
  Node* target = LiftTextNode(result.inner_node());
  // Over a scrollbar with no node under it, the wheel goes to the document element.
  if (target == nullptr && result.scrollbar() != nullptr) target = document->documentElement();

  if (InProcessFrame* child = ChildFrameOfTarget(target)) {
    InputEventResult child_result = child->event_handler().HandleWheelEvent(event);
    if (child_result != kInputNotHandled) frame_->loader().child_frame_handled_input = true;
    return child_result;
  }
  if (target == nullptr) return kInputNotHandled;

  Document* target_document = target->document();
  WheelEvent* wheel = WheelEvent::CreateFromNative(
      event,
      target_document != nullptr
          ? target_document->frame() != nullptr ? target_document->frame()->window() : nullptr
          : nullptr);
  InputEventResult dispatched = InputEventResultOfDispatch(target->DispatchTrustedEvent(wheel));
  if (dispatched != kInputNotHandled) return dispatched;

  // Not cancelled: the wheel scrolls what lies under it, as a short scroll gesture.
  if (event.delta_x == 0 && event.delta_y == 0) return kInputNotHandled;
  (void)scroll_.HandleGestureScrollEvent(GestureOfWheel(event, runtime_base::kGestureScrollBegin));
  InputEventResult scrolled =
      scroll_.HandleGestureScrollEvent(GestureOfWheel(event, runtime_base::kGestureScrollUpdate));
  (void)scroll_.HandleGestureScrollEvent(GestureOfWheel(event, runtime_base::kGestureScrollEnd));
  return scrolled;
}

InputEventResult FrameEventHandler::HandleGestureEvent(
    const runtime_base::GestureEventRecord& event) {
  const int32_t kind = event.header.kind;
  if (kind >= runtime_base::kGestureScrollBegin && kind <= 18) {
    return HandleGestureScrollEvent(event);
  }
  if (!std::isfinite(event.x) || !std::isfinite(event.y)) return kInputNotHandled;
  TargetedGestureEvent targeted = TargetGesture(event, /*read_only=*/false);
  return HandleGestureEventInFrame(targeted);
}

InputEventResult FrameEventHandler::HandleGestureScrollEvent(
    const runtime_base::GestureEventRecord& event) {
  if (frame_->page() == nullptr) return kInputNotHandled;
  return scroll_.HandleGestureScrollEvent(event);
}

bool FrameEventHandler::IsScrollGestureInProgress() const {
  return scroll_.scroll_gesture_handling_node() != nullptr;
}

TargetedGestureEvent FrameEventHandler::TargetGesture(const runtime_base::GestureEventRecord& event,
                                                      bool read_only) {
  uint32_t flags =
      GestureInputHandler::HitTypeForGestureKind(event.header.kind, frame_->document());
  if (read_only) flags |= kHitTestReadOnly;

  // A tap too soon after its show press keeps the element from turning active until the
  // minimum interval has passed.
  bool defer_active = false;
  base::Duration remaining;
  if (event.header.kind == runtime_base::kGestureTap && !read_only &&
      gesture_.has_last_show_press_time()) {
    const base::Duration elapsed = base::MonotonicTime::Now() - gesture_.last_show_press_time();
    if (elapsed < kMinimumActiveInterval) {
      flags |= kHitTestReadOnly;
      defer_active = true;
      remaining = kMinimumActiveInterval - elapsed;
    }
  }

  TargetedGestureEvent targeted = HitForGesture(event, flags);
  Element* element = InnermostElement(targeted.result.inner_node());
  if ((flags & kHitTestReadOnly) == 0) {
    ApplyGestureHoverAndActive(flags | kHitTestAllowChildFrameContent, element);
  }
  if (defer_active) {
    deferred_active_element_ = element;
    if (!active_interval_timer_bound_) {
      active_interval_timer_.Bind([this] { OnActiveIntervalTimer(); }, nullptr);
      active_interval_timer_bound_ = true;
    }
    active_interval_timer_.Start(remaining, KILN_FROM_HERE);
  }
  return targeted;
}

bool FrameEventHandler::WantsTouchAdjustment(const runtime_base::GestureEventRecord& event) const {
  const PageSettings* settings = frame_->GetSettings();
  return settings != nullptr && settings->TouchAdjustmentEnabled() && event.contact_width > 0 &&
         event.contact_height > 0;
}

TargetedGestureEvent FrameEventHandler::HitForGesture(const runtime_base::GestureEventRecord& event,
                                                      uint32_t request_flags) {
  const SubpixelPair point = ContentPointOfRootFramePosition(*frame_, event.x, event.y);
  SubpixelPair padding;
  if (WantsTouchAdjustment(event)) {
    const int32_t width = ClampFloatToInt(event.contact_width * kContactScale);
    const int32_t height = ClampFloatToInt(event.contact_height * kContactScale);
    if (width >= 1 && height >= 1) {
      padding = {SubpixelLength::FromRaw(ClampFloatToInt(static_cast<float>(width) * kHalf *
                                                         kLayoutUnitsPerPixel * kContactScale)),
                 SubpixelLength::FromRaw(ClampFloatToInt(static_cast<float>(height) * kHalf *
                                                         kLayoutUnitsPerPixel * kContactScale))};
      request_flags |= kHitTestListBased;
    }
  }
  TargetedGestureEvent targeted{event,
                                HitTestAtPoint(point, request_flags | kHitTestReadOnly, padding)};
  if ((request_flags & kHitTestListBased) == 0) return targeted;

  AdjustTouchTarget(targeted, targeted.result);
  // The (possibly moved) gesture tested again as a point, in the frame of the node found.
  InProcessFrame* hit_frame = targeted.result.FrameOfInnerNode();
  if (hit_frame == nullptr) hit_frame = frame_;
  const SubpixelPair adjusted =
      ContentPointOfRootFramePosition(*hit_frame, targeted.event.x, targeted.event.y);
  targeted.result = HitTestFrameAtContentPoint(
      *hit_frame, adjusted, (request_flags & ~kHitTestListBased) | kHitTestReadOnly);
  return targeted;
}

void FrameEventHandler::AdjustTouchTarget(TargetedGestureEvent& gesture, HitTestResult& result) {
  if (!WantsTouchAdjustment(gesture.event)) return;
  const IntPoint centre{ClampFloatToInt(gesture.event.x), ClampFloatToInt(gesture.event.y)};
  Node* node = nullptr;
  IntPoint adjusted;
  bool found = false;
  switch (gesture.event.header.kind) {
    case runtime_base::kGestureTapDown:
    case runtime_base::kGestureShowPress:
    case runtime_base::kGestureTap:
    case runtime_base::kGestureTapUnconfirmed:
      found = ClickableNodeNearHit(result, centre, &node, &adjusted);
      break;
    case runtime_base::kGestureLongPress:
    case runtime_base::kGestureLongTap:
    case runtime_base::kGestureTwoFingerTap:
      found = ContextMenuNodeNearHit(result, centre, &node, &adjusted);
      break;
    default:
      return;
  }
  if (!found) return;
  IntPoint in_contents = adjusted;
  if (const FrameView* view = frame_->view()) in_contents = view->RootFrameToContents(adjusted);
  result.FinishAreaTest(node, SubpixelPair::FromInt(in_contents.x, in_contents.y));
  gesture.event.x = static_cast<float>(adjusted.x);
  gesture.event.y = static_cast<float>(adjusted.y);
}

namespace {

// The area test's box in root-frame pixels (its location is in the contents of the local root,
// which ran the test).
IntRect RootFrameBoxOfAreaTest(InProcessFrame& frame, const HitTestResult& result) {
  const PixelBox& box = result.location().box;
  IntRect rect{box.x, box.y, box.width, box.height};
  InProcessFrame* root = frame.LocalRoot() != nullptr ? frame.LocalRoot() : &frame;
  if (const FrameView* view = root->view()) rect = view->ContentsRectToRootFrame(rect);
  return rect;
}

std::vector<Node*> ListedNodesOf(const HitTestResult& result) {
  if (result.listed_nodes() == nullptr) return {};
  return result.listed_nodes()->nodes();
}

}  // namespace

bool FrameEventHandler::ClickableNodeNearHit(const HitTestResult& result, IntPoint touch_centre,
                                             Node** node_out, IntPoint* adjusted_point) {
  if (result.scrollbar() != nullptr) return false;
  return FindClickableNodeNearTouch(touch_centre, RootFrameBoxOfAreaTest(*frame_, result),
                                    ListedNodesOf(result), node_out, adjusted_point);
}

bool FrameEventHandler::ContextMenuNodeNearHit(const HitTestResult& result, IntPoint touch_centre,
                                               Node** node_out, IntPoint* adjusted_point) {
  return FindContextMenuNodeNearTouch(touch_centre, RootFrameBoxOfAreaTest(*frame_, result),
                                      ListedNodesOf(result), node_out, adjusted_point);
}

void FrameEventHandler::ApplyGestureHoverAndActive(uint32_t request_flags, Element* element) {
  Document* document = frame_->document();
  if (document == nullptr) return;
  // FIXME: hover and active in the frames between the element's frame and this one follow once
  // gestures are targeted into child frames; here the element lies in this frame.
  document->UpdateHoverActiveState(request_flags, element);
}

void FrameEventHandler::OnActiveIntervalTimer() {
  Element* element = deferred_active_element_;
  deferred_active_element_ = nullptr;
  Document* document = frame_->document();
  if (document == nullptr || element == nullptr) return;
  document->UpdateHoverActiveState(kHitTestTouch | kHitTestRelease, element);
}

InputEventResult FrameEventHandler::HandleGestureEventInFrame(const TargetedGestureEvent& gesture) {
  if (frame_->page() == nullptr) return kInputNotHandled;
  if (gesture.event.header.kind == runtime_base::kGestureTap) RetargetMouseToGestureNode(gesture);
  Node* inner = gesture.result.inner_node();
  InProcessFrame* target_frame = frame_;
  if (inner != nullptr && inner->document() != nullptr && inner->document()->frame() != nullptr) {
    target_frame = inner->document()->frame();
  }
  return target_frame->event_handler().gesture().HandleGestureInFrame(gesture);
}

void FrameEventHandler::RetargetMouseToGestureNode(const TargetedGestureEvent& gesture) {
  Node* tapped = gesture.result.inner_node();
  // The frames from the tapped node's up through local parents, the tapped frame first.
  std::vector<InProcessFrame*> entered;
  if (tapped != nullptr && tapped->document() != nullptr) {
    for (InProcessFrame* at = tapped->document()->frame(); at != nullptr; at = at->parent()) {
      entered.push_back(at);
      if (at == frame_) break;
    }
  }
  std::reverse(entered.begin(), entered.end());
  // The frames the mouse is in now, from this one down through the child frames under it.
  std::vector<InProcessFrame*> old_chain;
  for (InProcessFrame* at = frame_; at != nullptr;
       at = ChildFrameOfTarget(at->event_handler().mouse().node_under_mouse())) {
    old_chain.push_back(at);
    if (old_chain.size() > 64) break;
  }
  size_t kept = 0;
  while (kept < old_chain.size() && kept < entered.size() && old_chain[kept] == entered[kept]) {
    ++kept;
  }
  runtime_base::NativeMouseInput move = runtime_base::MakeNativeMouseInput(
      runtime_base::kInputPointerMove, gesture.event.x, gesture.event.y, gesture.event.screen_x,
      gesture.event.screen_y, runtime_base::kMouseButtonNone, /*click_count=*/0,
      gesture.event.header.modifiers | kModifierFromTouch, gesture.event.header.time_stamp);
  // The frames left, deepest first, lose the node under the mouse.
  for (size_t i = old_chain.size(); i > kept; --i) {
    old_chain[i - 1]->event_handler().mouse().SetHoveredNode(capture_node_, RefString(), move);
  }
  // The frames entered below the kept part get their owner elements under the mouse, top down.
  for (size_t i = std::max<size_t>(kept, 1); i < entered.size(); ++i) {
    Node* owner = capture_node_;
    if (owner == nullptr) owner = entered[i]->OwnerElement();
    if (owner != nullptr && owner->IsTextNode()) owner = FlatTreeParent(owner);
    entered[i - 1]->event_handler().mouse().SetHoveredNode(owner, RefString(), move);
  }
}

InputEventResult FrameEventHandler::SendContextMenuEvent(
    const runtime_base::NativeMouseInput& event, Element* override_target) {
  FrameView* view = frame_->view();
  Document* document = frame_->document();
  if (view == nullptr || document == nullptr) return kInputNotHandled;
  mouse_.SetFlags(kMousePressed, false);
  const SubpixelPair point = ContentPointOfRootFramePosition(*frame_, event.x, event.y);
  MouseEventHitRecord record = PerformMouseEventHitTest(*document, kHitTestActive, point, event);
  document->RunStyleAndLayoutUpdate();
  // The selection under the menu: the word, misspelling or link pressed.
  if (FrameSelectionHooks* selection = frame_->selection()) {
    selection->PrepareForContextMenu(record);
  }
  Node* target = capture_node_ != nullptr     ? capture_node_
                 : override_target != nullptr ? override_target
                                              : LiftTextNode(record.result.inner_node());
  return mouse_.DispatchMouseEvent(target, ContextMenuType(), event,
                                   record.result.canvas_region_id(), nullptr,
                                   /*check_for_listeners=*/false);
}

InputEventResult FrameEventHandler::ShowKeyboardContextMenu(Element* override_target) {
  FrameView* view = frame_->view();
  Document* document = frame_->document();
  if (view == nullptr || document == nullptr) return kInputNotHandled;
  Element* element = override_target != nullptr ? override_target : document->focused_element();
  document->RunStyleAndLayoutUpdate();

  // Where the menu opens, in the root frame: the element's centre, else one pixel inside the
  // visible area's top-left corner.
  // FIXME: with an editable or ranged selection the menu opens under the selection once the
  // selection owner reports its rectangles.
  IntPoint point = view->ContentsToFrame(
      IntPoint{view->FlooredScrollOffsetX() + 1, view->FlooredScrollOffsetY() + 1});
  gfx2d::IntRect bounds;
  LayoutNode* box = element != nullptr ? element->GetLayoutNode() : nullptr;
  if (box != nullptr && AbsoluteBoundingBoxRect(*box, &bounds)) {
    point =
        view->ContentsToFrame(IntPoint{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2});
  }
  view->SetCursor(CursorChoice::Of(PlatformCursor::kArrow));

  Node* target = element != nullptr ? static_cast<Node*>(element) : document;
  document->UpdateHoverActiveState(kHitTestActive, InnermostElement(target));

  const PageSettings* settings = frame_->GetSettings();
  const bool on_release = settings != nullptr && settings->ContextMenuOnMouseRelease();
  const float x = static_cast<float>(point.x);
  const float y = static_cast<float>(point.y);
  // FIXME: the screen position comes from the page client once it converts points to screens.
  runtime_base::NativeMouseInput event = runtime_base::MakeNativeMouseInput(
      on_release ? runtime_base::kInputButtonUp : runtime_base::kInputButtonDown, x, y, x, y,
      runtime_base::kMouseButtonNone, 0, 0, runtime_base::CurrentInputTimeStamp());
  return SendContextMenuEvent(event, override_target);
}

}  // namespace engine
