#include "engine/frame/input/touch_drag_scroller.h"

#include <cmath>

#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/effective_touch_action.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "runtime_base/ui/gesture_event_record.h"

namespace engine {
namespace {

runtime_base::GestureEventRecord ScrollGesture(int32_t kind, float x, float y, float dx, float dy) {
  runtime_base::GestureEventRecord gesture =
      runtime_base::MakeGestureEventRecord(kind, x, y, runtime_base::kGestureSourceTouchscreen);
  gesture.delta_x = dx;
  gesture.delta_y = dy;
  gesture.delta_units = runtime_base::kGestureDeltaUnitsPrecisePixels;
  return gesture;
}

// The panning bits: the two horizontal directions, then the two vertical ones.
constexpr TouchActionSet kPanHorizontal = 0x3;
constexpr TouchActionSet kPanVertical = 0xC;

// The touch actions of what lies at (x, y) in `frame`; nothing hit allows none.
TouchActionSet ActionsAt(InProcessFrame& frame, float x, float y) {
  HitTestResult result = HitTestFrameAtContentPoint(
      frame, ContentPointOfRootFramePosition(frame, x, y), kHitTestReadOnly);
  if (result.inner_node() == nullptr) return 0;
  return ComputeEffectiveTouchAction(result.inner_node());
}

}  // namespace

void TouchDragScroller::Follow(InProcessFrame& frame, const HostTouchEvent& touch,
                               InputEventResult page_result) {
  const uint32_t count = touch.PointCount();
  // Outside input: a finger whose position is no number ends any drag.
  for (uint32_t i = 0; i < count; ++i) {
    if (!std::isfinite(touch.touch_points[i].widget_x) ||
        !std::isfinite(touch.touch_points[i].widget_y)) {
      End(frame);
      return;
    }
  }
  if (touch.kind == kHostTouchStart) {
    // A second finger ends the drag; one finger alone begins a new one.
    if (tracking_ || count != 1) {
      End(frame);
      blocked_ = true;
      tracking_ = count == 1;
      return;
    }
    const HostTouchPoint& point = touch.touch_points[0];
    Reset();
    tracking_ = true;
    finger_ = point.pointer.raw_id;
    start_x_ = last_x_ = point.widget_x;
    start_y_ = last_y_ = point.widget_y;
    allowed_ = ActionsAt(frame, start_x_, start_y_);
    blocked_ = page_result != kInputNotHandled || (allowed_ & kTouchActionPanMask) == 0;
    return;
  }
  if (!tracking_) return;
  const HostTouchPoint* finger = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    if (touch.touch_points[i].pointer.raw_id == finger_) finger = &touch.touch_points[i];
  }
  if (touch.kind == kHostTouchEnd || touch.kind == kHostTouchCancel) {
    if (finger != nullptr &&
        (finger->state == kTouchStateReleased || finger->state == kTouchStateCancelled)) {
      End(frame);
      Reset();
    }
    return;
  }
  if (touch.kind != kHostTouchMove || finger == nullptr || finger->state != kTouchStateMoved) {
    return;
  }
  if (blocked_) return;
  const float x = finger->widget_x;
  const float y = finger->widget_y;
  if (!scrolling_) {
    if (page_result != kInputNotHandled) {
      blocked_ = true;
      return;
    }
    const float across = std::fabs(x - start_x_);
    const float down = std::fabs(y - start_y_);
    if (across <= kSlop && down <= kSlop) return;
    // The drag goes the way it mostly moved; the touch-action must allow panning that way.
    if ((allowed_ & (across >= down ? kPanHorizontal : kPanVertical)) == 0) {
      blocked_ = true;
      return;
    }
    // The scroll takes the touch over: the page's touch pointers are cancelled.
    HostTouchEvent started;
    started.kind = kHostTouchScrollStarted;
    started.time_stamp = touch.time_stamp;
    (void)frame.event_handler().HandleTouchEvent(started, {});
    scrolling_ = true;
    // An axis the touch-action does not allow stays where it is.
    (void)frame.event_handler().HandleGestureEvent(
        ScrollGesture(runtime_base::kGestureScrollBegin, start_x_, start_y_,
                      (allowed_ & kPanHorizontal) != 0 ? x - start_x_ : 0,
                      (allowed_ & kPanVertical) != 0 ? y - start_y_ : 0));
    last_x_ = start_x_;
    last_y_ = start_y_;
  }
  (void)frame.event_handler().HandleGestureEvent(ScrollGesture(
      runtime_base::kGestureScrollUpdate, x, y, (allowed_ & kPanHorizontal) != 0 ? x - last_x_ : 0,
      (allowed_ & kPanVertical) != 0 ? y - last_y_ : 0));
  last_x_ = x;
  last_y_ = y;
}

void TouchDragScroller::End(InProcessFrame& frame) {
  if (scrolling_) {
    (void)frame.event_handler().HandleGestureEvent(
        ScrollGesture(runtime_base::kGestureScrollEnd, last_x_, last_y_, 0, 0));
  }
  scrolling_ = false;
}

void TouchDragScroller::Reset() {
  tracking_ = blocked_ = scrolling_ = false;
  finger_ = 0;
}

}  // namespace engine
