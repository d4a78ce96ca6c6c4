#include "base/process/process_exit_classification.h"

#include <signal.h>
#include <sys/wait.h>

#include "base/process/memory_exhaustion.h"

namespace base {
namespace {

constexpr int32_t kSignalExitBase = 128;
// The status a process ends with on purpose when it is terminated.
constexpr int32_t kTerminatedStatus = 1;
constexpr int32_t kOutOfMemoryStatus = kOutOfMemoryExceptionCode & 0xFF;

ExitClassification ClassifyStatus(int32_t status) {
  if (status == 0) return kExitNormal;
  if (status == kTerminatedStatus) return kExitKilled;
  if (status == kOutOfMemoryStatus) return kExitOutOfMemory;
  return kExitCrashed;
}

ExitClassification ClassifySignal(int signal_number) {
  switch (signal_number) {
    case SIGKILL:
    case SIGTERM:
    case SIGINT:
    case SIGHUP:
      return kExitKilled;
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGABRT:
    case SIGTRAP:
    case SIGSYS:
    case SIGQUIT:
      return kExitCrashed;
    default:
      return kExitAbnormal;
  }
}

}  // namespace

ExitClassification ClassifyProcessExit(win::HANDLE process, int32_t* exit_code) {
  siginfo_t info = {};
  if (process <= 0 || waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(process), &info,
                             WEXITED | WNOHANG | WNOWAIT) != 0) {
    if (exit_code != nullptr) *exit_code = 0;
    return kExitAbnormal;
  }
  if (info.si_pid == 0) {
    if (exit_code != nullptr) *exit_code = kStillRunningExitCode;
    return kExitStillRunning;
  }
  if (info.si_code == CLD_EXITED) {
    if (exit_code != nullptr) *exit_code = info.si_status;
    return ClassifyStatus(info.si_status);
  }
  if (exit_code != nullptr) *exit_code = kSignalExitBase + info.si_status;
  return ClassifySignal(info.si_status);
}

}  // namespace base
