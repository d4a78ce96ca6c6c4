#include "base/sync/lock_word.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace base {

namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
              std::atomic<uint32_t>::is_always_lock_free);

uint32_t* FutexWord(std::atomic<uint32_t>* state) { return reinterpret_cast<uint32_t*>(state); }

}  // namespace

void LockWord::AcquireContended() {
  // A short spin catches locks that are held for a few instructions, without a system call.
  for (int spin = 0; spin < 64; ++spin) {
    uint32_t expected = kUnlocked;
    if (state_.load(std::memory_order_relaxed) == kUnlocked &&
        state_.compare_exchange_weak(expected, kLocked, std::memory_order_acquire,
                                     std::memory_order_relaxed)) {
      return;
    }
    __builtin_ia32_pause();
  }
  // From here on the word says "locked with waiters", so the holder's release wakes someone; a
  // thread that takes the lock this way keeps that state, since others may still be waiting.
  while (state_.exchange(kLockedWithWaiters, std::memory_order_acquire) != kUnlocked) {
    syscall(SYS_futex, FutexWord(&state_), FUTEX_WAIT_PRIVATE, kLockedWithWaiters, nullptr, nullptr,
            0);
  }
}

void LockWord::WakeOneWaiter() {
  syscall(SYS_futex, FutexWord(&state_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace base
