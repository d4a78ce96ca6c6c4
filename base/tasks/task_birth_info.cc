#include "base/tasks/task_birth_info.h"

#include <climits>

#include "base/tasks/task_stats.h"

namespace base {

void TaskBirthInfo::RecordBirth(const CodeLocation& posted_from) {
  if (ThreadTaskStats* stats = GetThreadTaskStats()) birth = stats->RecordBirth(posted_from);
}

int32_t NowInMs() {
  const MonotonicTime now = MonotonicTime::Now();
  if (now.IsMax()) return INT32_MAX;
  return static_cast<int32_t>(static_cast<uint32_t>(now.ToMicroseconds() / 1000));
}

}  // namespace base
