// HostTouchEvent: a touch record as the frame's input handling takes it: its kind, modifiers,
// time, how its listeners may treat it, its touch points (the points of every finger down, each
// with its state) and the embedder's unique id of the record.
//
//   engine::HostTouchEvent touch;
//   touch.kind = engine::kHostTouchStart;
//   touch.touch_point_count = 1;
//   touch.touch_points[0].pointer = {.raw_id = 7, .pointer_type = engine::kPointerTypeTouch};
//   touch.touch_points[0].state = engine::kTouchStatePressed;
//   frame->event_handler().HandleTouchEvent(touch, {});
//
// A plain copyable record; counts above the fixed array are read as the array's size. Any
// thread may fill one; the frame reads it on the main thread.

#ifndef ENGINE_FRAME_INPUT_HOST_TOUCH_EVENT_H_
#define ENGINE_FRAME_INPUT_HOST_TOUCH_EVENT_H_

#include <stdint.h>

#include "engine/frame/input/pointer_event_builder.h"

namespace engine {

// Kinds of touch record.
inline constexpr int32_t kHostTouchStart = 28;
inline constexpr int32_t kHostTouchMove = 29;
inline constexpr int32_t kHostTouchEnd = 30;
inline constexpr int32_t kHostTouchCancel = 31;
// The embedder began scrolling by touch: every touch pointer is cancelled.
inline constexpr int32_t kHostTouchScrollStarted = 32;

inline constexpr uint32_t kMaxHostTouchPoints = 16;

struct HostTouchEvent {
  int32_t kind = 0;
  // The modifier bits of ui_event.h.
  uint32_t modifiers = 0;
  // Seconds of the monotonic clock.
  double time_stamp = 0;
  // 0: listeners may cancel the record's touch events; other values: they cannot.
  int32_t dispatch_type = 0;
  uint32_t touch_point_count = 0;
  HostTouchPoint touch_points[kMaxHostTouchPoints];
  uint32_t unique_touch_event_id = 0;

  uint32_t PointCount() const {
    return touch_point_count < kMaxHostTouchPoints ? touch_point_count : kMaxHostTouchPoints;
  }
};

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_HOST_TOUCH_EVENT_H_
