/*
 * Routes a window's messages to its owner's callback through one window procedure. CreateNamed
 * passes the object as the creation parameter; WindowProcedure stores it in the window's user data
 * at WM_CREATE, reads it back for later messages and clears it at WM_DESTROY. Messages outside
 * that span, and those the callback declines, get the default procedure.
 */
#include "base/tasks/hidden_message_window.h"

#include <atomic>

#include "base/check/check.h"
#include "base/memory/exit_callback_stack.h"
#include "base/memory/lazy_instance.h"
#include "base/process/logging.h"
#include "win/last_error.h"
#include "win/desktop/modules.h"

namespace base {

namespace {

constexpr char kLogFile[] = "base/tasks/hidden_message_window.cc";
constexpr char16_t kClassName[] = u"KilnHiddenMessageWindow";
constexpr int32_t kSeverityError = 2;

void UnregisterHiddenMessageWindowClass(void* argument) {
  auto* window_class = static_cast<HiddenMessageWindowClass*>(argument);
  if (window_class->atom != 0) {
    win::UnregisterClassW(win::MakeIntAtom(window_class->atom), window_class->instance);
  }
}

struct ClassHolder {
  // Members are built before this body runs, so the exit callback is handed a finished
  // window_class, whose atom may be 0.
  ClassHolder() { RegisterExitCallback(&UnregisterHiddenMessageWindowClass, &window_class); }
  HiddenMessageWindowClass window_class;
};

constinit LazyInstance<ClassHolder> g_class;
std::atomic<HiddenMessageWindowClass*> g_class_for_testing{nullptr};

HiddenMessageWindowClass* ClassInUse() {
  if (HiddenMessageWindowClass* override = g_class_for_testing.load(std::memory_order_acquire)) {
    return override;
  }
  return GetHiddenMessageWindowClass();
}

}  // namespace

HiddenMessageWindowClass::HiddenMessageWindowClass() : instance(win::GetModuleHandleW(nullptr)) {
  win::WNDCLASSEXW description = {};
  description.cbSize = sizeof(description);
  description.lpfnWndProc = &HiddenMessageWindow::WindowProcedure;
  description.hInstance = instance;
  description.lpszClassName = kClassName;
  atom = win::RegisterClassExW(&description);
  if (atom == 0) {
    SystemErrorLogMessage(kLogFile, 55, kSeverityError, win::GetLastError()).stream()
        << "cannot register the message window class";
  }
}

HiddenMessageWindowClass* GetHiddenMessageWindowClass() { return &g_class.Get()->window_class; }

void internal::SetHiddenMessageWindowClassForTesting(HiddenMessageWindowClass* window_class) {
  g_class_for_testing.store(window_class, std::memory_order_release);
}

HiddenMessageWindow::~HiddenMessageWindow() {
  // DestroyWindow calls WindowProcedure before it returns, so callback_ must be released after it.
  if (window_ != nullptr) win::DestroyWindow(window_);
  callback_.Reset();
}

bool HiddenMessageWindow::CreateNamed(MessageCallback callback, const char16_t* name) {
  // Stored first because WM_CREATE reaches WindowProcedure, and so the callback, while
  // CreateWindowExW is still running.
  callback_ = std::move(callback);
  const HiddenMessageWindowClass* window_class = ClassInUse();
  window_ = win::CreateWindowExW(0, win::MakeIntAtom(window_class->atom), name, 0, 0, 0, 0, 0,
                                 win::kHwndMessage, nullptr, window_class->instance, this);
  if (window_ == nullptr) {
    SystemErrorLogMessage(kLogFile, 111, kSeverityError, win::GetLastError()).stream()
        << "cannot create a message window";
    return false;
  }
  return true;
}

win::LRESULT HiddenMessageWindow::WindowProcedure(win::HWND window, win::UINT message,
                                                  win::WPARAM wparam, win::LPARAM lparam) {
  auto* self =
      reinterpret_cast<HiddenMessageWindow*>(win::GetWindowLongPtrW(window, win::kGwlpUserData));
  if (message == win::kWmCreate || message == win::kWmDestroy) {
    if (message == win::kWmCreate) {
      self = static_cast<HiddenMessageWindow*>(
          reinterpret_cast<win::CREATESTRUCTW*>(lparam)->lpCreateParams);
      // Set here as well as in CreateNamed, so that hwnd() already works in the callback for
      // WM_CREATE.
      self->window_ = window;
    }
    // SetWindowLongPtrW returns the previous value, which is 0 at WM_CREATE and looks like a
    // failure. With the last error cleared first, a returned 0 with the error still 0 means
    // success.
    win::SetLastError(0);
    const win::LONG_PTR value =
        message == win::kWmCreate ? reinterpret_cast<win::LONG_PTR>(self) : 0;
    KILN_CHECK(
        win::SetWindowLongPtrW(window, win::kGwlpUserData, value) != 0 || win::GetLastError() == 0,
        "cannot set the message window's user data");
  }
  // self was read before the user data was cleared, so WM_DESTROY still gets through; messages
  // after it find null.
  if (self != nullptr && !self->callback_.is_empty()) {
    win::LRESULT result = 0;
    if (self->callback_.Run(message, wparam, lparam, &result)) return result;
  }
  return win::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace base
