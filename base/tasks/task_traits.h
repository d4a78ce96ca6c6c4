// TaskTraits: what the thread pool needs to know of a task: whether it may block on input/output or
// on synchronisation primitives, how urgent it is and what happens to it at shutdown.
//
//   base::PostPoolTaskWithTraits(KILN_FROM_HERE,
//                                base::TaskTraits().MayBlock().WithPriority(base::kUserBlocking),
//                                std::move(task));
//
// Default traits: no blocking, shutdown behaviour skip-on-shutdown, and the priority of the pool
// task the calling thread runs (user-visible on any other thread). Traits are plain values, copied
// freely; the setters return the traits so they chain.

#ifndef BASE_TASKS_TASK_TRAITS_H_
#define BASE_TASKS_TASK_TRAITS_H_

#include <stdint.h>

#include "base/tasks/task_worker_state.h"
#include "base/threads/thread_slot.h"

namespace base {

// How urgent a pool task is.
enum TaskPriority : int32_t {
  kBackgroundPriority = 0,
  kUserVisiblePriority = 1,
  kUserBlockingPriority = 2,
};

// What happens to a pool task at shutdown: the worker pool's table (task_worker_state.h).
using ShutdownBehavior = WorkerStopPolicy;

struct TaskTraits {
  // Default traits (see above).
  TaskTraits();
  TaskTraits(bool may_block, bool with_sync_primitives, int32_t priority, ShutdownBehavior shutdown)
      : may_block(may_block),
        with_sync_primitives(with_sync_primitives),
        priority(priority),
        shutdown_behavior(shutdown) {}

  TaskTraits& MayBlock() {
    may_block = true;
    return *this;
  }
  TaskTraits& WithBaseSyncPrimitives() {
    with_sync_primitives = true;
    return *this;
  }
  TaskTraits& WithPriority(int32_t value) {
    priority = value;
    return *this;
  }
  TaskTraits& WithShutdownBehavior(ShutdownBehavior value) {
    shutdown_behavior = value;
    return *this;
  }

  bool may_block = false;
  bool with_sync_primitives = false;
  int32_t priority = kUserVisiblePriority;
  ShutdownBehavior shutdown_behavior = ShutdownBehavior::kSkipOnShutdown;
};

// The options the worker pool hands the process's scheduler are traits.
using WorkSchedulerOptions = TaskTraits;

// The slot holding, on a thread that runs a pool task, the address of that task's priority.
ThreadSlot* GetCurrentTaskPrioritySlot();
// The priority of the pool task the calling thread runs, or `otherwise`.
int32_t CurrentTaskPriorityOr(int32_t otherwise);

}  // namespace base

#endif  // BASE_TASKS_TASK_TRAITS_H_
