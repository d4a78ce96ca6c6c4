// PumpMessageWindow: the message-only window through which a UiMessagePump is woken. Its messages
// go to the pump's HandleWindowMessage; everything the pump does not swallow goes on to the
// default window procedure.
//
// All such windows share one window class, registered on first use. The window belongs to the
// thread that creates it.

#ifndef BASE_TASKS_INTERNAL_PUMP_MESSAGE_WINDOW_H_
#define BASE_TASKS_INTERNAL_PUMP_MESSAGE_WINDOW_H_

#include "win/window.h"

namespace base {

class UiMessagePump;

namespace internal {

class PumpMessageWindow {
 public:
  PumpMessageWindow() = default;
  PumpMessageWindow(const PumpMessageWindow&) = delete;
  PumpMessageWindow& operator=(const PumpMessageWindow&) = delete;
  ~PumpMessageWindow();

  // Creates the window on the calling thread; false when the system refuses.
  bool Create(UiMessagePump* pump);

  win::HWND window() const { return window_; }

  // The window procedure of the shared class.
  static win::LRESULT Procedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                                win::LPARAM lparam);

 private:
  UiMessagePump* pump_ = nullptr;
  win::HWND window_ = nullptr;
};

}  // namespace internal
}  // namespace base

#endif  // BASE_TASKS_INTERNAL_PUMP_MESSAGE_WINDOW_H_
