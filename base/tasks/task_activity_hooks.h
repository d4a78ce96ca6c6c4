// The seam through which task runs are reported to the activity recorder as the running thread's
// current activity.
//
//   {
//     base::TaskActivityScope activity(KILN_FROM_HERE.program_counter(), queued_task);
//     queued_task.task.RunOnce();
//   }   // the activity ends here
//
// Until the recorder installs its hooks nothing is recorded and each run costs one global read.
// The record is the one lock activities use (base/sync/lock_activity_hooks.h): begin fills
// it on the stack, end reads it back on the same thread. Like the lock hooks, these must take no
// lock of the task system and must not post tasks.

#ifndef BASE_TASKS_TASK_ACTIVITY_HOOKS_H_
#define BASE_TASKS_TASK_ACTIVITY_HOOKS_H_

#include <atomic>

#include "base/sync/lock_activity_hooks.h"

namespace base {

class QueuedTask;

struct TaskActivityHooks {
  void (*begin_task)(LockActivityRecord* record, const void* program_counter,
                     const QueuedTask& task);
  void (*end)(LockActivityRecord* record);
};

// Installs the hooks (which must live for the rest of the process); null removes them.
void InstallTaskActivityHooks(const TaskActivityHooks* hooks);
// Optimization: read inline, so that a site costs one load while nothing is installed.
namespace internal {
extern constinit std::atomic<const TaskActivityHooks*> g_task_activity_hooks;
}  // namespace internal
inline const TaskActivityHooks* GetTaskActivityHooks() {
  return internal::g_task_activity_hooks.load(std::memory_order_acquire);
}

// Reports one task run for the lifetime of the scope; reads the hooks once.
class TaskActivityScope {
 public:
  TaskActivityScope(const void* program_counter, const QueuedTask& task)
      : hooks_(GetTaskActivityHooks()) {
    if (hooks_ != nullptr) hooks_->begin_task(&record_, program_counter, task);
  }
  TaskActivityScope(const TaskActivityScope&) = delete;
  TaskActivityScope& operator=(const TaskActivityScope&) = delete;
  ~TaskActivityScope() {
    if (hooks_ != nullptr) hooks_->end(&record_);
  }

 private:
  const TaskActivityHooks* hooks_;
  LockActivityRecord record_;
};

}  // namespace base

#endif  // BASE_TASKS_TASK_ACTIVITY_HOOKS_H_
