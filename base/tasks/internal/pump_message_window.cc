/*
 * Owns a message-only window and hands its messages to a pump. The object's address goes in as the
 * creation parameter and is kept in the window's user data, where the static procedure finds it
 * for later messages.
 */
#include "base/tasks/internal/pump_message_window.h"

#include "base/process/check.h"
#include "base/tasks/ui_message_pump.h"

namespace base::internal {

namespace {

constexpr char16_t kClassName[] = u"KilnTaskPumpWindow";

win::ATOM RegisterPumpWindowClass() {
  // A static local is initialized once even when threads race here, and the result is kept,
  // including a 0 for failure.
  static const win::ATOM atom = [] {
    win::WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &PumpMessageWindow::Procedure;
    window_class.lpszClassName = kClassName;
    return win::RegisterClassExW(&window_class);
  }();
  return atom;
}

}  // namespace

PumpMessageWindow::~PumpMessageWindow() {
  // DestroyWindow works only on the thread that created the window, so this object must be
  // destroyed there.
  if (window_ != nullptr) win::DestroyWindow(window_);
}

bool PumpMessageWindow::Create(UiMessagePump* pump) {
  const win::ATOM atom = RegisterPumpWindowClass();
  if (atom == 0) return false;
  // Set before the window exists, since CreateWindowExW calls the procedure before it returns and
  // the pump is already offered the creation message.
  pump_ = pump;
  window_ = win::CreateWindowExW(0, win::MakeIntAtom(atom), nullptr, 0, 0, 0, 0, 0,
                                 win::kHwndMessage, nullptr, nullptr, this);
  return window_ != nullptr;
}

win::LRESULT PumpMessageWindow::Procedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                                          win::LPARAM lparam) {
  auto* self =
      reinterpret_cast<PumpMessageWindow*>(win::GetWindowLongPtrW(window, win::kGwlpUserData));
  if (message == win::kWmCreate) {
    self = static_cast<PumpMessageWindow*>(
        reinterpret_cast<win::CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    win::SetWindowLongPtrW(window, win::kGwlpUserData, reinterpret_cast<win::LONG_PTR>(self));
  } else if (message == win::kWmDestroy) {
    // Messages after this one, such as WM_NCDESTROY, no longer find the object; this one still
    // reaches the pump through the local pointer.
    win::SetWindowLongPtrW(window, win::kGwlpUserData, 0);
  }
  // Messages sent before WM_CREATE, such as WM_NCCREATE, find no object yet and get the default
  // handling.
  if (self != nullptr && self->pump_ != nullptr) {
    win::LRESULT result = 0;
    if (self->pump_->HandleWindowMessage(window, message, wparam, lparam, &result)) return result;
  }
  return win::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace base::internal
