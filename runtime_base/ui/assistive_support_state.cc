/*
 * Answers from the application's stored choice and asks the desktop only while none has been made.
 */
#include "runtime_base/ui/assistive_support_state.h"

#include "win/desktop/system_metrics.h"

namespace runtime_base {

AssistiveSupportState* AssistiveSupportState::Get() {
  static AssistiveSupportState* const state = new AssistiveSupportState;
  return state;
}

bool AssistiveSupportState::IsEnabled() const {
  switch (static_cast<Choice>(choice_.load())) {
    case kChosenOff:
      return false;
    case kChosenOn:
      return true;
    case kNotChosen:
      break;
  }
  win::BOOL running = 0;
  // The desktop is asked anew on each call, with nothing cached; a failed query counts as no
  // screen reader.
  return win::SystemParametersInfoW(win::kSpiGetScreenReader, 0, &running, 0) && running != 0;
}

void AssistiveSupportState::SetEnabled(bool enabled) {
  choice_.store(enabled ? kChosenOn : kChosenOff);
}

}  // namespace runtime_base
