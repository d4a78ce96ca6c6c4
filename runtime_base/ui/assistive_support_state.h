// AssistiveSupportState: whether the application supports assistive technology (screen readers)
// in this process.
//
//   runtime_base::AssistiveSupportState* state = runtime_base::AssistiveSupportState::Get();
//   if (state->IsEnabled()) ...            // a screen reader runs, or support was switched on
//   state->SetEnabled(false);              // the application's own choice from now on
//
// Until the application chooses, support follows the desktop: it is on when the desktop reports a
// running screen reader (its screen-reader system parameter; the headless desktop's comes from
// the scenario's "screenReader"). SetEnabled overrides that for the rest of the process; a window
// that a screen reader asks for its accessibility object switches it on that way. Later work
// grows this into the accessibility tree's switch: pages then build and send their accessibility
// trees only while support is on. Any thread.

#ifndef RUNTIME_BASE_UI_ASSISTIVE_SUPPORT_STATE_H_
#define RUNTIME_BASE_UI_ASSISTIVE_SUPPORT_STATE_H_

#include <atomic>

namespace runtime_base {

class AssistiveSupportState {
 public:
  // The process's state, made on first use and never destroyed.
  static AssistiveSupportState* Get();

  bool IsEnabled() const;
  // Switches support on or off; the desktop's screen reader is no longer consulted.
  void SetEnabled(bool enabled);
  // Whether the application has chosen (SetEnabled was called).
  bool IsChosen() const { return choice_.load() != kNotChosen; }

  // Forgets the choice, for tests.
  void ResetForTesting() { choice_.store(kNotChosen); }

 private:
  enum Choice { kNotChosen, kChosenOff, kChosenOn };
  std::atomic<int> choice_{kNotChosen};
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_ASSISTIVE_SUPPORT_STATE_H_
