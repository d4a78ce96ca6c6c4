/*
 * Keeps a process-wide timeout, read or replaced by action code. Each store also raises a counter,
 * even when the value is unchanged; a refused call touches neither. Both are separate atomics, not
 * updated as one step.
 */
#include "win/desktop_state.h"

#include <atomic>

namespace win {

namespace {
std::atomic<UINT> g_screen_save_timeout{600};
std::atomic<uint32_t> g_restarts{0};
}  // namespace

bool ScreenSaveTimeoutParameter(UINT action, UINT parameter, void* value) {
  switch (action) {
    case kSpiGetScreenSaveTimeout:
      if (value == nullptr) return false;
      *static_cast<UINT*>(value) = g_screen_save_timeout.load();
      return true;
    case kSpiSetScreenSaveTimeout:
      g_screen_save_timeout.store(parameter);
      g_restarts.fetch_add(1);
      return true;
    default:
      return false;
  }
}

uint32_t GetScreenSaverRestartCount() { return g_restarts.load(); }

}  // namespace win
