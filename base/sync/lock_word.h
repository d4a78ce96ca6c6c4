// LockWord: the 8-byte exclusive lock embedded in every object of the platform library and the
// application that is shared between threads.
//
//   class Cache {
//     base::LockWord lock_;                // zero state is the unlocked state
//     void Put(...) {
//       base::HeldLock held(&lock_);       // base/sync/held_lock.h records the wait
//       ...
//     }
//   };
//
// The word has no owner thread, no recursion count and no spin count beside it: a thread that
// acquires a lock it holds blocks forever. Lock sites take it through AcquireLockWord or HeldLock
// (base/sync/held_lock.h), which report the wait to the activity recorder; Acquire and
// Release here are the raw operations those are built on. A zero-initialised word is a valid
// unlocked lock, so static LockWords need no construction at start-up and no destruction at exit.
// Any thread may use any lock.

#ifndef BASE_SYNC_LOCK_WORD_H_
#define BASE_SYNC_LOCK_WORD_H_

#include <stdint.h>

#include <atomic>

namespace base {

class LockWord {
 public:
  constexpr LockWord() = default;
  LockWord(const LockWord&) = delete;
  LockWord& operator=(const LockWord&) = delete;

  // Blocks until the calling thread holds the lock.
  void Acquire() {
    uint32_t expected = kUnlocked;
    if (state_.compare_exchange_strong(expected, kLocked, std::memory_order_acquire,
                                       std::memory_order_relaxed)) {
      return;
    }
    AcquireContended();
  }

  // Takes the lock when it is free; never blocks.
  bool TryAcquire() {
    uint32_t expected = kUnlocked;
    return state_.compare_exchange_strong(expected, kLocked, std::memory_order_acquire,
                                          std::memory_order_relaxed);
  }

  // Releases the lock, which the calling thread must hold, and wakes one waiter if there is one.
  void Release() {
    if (state_.exchange(kUnlocked, std::memory_order_release) == kLockedWithWaiters) {
      WakeOneWaiter();
    }
  }

 private:
  static constexpr uint32_t kUnlocked = 0;
  static constexpr uint32_t kLocked = 1;
  static constexpr uint32_t kLockedWithWaiters = 2;

  void AcquireContended();
  void WakeOneWaiter();

  std::atomic<uint32_t> state_{kUnlocked};
  [[maybe_unused]] uint32_t reserved_ = 0;  // Keeps the word 8 bytes.
};

static_assert(sizeof(LockWord) == 8);

}  // namespace base

#endif  // BASE_SYNC_LOCK_WORD_H_
