/*
 * Answers colour and contrast queries straight from the desktop, and passes setting changes on to
 * registered observers. The observers and one hidden window sit in a single process-wide record:
 * the first registration creates the window, its window procedure calls NotifyAll on a setting
 * change, and the last registration to end destroys it. No lock guards that record.
 */
#include "runtime_base/ui/system_settings.h"

#include <algorithm>
#include <vector>

#include "win/desktop/non_client_metrics.h"
#include "win/desktop/system_colors.h"
#include "win/desktop/window.h"
#include "win/desktop/window_state.h"

namespace runtime_base {
namespace {

constexpr char16_t kListenerClassName[] = u"KilnSystemSettingListener";

struct Listeners {
  std::vector<SystemSettingObserver*> observers;
  // Null while nobody is registered, and also when the window could not be made.
  win::HWND window = nullptr;
};

Listeners& GetListeners() {
  // Leaking the record on purpose lets a registration that ends during process exit still find it.
  static Listeners* const listeners = new Listeners;  // never destroyed
  return *listeners;
}

win::LRESULT ListenerProc(win::HWND window, win::UINT message, win::WPARAM wparam,
                          win::LPARAM lparam) {
  // The message still goes on to the default procedure afterwards, like every other one.
  if (message == win::kWmSettingChangeMessage) SystemSettingRegistration::NotifyAll();
  return win::DefWindowProcW(window, message, wparam, lparam);
}

win::HWND MakeListenerWindow() {
  // The class is registered once per process; a second registration would fail.
  static const win::ATOM atom = [] {
    win::WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &ListenerProc;
    window_class.lpszClassName = kListenerClassName;
    return win::RegisterClassExW(&window_class);
  }();
  // The static keeps a failed result too, so after one failure later calls return null without
  // trying again.
  if (atom == 0) return nullptr;
  // A popup without a parent is a top-level window, the kind that receives broadcast messages such
  // as WM_SETTINGCHANGE; a message-only window would not get them.
  win::HWND window = win::CreateWindowExW(0, win::MakeIntAtom(atom), nullptr, win::kWsPopup, 0, 0,
                                          0, 0, nullptr, nullptr, nullptr, nullptr);
  // Hidden windows stay below the application's own in the z-order.
  if (window != nullptr) {
    win::SetWindowPos(window, win::kHwndBottom, 0, 0, 0, 0,
                      win::kSwpNoMove | win::kSwpNoSize | win::kSwpNoActivate);
  }
  return window;
}

}  // namespace

uint32_t GetSystemColorArgb(int index) {
  const win::COLORREF color = win::GetSysColor(index);
  // COLORREF keeps red in the low byte, so red and blue trade places while green stays: 0x00332211
  // becomes 0xFF112233.
  return 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

bool GetSystemSettingFlag() { return win::IsHighContrastOn(); }

SystemSettingRegistration::SystemSettingRegistration(SystemSettingObserver* observer)
    : observer_(observer) {
  Listeners& listeners = GetListeners();
  if (listeners.observers.empty() && listeners.window == nullptr) {
    listeners.window = MakeListenerWindow();
  }
  listeners.observers.push_back(observer_);
}

SystemSettingRegistration::~SystemSettingRegistration() {
  Listeners& listeners = GetListeners();
  auto found = std::find(listeners.observers.begin(), listeners.observers.end(), observer_);
  // Blanking one match before the erase removes a single entry, so an observer registered twice
  // keeps its other registration.
  if (found != listeners.observers.end()) *found = nullptr;
  std::erase(listeners.observers, nullptr);
  if (listeners.observers.empty() && listeners.window != nullptr) {
    win::DestroyWindow(listeners.window);
    listeners.window = nullptr;
  }
}

void SystemSettingRegistration::NotifyAll() {
  // An observer may end its own or another registration from its notice: walk a copy and tell
  // only those still registered.
  const std::vector<SystemSettingObserver*> observers = GetListeners().observers;
  for (SystemSettingObserver* observer : observers) {
    // The list is looked up afresh for each observer because the previous notice may have changed
    // it. An observer added during the walk waits for the next change.
    const std::vector<SystemSettingObserver*>& now = GetListeners().observers;
    if (std::find(now.begin(), now.end(), observer) != now.end()) {
      observer->OnSystemSettingChanged();
    }
  }
}

}  // namespace runtime_base
