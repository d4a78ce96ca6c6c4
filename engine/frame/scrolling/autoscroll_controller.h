// AutoscrollController: the page's record of an autoscroll: while a selection is dragged past
// the edge of a scroller, scrolling into view goes only to the scrollers around the box it starts
// at (never across frames), and documents whose frame owner turned scrolling off stay put.
//
//   page.autoscroll_controller().BeginSelectionAutoscroll();
//   page.autoscroll_controller().selection_autoscroll_running();   // true
//   page.autoscroll_controller().Stop();
//
// Stand-in: the mouse handling that starts and steps a selection drag comes with editing, and
// with it the search for the box under the pointer that UpdateAutoscrollTarget asks for; until
// then the record keeps the state and counts the requests. Main thread only; the page owns it.

#ifndef ENGINE_FRAME_SCROLLING_AUTOSCROLL_CONTROLLER_H_
#define ENGINE_FRAME_SCROLLING_AUTOSCROLL_CONTROLLER_H_

#include <stdint.h>

#include "engine/dom/hooks/dom_frame_hooks.h"

namespace engine {

class AutoscrollController {
 public:
  static constexpr int32_t kNotRunning = 0;

  // 0 while no autoscroll runs, kSelectionAutoscrollState while a selection drag does.
  int32_t state() const { return state_; }
  bool selection_autoscroll_running() const { return state_ == kSelectionAutoscrollState; }
  void BeginSelectionAutoscroll() { state_ = kSelectionAutoscrollState; }
  // Tests put the controller in the states the middle-button autoscroll will use (3 starting,
  // 4 running) until that autoscroll is built.
  void set_state_for_testing(int32_t state) { state_ = state; }
  // The middle button of a middle-button autoscroll came up: the autoscroll goes on without it
  // (state 4 becomes 3; any other state stays).
  void ContinueMiddleAutoscrollWithoutButton() {
    if (state_ == kMiddleAutoscrollHeld) state_ = kMiddleAutoscrollReleased;
  }
  static constexpr int32_t kMiddleAutoscrollReleased = 3;
  static constexpr int32_t kMiddleAutoscrollHeld = 4;
  void Stop() {
    state_ = kNotRunning;
    target_update_requests_ = 0;
  }
  // A scroll moved what lies under the pointer: the box the autoscroll scrolls is looked for
  // again at its next step. Nothing while no autoscroll runs.
  void UpdateAutoscrollTarget() {
    if (state_ != kNotRunning) ++target_update_requests_;
  }
  // Sets the state as a running autoscroll would (tests stand for the mouse handling).
  void SetStateForTesting(int32_t state) { state_ = state; }
  // How many target updates were asked for since the autoscroll began.
  int32_t target_update_requests() const { return target_update_requests_; }

 private:
  int32_t state_ = kNotRunning;
  int32_t target_update_requests_ = 0;
};

}  // namespace engine

#endif  // ENGINE_FRAME_SCROLLING_AUTOSCROLL_CONTROLLER_H_
