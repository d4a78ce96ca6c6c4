#include "app/startup/service_window.h"

#include <atomic>

#include "app/startup/crash_service_switches.h"
#include "base/process/logging.h"
#include "base/text/numbered_placeholders.h"
#include "win/desktop/message_queue.h"

namespace app {
namespace {

std::atomic<win::HWND> g_service_window{nullptr};

// System default position.
constexpr int kDefaultPosition = static_cast<int>(0x80000000u);

}  // namespace

bool CreateServiceWindow(win::HINSTANCE instance, const std::u16string& application_name,
                         bool visible) {
  const std::u16string class_name =
      base::ReplacePlaceholder(kServiceWindowClassTemplate, application_name, nullptr);
  win::WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.style = 3;  // redraw on horizontal and vertical size changes
  window_class.lpfnWndProc = &ServiceWindowProcedure;
  window_class.hInstance = instance;
  window_class.lpszClassName = class_name.c_str();
  win::RegisterClassExW(&window_class);  // a class of an earlier window is used as it is

  const win::HWND window = win::CreateWindowExW(
      0, class_name.c_str(), kServiceWindowTitle, visible ? kVisibleServiceWindowStyle : 0,
      kDefaultPosition, kDefaultPosition, 0, 0, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return false;
  KILN_VLOG(1) << "service window " << reinterpret_cast<uintptr_t>(window);
  g_service_window.store(window, std::memory_order_release);
  return true;
}

win::LRESULT ServiceWindowProcedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                                    win::LPARAM lparam) {
  switch (message) {
    case win::kWmDestroy:
      // A window taken away by DestroyServiceWindow is no longer the service's.
      if (g_service_window.load(std::memory_order_acquire) != window) return 0;
      win::PostQuitMessage(0);
      return 0;
    case win::kWmClose:
    case kWmEndSession:
      win::PostQuitMessage(0);
      return 0;
    default:
      return win::DefWindowProcW(window, message, wparam, lparam);
  }
}

win::HWND GetServiceWindow() { return g_service_window.load(std::memory_order_acquire); }

void DestroyServiceWindow() {
  const win::HWND window = g_service_window.exchange(nullptr, std::memory_order_acq_rel);
  if (window != nullptr) win::DestroyWindow(window);
}

}  // namespace app
