// The worker marker: a process-wide ThreadSlot whose cell is set on threads of the worker pool and
// of the operating system's thread pool while they run posted work.
//
//   base::GetWorkerMarkerSlot()->Set(worker);   // on a pool thread, by the pool
//   if (base::GetWorkerMarkerSlot()->Get() != nullptr) { /* a pool thread */ }
//
// Task statistics do not name such threads after the thread (InitializeThreadTaskStats does
// nothing there). The slot is allocated on first use from any thread and never freed; its cells
// are per thread.

#ifndef BASE_TASKS_WORKER_MARKER_SLOT_H_
#define BASE_TASKS_WORKER_MARKER_SLOT_H_

#include "base/threads/thread_slot.h"

namespace base {

ThreadSlot* GetWorkerMarkerSlot();

}  // namespace base

#endif  // BASE_TASKS_WORKER_MARKER_SLOT_H_
