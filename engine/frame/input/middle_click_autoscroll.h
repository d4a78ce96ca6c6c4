// MiddleClickAutoscroll: what a main frame's mouse presses and releases do to the page's
// middle-button autoscroll (its autoscroll controller in state 4 while the middle button that
// began it is held, 3 once the button came up and the autoscroll goes on without it). The
// process-wide switch is off unless start-up turns it on; off, presses and releases leave the
// controller alone.
//
//   MiddleClickAutoscroll::Enabled() = true;                      // at start-up
//   if (MiddleClickAutoscroll::EndOnPress(frame)) return kInputHandledSuppressed;
//   MiddleClickAutoscroll::OnRelease(frame, event.button);
//
// Main thread only.

#ifndef ENGINE_FRAME_INPUT_MIDDLE_CLICK_AUTOSCROLL_H_
#define ENGINE_FRAME_INPUT_MIDDLE_CLICK_AUTOSCROLL_H_

#include <stdint.h>

namespace engine {

class InProcessFrame;

class MiddleClickAutoscroll {
 public:
  static bool& Enabled();
  // A press while the autoscroll runs (state 3 or 4) stops it; true then (the press is used
  // up), false when none ran or the switch is off.
  [[nodiscard]] static bool EndOnPress(InProcessFrame* frame);
  // A release in the main frame: one while the autoscroll goes on without its button (state 3)
  // stops it; the middle button's own release (state 4) lets it go on without the button.
  static void OnRelease(InProcessFrame* frame, int32_t button);
};

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_MIDDLE_CLICK_AUTOSCROLL_H_
