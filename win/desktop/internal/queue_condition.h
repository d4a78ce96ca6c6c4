// The condition a thread's message queue waits on: a change counter its waiters sleep on with a
// futex, used with the queue's std::mutex as a condition variable is.
//
//   std::unique_lock<std::mutex> lock(mutex_);
//   while (!ready_) changed_.Wait(lock);          // or WaitFor(lock, milliseconds)
//   ...
//   { std::lock_guard<std::mutex> hold(mutex_); ready_ = true; }
//   changed_.NotifyAll();
//
// Optimization: a waiter woken here takes the mutex back as any other locker does, so the unlock
// that follows is a plain store. (A standard condition variable hands the mutex back marked as
// wanted by others, and the unlock after every wake-up then asks the system to wake a thread that
// is not there.) NotifyAll makes no system call while no thread waits. A wait may return without
// a change, as a condition variable's may: callers look at their state again in a loop.

#ifndef WIN_DESKTOP_INTERNAL_QUEUE_CONDITION_H_
#define WIN_DESKTOP_INTERNAL_QUEUE_CONDITION_H_

#include <atomic>
#include <cstdint>
#include <mutex>

namespace win::internal {

class QueueCondition {
 public:
  QueueCondition() = default;
  QueueCondition(const QueueCondition&) = delete;
  QueueCondition& operator=(const QueueCondition&) = delete;

  // Releases `lock` (held), sleeps until a NotifyAll after the release, and takes it back.
  void Wait(std::unique_lock<std::mutex>& lock) { Sleep(lock, -1); }
  // The same for at most `milliseconds` (0 or more).
  void WaitFor(std::unique_lock<std::mutex>& lock, std::int64_t milliseconds) {
    Sleep(lock, milliseconds < 0 ? 0 : milliseconds);
  }
  // Wakes every waiter. Any thread, with or without the mutex.
  void NotifyAll();

 private:
  // `milliseconds` -1: no limit.
  void Sleep(std::unique_lock<std::mutex>& lock, std::int64_t milliseconds);

  std::atomic<std::uint32_t> changes_{0};
  std::atomic<std::uint32_t> waiters_{0};
};

}  // namespace win::internal

#endif  // WIN_DESKTOP_INTERNAL_QUEUE_CONDITION_H_
