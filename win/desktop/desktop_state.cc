/*
 * Keeps the screen saver time-out and the beep record in separate atomics, so calls need no lock.
 */
#include "win/desktop/desktop_state.h"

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
      // Counted after the store, so a reader that sees the new count also sees this time-out or a
      // later one.
      g_restarts.fetch_add(1);
      return true;
    default:
      return false;
  }
}

uint32_t GetScreenSaverRestartCount() { return g_restarts.load(); }

namespace {

std::atomic<uint32_t> g_beeps{0};
std::atomic<UINT> g_last_beep{0};

}  // namespace

BOOL MessageBeep(UINT type) {
  // Stored before the count rises, so whoever sees the new count reads this type or a later one.
  g_last_beep.store(type);
  g_beeps.fetch_add(1);
  return 1;
}

uint32_t GetMessageBeepCount() { return g_beeps.load(); }

UINT GetLastMessageBeepType() { return g_last_beep.load(); }

}  // namespace win
