// ProcessWorkScheduler: the process's task scheduler as the rest of the library reaches it: post a
// task with traits, or ask for a runner that runs tasks with given traits (in parallel, or one at
// a time in posting order). The thread pool (base/tasks/thread_pool.h) is the one implementation.
//
//   if (base::ProcessWorkScheduler* scheduler = base::GetProcessWorkScheduler()) {
//     base::RefPtr<base::TaskRunner> runner = scheduler->CreateSequencedRunner(traits);
//   }
//
// One instance per process, kept in a process-wide owner word: installing a new one deletes the
// previous one. It is installed once at start-up, before other threads use it, and read without a
// lock. Every operation of an instance may be called from any thread.

#ifndef BASE_TASKS_PROCESS_WORK_SCHEDULER_H_
#define BASE_TASKS_PROCESS_WORK_SCHEDULER_H_

#include <memory>

#include "base/callback/bound_callback.h"
#include "base/callback/code_location.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_traits.h"
#include "base/time/time_values.h"

namespace base {

class ProcessWorkScheduler {
 public:
  virtual ~ProcessWorkScheduler() = default;
  // Runs the task once on one of the scheduler's threads after `delay`.
  virtual void PostDelayedTaskWithTraits(const CodeLocation& location, const TaskTraits& traits,
                                         BoundCallback task, Duration delay) = 0;
  // A runner whose tasks run with `traits`, in no particular order.
  virtual RefPtr<TaskRunner> CreateParallelRunner(const TaskTraits& traits) = 0;
  // A runner whose tasks run with `traits`, one at a time, in posting order.
  virtual RefPtr<TaskRunner> CreateSequencedRunner(const TaskTraits& traits) = 0;

  // The names the worker pool uses for the two runner kinds.
  RefPtr<TaskRunner> RunnerForOptions(const WorkSchedulerOptions& options) {
    return CreateParallelRunner(options);
  }
  RefPtr<TaskRunner> SequencedRunnerForOptions(const WorkSchedulerOptions& options) {
    return CreateSequencedRunner(options);
  }
};

// The process's scheduler, or null.
ProcessWorkScheduler* GetProcessWorkScheduler();
// Installs `scheduler` (null removes it), deleting the previous one.
void SetProcessWorkScheduler(std::unique_ptr<ProcessWorkScheduler> scheduler);

}  // namespace base

#endif  // BASE_TASKS_PROCESS_WORK_SCHEDULER_H_
