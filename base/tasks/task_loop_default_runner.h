// TaskLoopDefaultRunner: the TaskRunner of a TaskLoop, handing every task to the loop's
// IncomingTaskQueue.
//
//   base::RefPtr<base::TaskRunner> runner = loop.task_runner();
//   runner->PostTask(KILN_FROM_HERE, std::move(task));    // from any thread
//
// It is made with the loop and bound to the loop's thread when the loop binds; IsCurrentSequence
// compares the calling thread's id with the bound one (0 until bound). Posts after the loop is
// gone are refused. Any thread may use it.

#ifndef BASE_TASKS_TASK_LOOP_DEFAULT_RUNNER_H_
#define BASE_TASKS_TASK_LOOP_DEFAULT_RUNNER_H_

#include <stdint.h>

#include "base/memory/ref_counted_object.h"
#include "base/sync/lock_word.h"
#include "base/tasks/incoming_task_queue.h"
#include "base/tasks/task_runner.h"

namespace base {

class TaskLoopDefaultRunner final : public TaskRunner {
 public:
  explicit TaskLoopDefaultRunner(RefPtr<IncomingTaskQueue> incoming_queue);

  bool PostTaskAfter(const CodeLocation& location, BoundCallback task, Duration delay) override;
  bool PostOuterRunTaskAfter(const CodeLocation& location, BoundCallback task,
                             Duration delay) override;
  bool IsCurrentSequence() const override;

  // Records the calling thread as the one that runs the tasks.
  void BindToCurrentThread();

 private:
  ~TaskLoopDefaultRunner() override = default;

  RefPtr<IncomingTaskQueue> incoming_queue_;
  uint32_t thread_id_ = 0;
  mutable LockWord lock_;
};

}  // namespace base

#endif  // BASE_TASKS_TASK_LOOP_DEFAULT_RUNNER_H_
