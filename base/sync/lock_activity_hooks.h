// The seam through which lock acquisitions are reported to the activity recorder.
//
// Every acquisition of a LockWord through AcquireLockWord or HeldLock
// (base/sync/held_lock.h) brackets its wait: begin (with the acquiring code's program
// counter and the lock's address) before the lock is taken, end once it is held. Until the
// activity recorder installs its hooks nothing is recorded and the only cost is one global read.
//
//   static const base::LockActivityHooks kHooks = {&BeginLockActivity, &EndLockActivity};
//   base::InstallLockActivityHooks(&kHooks);
//
// The record lives on the acquiring function's stack, so recording allocates nothing; begin fills
// it and end reads it back on the same thread. The hooks run at every lock site, including those
// of thread slots and of the recorder itself, so they must take no LockWord and must not create
// per-thread state. Installing may happen at any time from any thread: each acquisition reads the
// hooks once and uses the same pair for its begin and end.

#ifndef BASE_SYNC_LOCK_ACTIVITY_HOOKS_H_
#define BASE_SYNC_LOCK_ACTIVITY_HOOKS_H_

#include <stdint.h>

namespace base {

// What begin leaves for end: the recorder's thread record (null when nothing was recorded), the
// depth index of the pushed activity and optional captured data (null for lock activities).
struct LockActivityRecord {
  void* tracker = nullptr;
  uint32_t depth_index = 0;
  void* captured = nullptr;
};

struct LockActivityHooks {
  void (*begin)(LockActivityRecord* record, const void* program_counter, const void* lock);
  void (*end)(LockActivityRecord* record);
};

// Installs the hooks (which must live for the rest of the process); null removes them.
void InstallLockActivityHooks(const LockActivityHooks* hooks);

// The installed hooks, or null.
const LockActivityHooks* GetLockActivityHooks();

}  // namespace base

#endif  // BASE_SYNC_LOCK_ACTIVITY_HOOKS_H_
