// The calling thread's current task runner.
//
//   base::TaskRunnerHandle handle;                  // on a thread that runs a loop (the loop
//   handle.Install(runner);                         // does this when it binds)
//   ...anywhere on that thread:
//   if (base::HasCurrentTaskRunner()) base::GetCurrentTaskRunner()->PostTask(...);
//   ...
//   handle.Remove();                                // on the same thread
//
// A TaskRunnerHandle names the runner of the thread's own loop; an OrderedRunnerHandle names a
// runner that runs tasks in sequence without owning the thread (a sequence of the worker pool).
// Each kind lives in its own process-wide ThreadSlot; a handle must be removed on the thread that
// installed it, and affects only that thread.

#ifndef BASE_TASKS_TASK_RUNNER_HANDLE_H_
#define BASE_TASKS_TASK_RUNNER_HANDLE_H_

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "base/threads/thread_slot.h"

namespace base {

class TaskRunnerHandle {
 public:
  TaskRunnerHandle() = default;
  TaskRunnerHandle(const TaskRunnerHandle&) = delete;
  TaskRunnerHandle& operator=(const TaskRunnerHandle&) = delete;
  // A handle still current on this thread removes itself, so the thread never names a freed
  // handle (and its runner) afterwards.
  ~TaskRunnerHandle();

  // Holds `runner` and makes this handle the calling thread's current one.
  void Install(RefPtr<TaskRunner> runner);
  // Clears the calling thread's cell and drops the runner.
  void Remove();

  TaskRunner* runner() const { return runner_.get(); }

 private:
  RefPtr<TaskRunner> runner_;
};

class OrderedRunnerHandle {
 public:
  OrderedRunnerHandle() = default;
  OrderedRunnerHandle(const OrderedRunnerHandle&) = delete;
  OrderedRunnerHandle& operator=(const OrderedRunnerHandle&) = delete;
  ~OrderedRunnerHandle();

  void Install(RefPtr<TaskRunner> runner);
  void Remove();

  TaskRunner* runner() const { return runner_.get(); }

 private:
  RefPtr<TaskRunner> runner_;
};

// The process-wide slots of the two kinds of handle (allocated on first use, never freed).
ThreadSlot* GetTaskRunnerHandleSlot();
ThreadSlot* GetOrderedRunnerHandleSlot();

// True when the calling thread has a TaskRunnerHandle.
bool HasCurrentTaskRunner();
// A new reference to the runner of the calling thread's TaskRunnerHandle; the thread must have
// one (a fatal trap otherwise; test HasCurrentTaskRunner first).
RefPtr<TaskRunner> GetCurrentTaskRunner();

// True when the calling thread has an OrderedRunnerHandle or a TaskRunnerHandle, or runs a
// sequence of the worker pool.
bool HasCurrentOrderedRunner();
// The runner of the thread's TaskRunnerHandle, else of its OrderedRunnerHandle, else the worker
// pool's runner for the sequence the thread runs; null when there is none of these (callers test
// HasCurrentOrderedRunner first).
RefPtr<TaskRunner> GetCurrentOrderedRunner();

// How the worker pool answers for its threads: whether the calling thread runs a sequence (one
// whose id is not 0), and a new runner for that sequence. Installed by the pool.
struct WorkerSequenceHooks {
  bool (*is_running_sequence)();
  RefPtr<TaskRunner> (*make_sequence_runner)();
};
void InstallWorkerSequenceHooks(const WorkerSequenceHooks* hooks);

}  // namespace base

#endif  // BASE_TASKS_TASK_RUNNER_HANDLE_H_
