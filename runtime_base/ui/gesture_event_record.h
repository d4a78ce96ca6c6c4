// GestureEventRecord: a gesture as the embedder hands it to the document engine: which gesture,
// where in the root frame it happened, the device that made it and, for scroll gestures, how far
// and how fast it moves.
//
//   runtime_base::GestureEventRecord update = runtime_base::MakeGestureEventRecord(
//       runtime_base::kGestureScrollUpdate, 40, 30, runtime_base::kGestureSourceTouchscreen);
//   update.delta_y = -20;   // the finger moved up by 20 pixels: the page scrolls down
//
// A plain value; any thread may make one, the engine reads it on its main thread.

#ifndef RUNTIME_BASE_UI_GESTURE_EVENT_RECORD_H_
#define RUNTIME_BASE_UI_GESTURE_EVENT_RECORD_H_

#include <stdint.h>

#include "runtime_base/ui/input_event_records.h"

namespace runtime_base {

// Gesture kinds (the record header's kind; they share the numbering of the other input kinds).
inline constexpr int32_t kGestureScrollBegin = 11;
inline constexpr int32_t kGestureScrollEnd = 12;
inline constexpr int32_t kGestureScrollUpdate = 13;
// Kinds 11 to 18 are scroll gestures (flings and pinches among them); these are not:
inline constexpr int32_t kGestureTapDown = 19;
inline constexpr int32_t kGestureShowPress = 20;
inline constexpr int32_t kGestureTap = 21;
inline constexpr int32_t kGestureTapCancel = 22;
inline constexpr int32_t kGestureLongPress = 23;
inline constexpr int32_t kGestureLongTap = 24;
inline constexpr int32_t kGestureTwoFingerTap = 25;
inline constexpr int32_t kGestureTapUnconfirmed = 26;

// The device a gesture came from.
inline constexpr int32_t kGestureSourceUnknown = 0;
inline constexpr int32_t kGestureSourceTouchpad = 1;
inline constexpr int32_t kGestureSourceTouchscreen = 2;

// What a scroll delta counts: precise pixels (1), whole pages (2) or anything else (lines, 0).
inline constexpr int32_t kGestureDeltaUnitsPrecisePixels = 1;
inline constexpr int32_t kGestureDeltaUnitsPage = 2;

// The momentum phase of a scroll update: 2 while the scroll goes on after the fingers lifted.
inline constexpr int32_t kGestureInertialPhaseMomentum = 2;

struct GestureEventRecord {
  InputEventHeader header;
  // Where the gesture is, in the root frame's pixels, and on the screen.
  float x = 0;
  float y = 0;
  float screen_x = 0;
  float screen_y = 0;
  int32_t source_device = kGestureSourceUnknown;
  // Scroll gestures: the movement of the fingers (a positive delta moves the content towards
  // the bottom right, scrolling back) and its speed, in pixels and pixels per second.
  float delta_x = 0;
  float delta_y = 0;
  float velocity_x = 0;
  float velocity_y = 0;
  int32_t delta_units = kGestureDeltaUnitsPrecisePixels;
  int32_t inertial_phase = 0;
  // Taps: how many taps in a row this one is, the id of the touch sequence that made the gesture
  // (growing from sequence to sequence) and the finger's contact area in root-frame pixels.
  int32_t tap_count = 1;
  uint32_t unique_touch_event_id = 0;
  float contact_width = 0;
  float contact_height = 0;
};

// A record of `kind` at (x, y) in the root frame (also its screen position) from `source`, its
// other fields at their defaults.
inline GestureEventRecord MakeGestureEventRecord(int32_t kind, float x, float y, int32_t source) {
  GestureEventRecord record;
  record.header.size = sizeof(GestureEventRecord);
  record.header.kind = kind;
  record.x = x;
  record.y = y;
  record.screen_x = x;
  record.screen_y = y;
  record.source_device = source;
  return record;
}

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_GESTURE_EVENT_RECORD_H_
