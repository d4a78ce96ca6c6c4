/*
 * Keeps the virtual clock in three atomics: whether it is on, its time, and how often it was set.
 * TimerNowMilliseconds chooses between it and the real clock on each call, so GetTickCount follows
 * a switch at once.
 */
#include "win/desktop/tick_clock.h"

#include <atomic>

#include "win/desktop/internal/desktop.h"

namespace win {

namespace {

std::atomic<bool> g_virtual{false};
std::atomic<std::int64_t> g_virtual_now{0};
std::atomic<std::uint64_t> g_virtual_settings{0};

}  // namespace

DWORD GetTickCount() { return static_cast<DWORD>(internal::TimerNowMilliseconds()); }

void UseVirtualClock(std::int64_t start) {
  g_virtual_now.store(start);
  g_virtual_settings.fetch_add(1);
  g_virtual.store(true);
}

void UseRealClock() { g_virtual.store(false); }

bool IsVirtualClock() { return g_virtual.load(); }

void AdvanceVirtualClock(std::int64_t milliseconds) {
  if (milliseconds > 0) g_virtual_now.fetch_add(milliseconds);
}

namespace internal {

std::uint64_t VirtualClockSettings() { return g_virtual_settings.load(); }

std::int64_t TimerNowMilliseconds() {
  return g_virtual.load() ? g_virtual_now.load() : NowMilliseconds();
}

bool JumpVirtualClockTo(std::int64_t milliseconds) {
  if (!g_virtual.load()) return false;
  std::int64_t now = g_virtual_now.load();
  // A failed exchange reloads now, so the clock is not set back: if another thread has already
  // reached 1020, a jump to 1015 leaves 1020.
  while (now < milliseconds && !g_virtual_now.compare_exchange_weak(now, milliseconds)) {
  }
  return true;
}

}  // namespace internal

}  // namespace win
