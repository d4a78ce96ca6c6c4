// Where process control reports to the activity recorder and asks the system description.

#ifndef BASE_PROCESS_INTERNAL_PROCESS_HOOKS_H_
#define BASE_PROCESS_INTERNAL_PROCESS_HOOKS_H_

#include <stdint.h>

#include "base/activity/activity_recorder.h"

namespace base {

class Process;

namespace internal {

// A process-wait activity of the calling thread for the length of its scope.
class ScopedProcessWait {
 public:
  ScopedProcessWait(const void* origin, const Process* process);
  ~ScopedProcessWait();
  ScopedProcessWait(const ScopedProcessWait&) = delete;
  ScopedProcessWait& operator=(const ScopedProcessWait&) = delete;

 private:
  ActivityScope activity_;
};

// Tells the process's activity recorder, when there is one, that a process ended.
void RecordProcessExit(int32_t process_id, int exit_code);

// Whether the system's version class has the background mode of the current process.
bool BackgroundModeAvailable();

}  // namespace internal
}  // namespace base

#endif  // BASE_PROCESS_INTERNAL_PROCESS_HOOKS_H_
