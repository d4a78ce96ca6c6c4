// The owner of one operating-system process: the current one, or another reached through an
// owned process handle.
//
//   base::Process child = base::Process::Open(pid);
//   int exit_code = 0;
//   if (!child.AwaitExitWithin(base::Duration::FromMilliseconds(500), &exit_code)) {
//     child.Terminate(1, /*wait=*/true);
//   }
//
// On Linux a process handle is a pidfd: it names the process for as long as it is held, even
// after the process ended. The current process needs no handle; its operations use the
// pseudo-handle kCurrentProcessHandle, which a Process never stores (constructing one from it is a
// caller error and traps). Exit codes are read for children of this process only (the system
// keeps them for the parent alone); a child killed by a signal reads as 128 + the signal number,
// so Terminate's exit code cannot show: termination is SIGKILL. An exited child is reaped when a
// Process holding it closes (a duplicate can no longer read its code then). Every failure shows
// only in the result. A Process belongs to one thread at a time.

#ifndef BASE_PROCESS_PROCESS_H_
#define BASE_PROCESS_PROCESS_H_

#include <stdint.h>

#include "base/os/owned_os_handle.h"
#include "base/time/time_values.h"

namespace base {

// Stands for the calling process in the operations that take a process handle.
inline constexpr intptr_t kCurrentProcessHandle = -1;

class Process {
 public:
  // No process.
  Process() = default;
  // Takes ownership of a pidfd (tracked by the handle tracker). Traps on kCurrentProcessHandle.
  explicit Process(intptr_t handle);
  Process(Process&& other);
  Process& operator=(Process&& other);
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  // The calling process.
  static Process ForSelf();
  // The process with that id; invalid when it does not exist or cannot be reached.
  static Process Open(int32_t process_id);

  // A handle is held, or this is the current process.
  bool IsValid() const;
  // kCurrentProcessHandle for the current process, else the stored handle.
  intptr_t SystemHandle() const;
  // The current process again, or a Process owning a duplicate handle (invalid on failure).
  Process Duplicate() const;
  // The process id; 0 when it cannot be read.
  int32_t Id() const;
  // Gives up the handle (untracked, closed) and the current-process role.
  void Close();

  // Kills the process; with `wait`, waits up to 60 seconds for it to end (the outcome of the wait
  // is not reported). True when the kill was accepted. For the current process this ends it at
  // once with `exit_code`.
  bool Terminate(int exit_code, bool wait) const;
  // Waits without limit.
  bool AwaitExit(int* exit_code) const;
  // True when the process ended within the timeout and its exit code was read; stores the code
  // when `exit_code` is not null. A negative timeout polls once; the maximum duration, and any
  // timeout of 0xFFFFFFFF ms or more, waits without limit.
  bool AwaitExitWithin(Duration timeout, int* exit_code) const;

  // The scheduling priority is below normal.
  bool IsLowPriority() const;
  // Lowers (true) or restores (false) the scheduling priority; for the current process on systems
  // of the modern classes also its I/O priority (the background mode). Gives whether the system
  // accepted the change.
  bool SetLowPriority(bool value);

 private:
  bool is_current_ = false;
  OwnedOsHandle handle_;
};

// Ends the current process at once with the exit code; exit callbacks do not run.
[[noreturn]] void TerminateCurrentProcess(int exit_code);

// 0 for negative values, 0xFFFFFFFF for values above it, else the value.
uint32_t ClampToUnsigned32(int64_t value);

}  // namespace base

#endif  // BASE_PROCESS_PROCESS_H_
