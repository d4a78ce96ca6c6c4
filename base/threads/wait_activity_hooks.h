// The seam through which blocking waits on events and thread joins are reported to the activity
// recorder.
//
//   {
//     base::ScopedEventWaitActivity activity(&handle_);  // the waited-for event's storage
//     win::WaitForSingleObject(handle_, win::kInfinite);
//   }
//
// A wait is bracketed like a lock acquisition (base/sync/lock_activity_hooks.h): begin before
// the thread blocks, end once the wait returned, with the record on the waiting function's stack.
// Until the activity recorder installs its hooks nothing is recorded and the only cost is one
// global read. The hooks run on the waiting thread and must not wait themselves. Installing may
// happen at any time from any thread; each wait reads the hooks once and uses one pair.

#ifndef BASE_THREADS_WAIT_ACTIVITY_HOOKS_H_
#define BASE_THREADS_WAIT_ACTIVITY_HOOKS_H_

#include "base/sync/lock_activity_hooks.h"
#include "win/kernel/handles.h"

namespace base {

struct WaitActivityHooks {
  // An event wait: `address` is given by the waiter (its event handle's storage).
  void (*begin_event_wait)(LockActivityRecord* record, const void* program_counter,
                           const void* address);
  // A join: `thread` is the handle of the thread being joined.
  void (*begin_thread_join)(LockActivityRecord* record, const void* program_counter,
                            win::HANDLE thread);
  void (*end)(LockActivityRecord* record);
};

// Installs the hooks (which must live for the rest of the process); null removes them.
void InstallWaitActivityHooks(const WaitActivityHooks* hooks);
const WaitActivityHooks* GetWaitActivityHooks();

// Reports an event wait for the lifetime of the scope, with the constructing code as origin.
class ScopedEventWaitActivity {
 public:
  explicit ScopedEventWaitActivity(const void* address);
  ScopedEventWaitActivity(const ScopedEventWaitActivity&) = delete;
  ScopedEventWaitActivity& operator=(const ScopedEventWaitActivity&) = delete;
  ~ScopedEventWaitActivity();

 private:
  const WaitActivityHooks* hooks_;
  LockActivityRecord record_;
};

// Reports a thread join for the lifetime of the scope, with the constructing code as origin.
class ScopedThreadJoinActivity {
 public:
  explicit ScopedThreadJoinActivity(win::HANDLE thread);
  ScopedThreadJoinActivity(const ScopedThreadJoinActivity&) = delete;
  ScopedThreadJoinActivity& operator=(const ScopedThreadJoinActivity&) = delete;
  ~ScopedThreadJoinActivity();

 private:
  const WaitActivityHooks* hooks_;
  LockActivityRecord record_;
};

}  // namespace base

#endif  // BASE_THREADS_WAIT_ACTIVITY_HOOKS_H_
