// HiddenMessageWindow: an invisible message-only window that hands every message it receives to a
// callback of its owner (to be woken through the thread's message queue, or to receive system
// notifications).
//
//   base::HiddenMessageWindow window;
//   window.Create(base::BindRepeating(&Host::OnMessage, host));   // on the owning thread
//   win::PostMessageW(window.hwnd(), kWake, 0, 0);                  // from any thread
//
//   bool Host::OnMessage(win::UINT message, win::WPARAM wparam, win::LPARAM lparam,
//                        win::LRESULT* result);   // true: handled, *result is the answer
//
// A window belongs to the thread that created it: its callback runs on that thread's message
// loop. All such windows of the process share one window class, registered on first use (any
// thread) and unregistered at exit.

#ifndef BASE_TASKS_HIDDEN_MESSAGE_WINDOW_H_
#define BASE_TASKS_HIDDEN_MESSAGE_WINDOW_H_

#include "base/callback/callback.h"
#include "win/desktop/window.h"

namespace base {

// The process's window class of message windows.
struct HiddenMessageWindowClass {
  HiddenMessageWindowClass();
  win::ATOM atom = 0;  // 0 when registration failed
  win::HINSTANCE instance = nullptr;
};

// Made on first use; its creation registers the unregistration as an exit callback.
HiddenMessageWindowClass* GetHiddenMessageWindowClass();

class HiddenMessageWindow {
 public:
  using MessageCallback = Callback<bool(win::UINT message, win::WPARAM wparam, win::LPARAM lparam,
                                        win::LRESULT* result)>;

  HiddenMessageWindow() = default;
  HiddenMessageWindow(const HiddenMessageWindow&) = delete;
  HiddenMessageWindow& operator=(const HiddenMessageWindow&) = delete;
  // Destroys the window (the callback still sees WM_DESTROY).
  ~HiddenMessageWindow();

  // Creates the window on the calling thread; false (logged) when the system refuses.
  bool Create(MessageCallback callback) { return CreateNamed(std::move(callback), nullptr); }
  bool CreateNamed(MessageCallback callback, const char16_t* name);

  win::HWND hwnd() const { return window_; }

  // The window procedure of the shared class.
  static win::LRESULT WindowProcedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                                      win::LPARAM lparam);

 private:
  MessageCallback callback_;
  win::HWND window_ = nullptr;
};

namespace internal {
// Makes windows use `window_class` instead of the process's (null restores it); for tests.
void SetHiddenMessageWindowClassForTesting(HiddenMessageWindowClass* window_class);
}  // namespace internal

}  // namespace base

#endif  // BASE_TASKS_HIDDEN_MESSAGE_WINDOW_H_
