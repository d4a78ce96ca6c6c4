/*
 * Forwards process waits and exits to the activity hooks, and reports nothing when none are
 * installed.
 */
#include "base/process/internal/process_hooks.h"

#include "base/os/os_description.h"
#include "base/process/process.h"

namespace base::internal {

// The hooks are fetched once and kept, so the end goes to the same hooks that received the begin.
ScopedProcessWait::ScopedProcessWait(const void* origin, const Process* process)
    : hooks_(GetProcessActivityHooks()) {
  if (hooks_) hooks_->begin_process_wait(&record_, origin, process->Id());
}

ScopedProcessWait::~ScopedProcessWait() {
  if (hooks_) hooks_->end(&record_);
}

void RecordProcessExit(int32_t process_id, int exit_code) {
  if (const ProcessActivityHooks* hooks = GetProcessActivityHooks()) {
    hooks->record_exit(process_id, exit_code);
  }
}

bool BackgroundModeAvailable() { return GetOsVersionClass() > kOsClassServer2003; }

}  // namespace base::internal
