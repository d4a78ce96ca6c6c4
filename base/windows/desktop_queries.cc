/*
 * Wraps a handful of desktop calls and settles what to answer when the system cannot be asked. The
 * DPI and mitigation queries are looked up by name at run time, so the program still starts where
 * they are missing; a failed lookup then means not per-monitor aware, and windowing calls allowed.
 * The DPI answer lives in an atomic that a test can clear, whereas the windowing answer is a local
 * static that stays for the life of the process.
 */
#include "base/windows/desktop_queries.h"

#include <stdint.h>

#include <atomic>

#include "base/os/os_description.h"
#include "win/com/com.h"
#include "win/desktop/dpi_awareness.h"
#include "win/kernel/process_mitigation.h"
#include "win/desktop/process_modules.h"
#include "win/desktop/window_properties.h"

namespace base {

namespace {

constexpr int kPerMonitorAware = 2;
constexpr int kSystemCallDisablePolicy = 4;
constexpr size_t kInitialModules = 128;
constexpr int kModuleAttempts = 5;

// 0 not asked, 1 no, 2 yes. Concurrent first calls compute the same answer.
std::atomic<int> g_per_monitor_dpi_state{0};

}  // namespace

void AllowPenGestures(win::HWND window) { win::RemovePropW(window, kPenGesturesProperty); }

void SuppressPenGestures(win::HWND window) {
  win::SetPropW(window, kPenGesturesProperty, kPenGesturesDisabledBits);
}

bool IsPerMonitorDpiAware() {
  // Relaxed order is enough because the integer is the whole answer; no other data is published
  // through it.
  if (g_per_monitor_dpi_state.load(std::memory_order_relaxed) == 0) {
    // The answer stays "no" unless every step below succeeds, and a failure is kept just like a
    // real "no".
    int state = 1;
    using AwarenessQuery = decltype(&win::GetProcessDpiAwareness);
    if (win::HMODULE library = win::LoadLibraryW(u"shcore.dll")) {
      auto query =
          reinterpret_cast<AwarenessQuery>(win::GetProcAddress(library, "GetProcessDpiAwareness"));
      win::PROCESS_DPI_AWARENESS awareness = win::kProcessDpiUnaware;
      // The process argument 0 means the calling process.
      if (query != nullptr && win::Succeeded(query(0, &awareness)) &&
          awareness == kPerMonitorAware) {
        state = 2;
      }
    }
    g_per_monitor_dpi_state.store(state, std::memory_order_relaxed);
  }
  return g_per_monitor_dpi_state.load(std::memory_order_relaxed) == 2;
}

bool AreWindowingSystemCallsAllowed() {
  static const bool allowed = [] {
    // The mitigation query arrived with Windows 8, so older systems are answered without looking
    // for it.
    if (GetOsVersionClass() <= kOsClassWin7) return true;
    using PolicyQuery = decltype(&win::GetProcessMitigationPolicy);
    win::HMODULE kernel = win::GetModuleHandleW(u"kernel32.dll");
    auto query = kernel == nullptr ? nullptr
                                   : reinterpret_cast<PolicyQuery>(
                                         win::GetProcAddress(kernel, "GetProcessMitigationPolicy"));
    uint32_t flags = 0;
    if (query == nullptr ||
        !query(win::GetCurrentProcess(), kSystemCallDisablePolicy, &flags, sizeof(flags))) {
      return true;
    }
    // Bit 0 set means that the windowing system's calls are forbidden to this process.
    return (flags & 1) == 0;
  }();
  return allowed;
}

bool ListLoadedModules(win::HANDLE process, std::vector<win::HMODULE>* modules) {
  modules->assign(kInitialModules, nullptr);
  win::DWORD needed = 0;
  for (int attempt = 1;; ++attempt) {
    const win::DWORD bytes =
        static_cast<win::DWORD>(modules->size() * sizeof(win::HMODULE)) & ~win::DWORD{7};
    if (!win::EnumProcessModules(process, modules->data(), bytes, &needed)) return false;
    // The call succeeds even when the buffer is too small; only the byte count it reports shows
    // whether the whole list fitted.
    if (modules->size() >= needed / sizeof(win::HMODULE)) break;
    if (needed < sizeof(win::HMODULE) || attempt == kModuleAttempts) return false;
    // Modules may be loaded between two calls, hence the eight spare slots. If 200 handles are
    // reported, the next attempt has room for 208.
    modules->assign(needed / sizeof(win::HMODULE) + 8, nullptr);
  }
  // Cuts off the unused null slots, so the size is the number of modules.
  modules->resize(needed / sizeof(win::HMODULE));
  return true;
}

win::BOOL ReadNonClientMetrics(win::NONCLIENTMETRICSW* metrics) {
  // The system reads this field to learn which form of the structure it is given, so it must be
  // set before the call and agree with the size argument.
  metrics->cbSize = 500;
  return win::SystemParametersInfoW(win::kSpiGetNonClientMetrics, 500, metrics, 0);
}

void ResetDpiAwarenessAnswerForTesting() { g_per_monitor_dpi_state.store(0); }

}  // namespace base
