// SpinLock: the one-word lock of the partitioned allocator's roots, and its scoped guard.
//
//   constinit runtime_base::SpinLock lock;        // zero is the free state
//   {
//     runtime_base::SpinLockGuard guard(&lock);   // Acquire: exchange, spin, yield
//     ...
//   }                                             // release: a store of 0
//
// Acquiring exchanges 1 into the word; a thread that finds it held spins up to 1000 pause
// iterations, then yields its time slice to the operating system, and repeats until the word is
// free. It suits critical sections of a few dozen instructions; it has no owner and no recursion.
// Any thread may use any lock.

#ifndef RUNTIME_BASE_HEAP_SPIN_LOCK_H_
#define RUNTIME_BASE_HEAP_SPIN_LOCK_H_

#include <stdint.h>

#include <atomic>

namespace runtime_base {

class SpinLock {
 public:
  constexpr SpinLock() = default;
  SpinLock(const SpinLock&) = delete;
  SpinLock& operator=(const SpinLock&) = delete;

  void Acquire() {
    if (TryAcquire()) return;
    AcquireContended();
  }
  // The first step of Acquire alone: the exchange, true when it took the lock.
  bool TryAcquire() { return word_.exchange(1, std::memory_order_acquire) == 0; }
  // The rest of Acquire, after TryAcquire found the lock held: spins, yields and repeats until
  // the lock is taken.
  void AcquireContended();
  void Release() { word_.store(0, std::memory_order_release); }
  bool IsHeld() const { return word_.load(std::memory_order_relaxed) != 0; }

  // How many times threads gave up their time slice waiting for a SpinLock (for tests).
  static uint64_t YieldCountForTesting();

 private:
  std::atomic<uint32_t> word_{0};
};

class SpinLockGuard {
 public:
  explicit SpinLockGuard(SpinLock* lock) : lock_(lock) { lock_->Acquire(); }
  ~SpinLockGuard() { lock_->Release(); }
  SpinLockGuard(const SpinLockGuard&) = delete;
  SpinLockGuard& operator=(const SpinLockGuard&) = delete;

 private:
  SpinLock* lock_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_HEAP_SPIN_LOCK_H_
