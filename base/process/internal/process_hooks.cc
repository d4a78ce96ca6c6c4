#include "base/process/internal/process_hooks.h"

#include "base/os/os_description.h"
#include "base/process/process.h"

namespace base::internal {

ScopedProcessWait::ScopedProcessWait(const void* origin, const Process* process) {
  ActivityScope::BeginProcessWait(&activity_, origin, process->Id());
}

ScopedProcessWait::~ScopedProcessWait() { LockActivity::End(&activity_); }

void RecordProcessExit(int32_t process_id, int exit_code) {
  if (ActivityRecorder* recorder = ActivityRecorder::Get()) {
    recorder->RecordProcessExit(process_id, exit_code);
  }
}

bool BackgroundModeAvailable() { return GetOsVersionClass() > kOsClassServer2003; }

}  // namespace base::internal
