// Where process control reports to the activity recorder (through the seam of
// base/process/process_activity_hooks.h) and asks the system description.

#ifndef BASE_PROCESS_INTERNAL_PROCESS_HOOKS_H_
#define BASE_PROCESS_INTERNAL_PROCESS_HOOKS_H_

#include <stdint.h>

#include "base/process/process_activity_hooks.h"

namespace base {

class Process;

namespace internal {

// A process-wait activity of the calling thread for the length of its scope, when the activity
// recorder's hooks are installed.
class ScopedProcessWait {
 public:
  ScopedProcessWait(const void* origin, const Process* process);
  ~ScopedProcessWait();
  ScopedProcessWait(const ScopedProcessWait&) = delete;
  ScopedProcessWait& operator=(const ScopedProcessWait&) = delete;

 private:
  const ProcessActivityHooks* hooks_;
  LockActivityRecord record_;
};

// Tells the process's activity recorder, when its hooks are installed, that a process ended.
void RecordProcessExit(int32_t process_id, int exit_code);

// Whether the system's version class has the background mode of the current process.
bool BackgroundModeAvailable();

}  // namespace internal
}  // namespace base

#endif  // BASE_PROCESS_INTERNAL_PROCESS_HOOKS_H_
