// ClassifyProcessExit: how a child process ended, in the classes the rest of the program reports.
//
//   int32_t exit_code = 0;
//   switch (base::ClassifyProcessExit(child.process_handle(), &exit_code)) { ... }
//
// On Linux the process handle is a pidfd of a child of this process; its end is read without
// reaping it. The classes map the system's outcomes:
//   - still running: kExitStillRunning, exit code 258;
//   - exited with status 0: kExitNormal; status 1 (the code used when a process is ended on
//     purpose): kExitKilled; the status of this program's out-of-memory termination (the low 8
//     bits of kOutOfMemoryExceptionCode): kExitOutOfMemory; any other status: kExitCrashed;
//   - ended by SIGKILL, SIGTERM, SIGINT or SIGHUP: kExitKilled; by SIGSEGV, SIGBUS, SIGILL,
//     SIGFPE, SIGABRT, SIGTRAP, SIGSYS or SIGQUIT: kExitCrashed; by any other signal:
//     kExitAbnormal. The exit code is then 128 + the signal number. (A kill by the system's
//     out-of-memory killer is a SIGKILL and cannot be told from another kill.)
//   - the end cannot be read (not a child of ours, not a process handle): kExitAbnormal, exit
//     code 0. Nothing is known then, so the answer is never "normal".
// Any thread may call it.

#ifndef BASE_PROCESS_PROCESS_EXIT_CLASSIFICATION_H_
#define BASE_PROCESS_PROCESS_EXIT_CLASSIFICATION_H_

#include <stdint.h>

#include "win/kernel/handles.h"

namespace base {

enum ExitClassification : int32_t {
  kExitNormal = 0,
  kExitAbnormal = 1,
  kExitKilled = 2,
  kExitCrashed = 3,
  kExitStillRunning = 4,
  kExitOutOfMemory = 6,
};

// The exit code stored while a process still runs.
inline constexpr int32_t kStillRunningExitCode = 258;

// Classifies the end of the process behind `process`; stores its exit code in `exit_code` when
// that is not null.
ExitClassification ClassifyProcessExit(win::HANDLE process, int32_t* exit_code);

}  // namespace base

#endif  // BASE_PROCESS_PROCESS_EXIT_CLASSIFICATION_H_
