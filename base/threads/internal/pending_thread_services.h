// Stand-ins for the thread services that OsThread calls and that are being written elsewhere:
// the thread name registry, its image-section test and the per-thread task statistics. Each
// forwards to the real service once it lands; until then they only keep what tests of this
// folder need to see.

#ifndef BASE_THREADS_INTERNAL_PENDING_THREAD_SERVICES_H_
#define BASE_THREADS_INTERNAL_PENDING_THREAD_SERVICES_H_

#include <stdint.h>

#include <string>

#include "win/handles.h"

namespace base::internal {

void RegisterThreadInNameRegistry(win::HANDLE handle, uint32_t thread_id);
void SetNameInNameRegistry(uint32_t thread_id, const std::string& name);
void RemoveThreadFromNameRegistry(win::HANDLE handle, uint32_t thread_id);
// The registry's view of a thread's name (empty when it has none).
std::string NameInNameRegistry(uint32_t thread_id);
bool ImageHasSectionPair();

// Creates the calling thread's task-statistics record under `name`.
void InitializeThreadTaskStats(const std::string& name);
// Whether the calling thread has a task-statistics record.
bool HasThreadTaskStats();

}  // namespace base::internal

#endif  // BASE_THREADS_INTERNAL_PENDING_THREAD_SERVICES_H_
