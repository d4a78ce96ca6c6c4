// GestureInputHandler: the meaning of the gestures that do not scroll, in one frame, once the
// frame's event handler has found their target: a tap becomes a mouse move, mouse down, mouse up
// and click at the tapped element; a long press, long tap or two-finger tap opens a context menu;
// a show press remembers its time (a quick tap after it defers the active state); a tap down
// learns whether the page cancelled the pointer down of the same touch, in which case the
// gesture's mouse events are not sent (its click still is).
//
//   TargetedGestureEvent tap = frame->event_handler().TargetGesture(record, /*read_only=*/false);
//   frame->event_handler().gesture().HandleGestureInFrame(tap);
//
// Synthetic mouse events carry modifier bit kModifierFromTouch. Owned by the frame's event
// handler; it keeps no node. Main thread only.

#ifndef ENGINE_FRAME_INPUT_GESTURE_INPUT_HANDLER_H_
#define ENGINE_FRAME_INPUT_GESTURE_INPUT_HANDLER_H_

#include <stdint.h>

#include "engine/frame/input/mouse_input_handler.h"
#include "engine/layout/hit_test_result.h"
#include "runtime_base/ui/gesture_event_record.h"

namespace engine {

class InProcessFrame;

// Mouse events made from touch input carry this modifier bit.
inline constexpr int32_t kModifierFromTouch = 0x80000;

// A gesture and what lies under it: the record (its position possibly moved onto the node a
// finger most likely meant) and the hit-test result of its target.
struct TargetedGestureEvent {
  runtime_base::GestureEventRecord event;
  HitTestResult result;
};

class GestureInputHandler {
 public:
  explicit GestureInputHandler(InProcessFrame* frame) : frame_(frame) {}

  // Both flags cleared, no show press known.
  void Clear();

  // The hit-test request of a gesture kind: show press and unconfirmed taps 0x84 (touch,
  // active), a tap 0x90 (touch, release), a tap cancel 0x90 when the document has an active
  // element else 0x92, every other kind 0x86 (touch, active, read-only).
  static uint32_t HitTypeForGestureKind(int32_t kind, const Document* document);

  // One targeted gesture in this frame, by kind: a tap down notes whether its pointer down was
  // cancelled (0), a show press remembers its time (0), a tap and a long press are handled, a
  // long tap only after a long press started a drag, a two-finger tap opens a context menu;
  // other kinds give 0.
  InputEventResult HandleGestureInFrame(const TargetedGestureEvent& gesture);
  // The tap's mouse events and click: the largest of their results.
  InputEventResult HandleTap(const TargetedGestureEvent& gesture);
  // A drag (never from a link, an image or a media element), else a word selected in text or
  // editable content, else a context menu.
  InputEventResult HandleLongPress(const TargetedGestureEvent& gesture);
  // A long tap after a drag started, or a two-finger tap: the selection moves to the point under
  // it (in content with a box), then the context menu opens.
  InputEventResult HandleGestureLongTap(const TargetedGestureEvent& gesture);
  // The mouse move (unless suppressed), then contextmenu at what lies under the gesture.
  InputEventResult SendGestureContextMenu(const TargetedGestureEvent& gesture);
  InputEventResult HandleShowPress();

  bool suppress_mouse_events_from_gestures() const { return suppress_mouse_events_; }
  void set_suppress_mouse_events_from_gestures(bool suppress) { suppress_mouse_events_ = suppress; }
  bool long_tap_should_invoke_context_menu() const { return long_tap_should_invoke_context_menu_; }
  // The time of the last show press; unset (false) before one.
  bool has_last_show_press_time() const { return has_last_show_press_time_; }
  base::MonotonicTime last_show_press_time() const { return last_show_press_time_; }

 private:
  // The mouse record of `kind` made from the gesture (button, click count, modifiers added).
  runtime_base::NativeMouseInput MouseFromGesture(const runtime_base::GestureEventRecord& gesture,
                                                  int32_t kind, int32_t button, int32_t click_count,
                                                  int32_t modifiers) const;
  // The record the selection reads for a long press or tap: a left press from touch at the
  // gesture's position, with `result`.
  MouseEventHitRecord SelectionRecordOf(const TargetedGestureEvent& gesture,
                                        const HitTestResult& result) const;
  // Sends the gesture's mouse move at the node of `result` (a text node's parent element).
  void SendMouseMove(const TargetedGestureEvent& gesture, const HitTestResult& result);

  InProcessFrame* frame_;
  bool suppress_mouse_events_ = false;
  bool long_tap_should_invoke_context_menu_ = false;
  bool has_last_show_press_time_ = false;
  base::MonotonicTime last_show_press_time_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_GESTURE_INPUT_HANDLER_H_
