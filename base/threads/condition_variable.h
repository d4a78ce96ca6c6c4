// ConditionVariable: waiting for a condition guarded by a LockWord.
//
//   base::HeldLock held(&lock_);
//   while (!ready_) condition_.Wait();         // releases lock_ while asleep
//   ...another thread, under the same lock:
//   ready_ = true;
//   condition_.Signal();
//
// The variable is bound to one LockWord for its life (the lock is not owned). Wait and TimedWait
// require the calling thread to hold that lock; they release it while asleep and hold it again when
// they return, re-taking it through AcquireLockWordFrom so that the wait for the lock is reported
// like any other lock site. Wake-ups may be spurious: callers re-check their condition. Signal and
// Broadcast may be called from any thread, with or without the lock held.

#ifndef BASE_THREADS_CONDITION_VARIABLE_H_
#define BASE_THREADS_CONDITION_VARIABLE_H_

#include <stdint.h>

#include <atomic>

#include "base/sync/lock_word.h"

namespace base {

class ConditionVariable {
 public:
  // The wait of TimedWait that never ends (the system's infinite timeout).
  static constexpr uint32_t kInfiniteMilliseconds = 0xFFFFFFFF;

  explicit ConditionVariable(LockWord* lock) : lock_(lock) {}
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;

  // Sleeps, with the lock released, until woken.
  void Wait();

  // Sleeps, with the lock released, until woken or `milliseconds` have passed
  // (kInfiniteMilliseconds: no limit). False when the time ran out.
  bool TimedWait(uint32_t milliseconds);

  // Wakes one waiting thread, if any.
  void Signal();

  // Wakes every waiting thread.
  void Broadcast();

 private:
  bool WaitFor(const void* program_counter, uint32_t milliseconds);
  void Wake(int count);

  LockWord* const lock_;
  // Bumped by every wake; a waiter sleeps only while it still holds the value it read under the
  // lock, so a wake between its unlock and its sleep is never lost.
  std::atomic<uint32_t> sequence_{0};
  // Threads inside a wait, counted under the lock: wakes with nobody waiting make no system call.
  std::atomic<uint32_t> waiters_{0};
};

}  // namespace base

#endif  // BASE_THREADS_CONDITION_VARIABLE_H_
