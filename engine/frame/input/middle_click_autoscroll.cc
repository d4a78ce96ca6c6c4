/*
 * Turns mouse presses and releases into calls on the page's autoscroll controller, whose state
 * decides the outcome; the only state kept here is the switch.
 */
#include "engine/frame/input/middle_click_autoscroll.h"

#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {

bool& MiddleClickAutoscroll::Enabled() {
  static bool enabled = false;
  return enabled;
}

bool MiddleClickAutoscroll::EndOnPress(InProcessFrame* frame) {
  if (!Enabled() || frame == nullptr || frame->page() == nullptr) return false;
  AutoscrollController& controller = frame->page()->autoscroll_controller();
  // Read before Stop(), so the result tells what the press interrupted; Stop() itself runs in
  // every state, even when the result is false.
  const int32_t state = controller.state();
  const bool running = state == AutoscrollController::kMiddleAutoscrollReleased ||
                       state == AutoscrollController::kMiddleAutoscrollHeld;
  controller.Stop();
  return running;
}

void MiddleClickAutoscroll::OnRelease(InProcessFrame* frame, int32_t button) {
  if (!Enabled() || frame == nullptr || frame->page() == nullptr || frame->Parent() != nullptr) {
    return;
  }
  AutoscrollController& controller = frame->page()->autoscroll_controller();
  // Tested before the button, so in state 3 even a middle-button release stops the autoscroll
  // instead of continuing it.
  if (controller.state() == AutoscrollController::kMiddleAutoscrollReleased) {
    controller.Stop();
  } else if (button == runtime_base::kMouseButtonMiddle) {
    controller.ContinueMiddleAutoscrollWithoutButton();
  }
}

}  // namespace engine
