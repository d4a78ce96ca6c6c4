// AcquireLockWord and HeldLock: the two ways every lock site takes a LockWord.
//
//   {
//     base::HeldLock held(&lock_);   // acquires; the wait is reported as a lock activity
//     ...                           // the lock is released at the end of the scope
//   }
//   base::AcquireLockWord(&lock_);   // the same acquisition without a holder
//   ...
//   lock_.Release();
//
// Both take the acquiring code's program counter, report the wait through the lock-activity hooks
// (base/sync/lock_activity_hooks.h), take the lock exclusively and close the report once the
// lock is held: a thread shows a lock activity exactly while it waits. Acquiring blocks until the
// lock is free and never fails; locks are not recursive. Any thread may take any lock.

#ifndef BASE_SYNC_HELD_LOCK_H_
#define BASE_SYNC_HELD_LOCK_H_

#include "base/sync/lock_word.h"

namespace base {

// Acquires `lock` for the calling thread, reporting the acquiring code (the caller) as the
// activity's origin.
void AcquireLockWord(LockWord* lock);

// The acquisition for sites that name their origin themselves.
void AcquireLockWordFrom(LockWord* lock, const void* program_counter);

// Holds one LockWord from construction to Release or the end of the scope.
class HeldLock {
 public:
  // Acquires `lock` like AcquireLockWord, with the constructing code as the origin.
  explicit HeldLock(LockWord* lock);
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock() {
    if (lock_ != nullptr) Release();
  }

  // Releases the held lock before the end of the scope; the holder then holds nothing.
  void Release() {
    lock_->Release();
    lock_ = nullptr;
  }

 private:
  LockWord* lock_;
};

}  // namespace base

#endif  // BASE_SYNC_HELD_LOCK_H_
