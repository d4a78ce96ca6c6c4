/*
 * Keeps the process's DPI awareness in one atomic integer that can be set once: the setter swaps
 * in a value while it still finds -1, and the getter reports -1 as unaware.
 */
#include "win/desktop/dpi_awareness.h"

#include <atomic>

namespace win {

namespace {

constexpr HRESULT kEAccessDenied = static_cast<HRESULT>(0x80070005);  // E_ACCESSDENIED
std::atomic<int> g_awareness{-1};                                     // -1: never set (unaware)

}  // namespace

HRESULT SetProcessDpiAwareness(PROCESS_DPI_AWARENESS value) {
  if (value < kProcessDpiUnaware || value > kProcessPerMonitorDpiAware) return kEInvalidArg;
  int expected = -1;
  // When two threads race, one finds -1 and wins. Setting the same value again is refused too.
  return g_awareness.compare_exchange_strong(expected, value) ? kSOk : kEAccessDenied;
}

HRESULT GetProcessDpiAwareness(HANDLE process, PROCESS_DPI_AWARENESS* value) {
  if (value == nullptr || (process != kNullHandle && process != kCurrentProcessPseudoHandle)) {
    return kEInvalidArg;
  }
  const int awareness = g_awareness.load();
  *value = static_cast<PROCESS_DPI_AWARENESS>(awareness < 0 ? kProcessDpiUnaware : awareness);
  return kSOk;
}

void ResetProcessDpiAwarenessForTesting() { g_awareness.store(-1); }

}  // namespace win
