// Stand-in for the per-thread task statistics that OsThread::SetName starts, while they are being
// written elsewhere: it only remembers that the calling thread asked for a record.

#ifndef BASE_THREADS_INTERNAL_PENDING_THREAD_SERVICES_H_
#define BASE_THREADS_INTERNAL_PENDING_THREAD_SERVICES_H_

#include <string>

namespace base::internal {

// Creates the calling thread's task-statistics record under `name`.
void InitializeThreadTaskStats(const std::string& name);
// Whether the calling thread has a task-statistics record.
bool HasThreadTaskStats();

}  // namespace base::internal

#endif  // BASE_THREADS_INTERNAL_PENDING_THREAD_SERVICES_H_
