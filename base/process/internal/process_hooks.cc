#include "base/process/internal/process_hooks.h"

namespace base::internal {

ScopedProcessWait::ScopedProcessWait(const void* origin, const Process* process) {}

ScopedProcessWait::~ScopedProcessWait() = default;

void RecordProcessExit(int32_t process_id, int exit_code) {}

bool BackgroundModeAvailable() { return true; }

}  // namespace base::internal
