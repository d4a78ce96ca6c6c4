// The window's handler of key events the page did not consume: presses become keyboard
// accelerators for the focus keeper.
//
//   runtime_base::UnclaimedKeyHandler handler;
//   handler.HandleKeyboardEvent(key_record, widget->GetWindowFocusKeeper());   // true: one ran
//
// One per window; belongs to the window's thread.

#ifndef RUNTIME_BASE_UI_VIEWS_UNCLAIMED_KEY_HANDLER_H_
#define RUNTIME_BASE_UI_VIEWS_UNCLAIMED_KEY_HANDLER_H_

#include "runtime_base/ui/input_event_records.h"
#include "runtime_base/ui/keyboard_accelerator.h"

namespace runtime_base {

class WindowFocusKeeper;

// The accelerator of a key record: its key code with the record's modifiers (shift 1, control 2,
// alt 4, meta 8) turned into the accelerator's (2, 4, 8, 16).
KeyboardAccelerator AcceleratorFromKeyEvent(const KeyEventRecord& event);

class UnclaimedKeyHandler {
 public:
  // A key event the page did not consume: a key press (KeyEventRecord kind 7) becomes a
  // KeyboardAccelerator and goes to the focus keeper; a release right after a consumed press is
  // swallowed (true, so the caller drops it). True when an accelerator ran. A null focus keeper
  // handles nothing.
  bool HandleKeyboardEvent(const KeyEventRecord& event, WindowFocusKeeper* window_focus_keeper);

 private:
  bool ignore_next_release_ = false;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_VIEWS_UNCLAIMED_KEY_HANDLER_H_
