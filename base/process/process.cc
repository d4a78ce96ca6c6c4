#include "base/process/process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "base/process/internal/process_hooks.h"
#include "win/kernel/pidfd.h"

namespace base {

namespace {

// How long Terminate waits when asked to.
constexpr int kTerminateWaitMilliseconds = 60000;
// The system's wait-forever value.
constexpr uint32_t kInfiniteWaitMilliseconds = 0xFFFFFFFF;
// Exit codes of children killed by a signal.
constexpr int kSignalExitBase = 128;

// Scheduling levels standing for the priority classes.
constexpr int kNormalNice = 0;
constexpr int kIdleNice = 19;
// I/O priorities of the background mode (ioprio_set: class in the top bits).
constexpr int kIoPriorityClassShift = 13;
constexpr int kIoPriorityClassBestEffort = 2;
constexpr int kIoPriorityClassIdle = 3;
constexpr int kIoPriorityWhoProcess = 1;
constexpr int kBestEffortDefaultLevel = 4;

// Reads the exit code of an ended child without reaping it.
bool ReadExitCode(int descriptor, int* exit_code) {
  siginfo_t info = {};
  if (waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(descriptor), &info,
             WEXITED | WNOHANG | WNOWAIT) != 0) {
    return false;
  }
  if (info.si_pid == 0) return false;  // still running
  *exit_code = info.si_code == CLD_EXITED ? info.si_status : kSignalExitBase + info.si_status;
  return true;
}

// Waits until the pidfd reports the end of its process or the time runs out.
bool WaitForEnd(int descriptor, uint32_t milliseconds) {
  struct pollfd wait = {descriptor, POLLIN, 0};
  for (;;) {
    int timeout = milliseconds == kInfiniteWaitMilliseconds
                      ? -1
                      : static_cast<int>(milliseconds > INT32_MAX ? INT32_MAX : milliseconds);
    int result = poll(&wait, 1, timeout);
    if (result > 0) return (wait.revents & (POLLIN | POLLHUP)) != 0;
    if (result == 0) return false;
    if (errno != EINTR) return false;
  }
}

int IoPriority(int priority_class, int level) {
  return priority_class << kIoPriorityClassShift | level;
}

}  // namespace

Process::Process(intptr_t handle) {
  KILN_CHECK(handle != kCurrentProcessHandle,
             "a Process of the current process is made with Process::ForSelf");
  handle_.Set(handle);
}

Process::Process(Process&& other) : is_current_(other.is_current_) {
  handle_.Set(other.handle_.Release());
  other.Close();
}

Process& Process::operator=(Process&& other) {
  if (this == &other) return *this;
  Close();
  is_current_ = other.is_current_;
  handle_.Set(other.handle_.Release());
  other.Close();
  return *this;
}

Process::~Process() { Close(); }

Process Process::ForSelf() {
  Process self;
  self.is_current_ = true;
  return self;
}

Process Process::Open(int32_t process_id) {
  int descriptor = process_id > 0 ? internal::PidfdOpen(process_id) : -1;
  if (descriptor < 0) return Process();
  // Never among the standard streams: 0 must not name a process we own.
  if (descriptor < 3) {
    int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    close(descriptor);
    if (moved < 0) return Process();
    descriptor = moved;
  }
  return Process(static_cast<intptr_t>(descriptor));
}

bool Process::IsValid() const {
  intptr_t handle = handle_.Get();
  return is_current_ || (handle != 0 && handle != -1);
}

intptr_t Process::SystemHandle() const {
  return is_current_ ? kCurrentProcessHandle : handle_.Get();
}

Process Process::Duplicate() const {
  if (is_current_) return ForSelf();
  if (!IsValid()) return Process();
  int duplicate = fcntl(static_cast<int>(handle_.Get()), F_DUPFD_CLOEXEC, 3);
  if (duplicate < 0) return Process();
  return Process(static_cast<intptr_t>(duplicate));
}

int32_t Process::Id() const {
  if (is_current_) return static_cast<int32_t>(getpid());
  if (!IsValid()) return 0;
  return internal::ProcessIdOfPidfd(static_cast<int>(handle_.Get()));
}

void Process::Close() {
  is_current_ = false;
  intptr_t handle = handle_.Get();
  if (handle == 0 || handle == -1) return;
  // An ended child of ours is reaped now, as the system releases a process with its last handle.
  siginfo_t info = {};
  waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(handle), &info, WEXITED | WNOHANG);
  handle_.Close();
}

bool Process::Terminate(int exit_code, bool wait) const {
  if (is_current_) TerminateCurrentProcess(exit_code);
  if (!IsValid()) return false;
  const int descriptor = static_cast<int>(handle_.Get());
  if (syscall(SYS_pidfd_send_signal, descriptor, SIGKILL, nullptr, 0) != 0) return false;
  if (wait) WaitForEnd(descriptor, kTerminateWaitMilliseconds);
  internal::RecordProcessExit(Id(), exit_code);
  return true;
}

bool Process::AwaitExit(int* exit_code) const {
  return AwaitExitWithin(Duration::FromMicroseconds(int64_t{kInfiniteWaitMilliseconds} * 1000),
                         exit_code);
}

bool Process::AwaitExitWithin(Duration timeout, int* exit_code) const {
  internal::ScopedProcessWait activity(GetCallerAddress(), this);
  const uint32_t milliseconds = ClampToUnsigned32(timeout.ToMilliseconds());
  if (is_current_ || !IsValid()) return false;
  const int descriptor = static_cast<int>(handle_.Get());
  if (!WaitForEnd(descriptor, milliseconds)) return false;
  int code = 0;
  if (!ReadExitCode(descriptor, &code)) return false;
  if (exit_code != nullptr) *exit_code = code;
  internal::RecordProcessExit(Id(), code);
  return true;
}

bool Process::IsLowPriority() const {
  if (!IsValid()) return false;
  const id_t process_id = static_cast<id_t>(Id());
  if (process_id == 0) return false;
  errno = 0;
  int nice = getpriority(PRIO_PROCESS, process_id);
  if (nice == -1 && errno != 0) return false;
  return nice > kNormalNice;
}

bool Process::SetLowPriority(bool value) {
  if (!IsValid()) return false;
  const id_t process_id = static_cast<id_t>(Id());
  if (process_id == 0) return false;
  if (is_current_ && internal::BackgroundModeAvailable()) {
    // The background mode: scheduling and I/O together.
    int io_priority = value ? IoPriority(kIoPriorityClassIdle, 0)
                            : IoPriority(kIoPriorityClassBestEffort, kBestEffortDefaultLevel);
    if (syscall(SYS_ioprio_set, kIoPriorityWhoProcess, 0, io_priority) != 0) return false;
  }
  return setpriority(PRIO_PROCESS, process_id, value ? kIdleNice : kNormalNice) == 0;
}

void TerminateCurrentProcess(int exit_code) { _exit(exit_code); }

uint32_t ClampToUnsigned32(int64_t value) {
  if (value < 0) return 0;
  if (value > int64_t{0xFFFFFFFF}) return 0xFFFFFFFF;
  return static_cast<uint32_t>(value);
}

}  // namespace base
