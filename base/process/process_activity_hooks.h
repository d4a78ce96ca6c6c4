// The seam through which process waits, launches and exits are reported to the activity recorder.
//
//   static const base::ProcessActivityHooks kHooks = {&BeginWait, &EndWait, &RecordExit};
//   base::InstallProcessActivityHooks(&kHooks);   // done by the recorder when it is created
//
// A wait for another process to end is bracketed like a lock acquisition
// (base/sync/lock_activity_hooks.h): begin before the thread blocks, end once the wait returned,
// with the record on the waiting function's stack. An exit code read from a process is handed on
// with the process id, and so is the command line of every process this one starts. Until the
// activity recorder installs its hooks nothing is recorded and the only cost is one global read.
// The hooks run on the calling thread and must not wait themselves; installing may happen at any
// time from any thread, and each wait reads the hooks once.

#ifndef BASE_PROCESS_PROCESS_ACTIVITY_HOOKS_H_
#define BASE_PROCESS_PROCESS_ACTIVITY_HOOKS_H_

#include <stdint.h>

#include <string_view>

#include "base/sync/lock_activity_hooks.h"

namespace base {

struct ProcessActivityHooks {
  // A wait for the process `process_id` to end; `program_counter` names the waiting code.
  void (*begin_process_wait)(LockActivityRecord* record, const void* program_counter,
                             int64_t process_id);
  void (*end)(LockActivityRecord* record);
  // The process `process_id` was seen to end with `exit_code`.
  void (*record_exit)(int32_t process_id, int exit_code);
  // This process started `process_id` with `command_line`.
  void (*record_launch)(int64_t process_id, std::u16string_view command_line);
  // This process started `program` with `arguments` through the shell.
  void (*record_shell_launch)(int64_t process_id, std::u16string_view program,
                              std::u16string_view arguments);
};

// Installs the hooks (which must live for the rest of the process); null removes them.
void InstallProcessActivityHooks(const ProcessActivityHooks* hooks);

// The installed hooks, or null.
const ProcessActivityHooks* GetProcessActivityHooks();

}  // namespace base

#endif  // BASE_PROCESS_PROCESS_ACTIVITY_HOOKS_H_
