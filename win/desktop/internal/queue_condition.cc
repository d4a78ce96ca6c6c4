#include "win/desktop/internal/queue_condition.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>

namespace win::internal {

namespace {

std::uint32_t* FutexWordOf(std::atomic<std::uint32_t>* word) {
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
  return reinterpret_cast<std::uint32_t*>(word);
}

}  // namespace

void QueueCondition::Sleep(std::unique_lock<std::mutex>& lock, std::int64_t milliseconds) {
  // The count is read while the lock is held: a change made after the lock is released moves it
  // on, and the futex then does not sleep.
  const std::uint32_t seen = changes_.load(std::memory_order_seq_cst);
  waiters_.fetch_add(1, std::memory_order_seq_cst);
  lock.unlock();
  timespec relative = {};
  timespec* timeout = nullptr;
  if (milliseconds >= 0) {
    relative.tv_sec = static_cast<time_t>(milliseconds / 1000);
    relative.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000;
    timeout = &relative;
  }
  // Woken, timed out, interrupted or the count already moved: the caller looks again either way.
  syscall(SYS_futex, FutexWordOf(&changes_), FUTEX_WAIT_PRIVATE, seen, timeout, nullptr, 0);
  waiters_.fetch_sub(1, std::memory_order_seq_cst);
  lock.lock();
}

void QueueCondition::NotifyAll() {
  changes_.fetch_add(1, std::memory_order_seq_cst);
  if (waiters_.load(std::memory_order_seq_cst) == 0) return;
  syscall(SYS_futex, FutexWordOf(&changes_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace win::internal
