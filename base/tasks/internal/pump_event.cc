/*
 * Builds an automatic-reset event from a flag, the lock that guards it and a condition variable to
 * sleep on. Signals are not counted: two in a row with no wait between them release a single wait.
 */
#include "base/tasks/internal/pump_event.h"

#include <algorithm>
#include <utility>

#include "app/api/binding/held_lock.h"

namespace base::internal {

void PumpEvent::Signal() {
  app::HeldLock held(&lock_);
  signalled_ = true;
  signalled_changed_.Signal();
}

void PumpEvent::Wait() {
  app::HeldLock held(&lock_);
  while (!signalled_) signalled_changed_.Wait();
  signalled_ = false;
}

bool PumpEvent::WaitUntil(MonotonicTime deadline) {
  app::HeldLock held(&lock_);
  // The flag is tested again after each wake-up, which may be spurious or come after another
  // waiter took the signal. An event that is already signalled gives true even past the deadline.
  while (!signalled_) {
    const Duration left = deadline - MonotonicTime::Now();
    if (left <= Duration()) return false;
    // Whole milliseconds rounded up, so the wait never ends before the deadline.
    const int64_t milliseconds = std::min<int64_t>(left.ToMillisecondsCeiling(), 0x7FFFFFFF);
    signalled_changed_.TimedWait(static_cast<uint32_t>(milliseconds));
  }
  signalled_ = false;
  return true;
}

}  // namespace base::internal
