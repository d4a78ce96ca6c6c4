/*
 * Builds waiting and waking on one futex word, a sequence number that each wake advances. A waiter
 * reads the number under the lock, counts itself, releases the lock and sleeps only if the number
 * is unchanged, then takes the lock back. Both public waits go through one routine and differ only
 * in the time limit.
 */
#include "base/threads/condition_variable.h"

#include <errno.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>

#include "base/sync/held_lock.h"

namespace base {

namespace {

#define KILN_RETURN_ADDRESS() __builtin_extract_return_addr(__builtin_return_address(0))

uint32_t* FutexWord(std::atomic<uint32_t>* word) { return reinterpret_cast<uint32_t*>(word); }

}  // namespace

// Kept out of line so that the return address is the caller's, which is then the site reported for
// re-taking the lock.
__attribute__((noinline)) void ConditionVariable::Wait() {
  WaitFor(KILN_RETURN_ADDRESS(), kInfiniteMilliseconds);
}

__attribute__((noinline)) bool ConditionVariable::TimedWait(uint32_t milliseconds) {
  return WaitFor(KILN_RETURN_ADDRESS(), milliseconds);
}

bool ConditionVariable::WaitFor(const void* program_counter, uint32_t milliseconds) {
  // Must come before the release: read later, it could already include the wake meant for this
  // thread, which would then sleep on.
  const uint32_t seen = sequence_.load(std::memory_order_seq_cst);
  waiters_.fetch_add(1, std::memory_order_seq_cst);
  lock_->Release();

  timespec relative = {};
  timespec* timeout = nullptr;
  if (milliseconds != kInfiniteMilliseconds) {
    // 1500 ms becomes 1 s and 500,000,000 ns, relative to now.
    relative.tv_sec = milliseconds / 1000;
    relative.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000;
    timeout = &relative;
  }
  bool timed_out = false;
  // Only ETIMEDOUT counts as a timeout; a changed number or a signal returns as an ordinary
  // wake-up.
  if (syscall(SYS_futex, FutexWord(&sequence_), FUTEX_WAIT_PRIVATE, seen, timeout, nullptr, 0) !=
          0 &&
      errno == ETIMEDOUT) {
    timed_out = true;
  }

  waiters_.fetch_sub(1, std::memory_order_seq_cst);
  AcquireLockWordFrom(lock_, program_counter);
  return !timed_out;
}

void ConditionVariable::Signal() { Wake(1); }

void ConditionVariable::Broadcast() { Wake(INT_MAX); }

void ConditionVariable::Wake(int count) {
  // Advanced before the count is read: a waiter missed by that read then finds a different number
  // and does not sleep.
  sequence_.fetch_add(1, std::memory_order_seq_cst);
  if (waiters_.load(std::memory_order_seq_cst) == 0) return;
  syscall(SYS_futex, FutexWord(&sequence_), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

}  // namespace base
