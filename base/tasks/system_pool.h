// Running tasks on the operating system's thread pool instead of a thread of our own: a plain
// post, a post with a reply back to the poster's thread, and two process-wide TaskRunners that
// forward every task to the pool (one for short tasks, one for tasks that may run long).
//
//   base::PostToOsThreadPool(KILN_FROM_HERE, base::BindOnce(&Compress, blob), false);
//   base::GetPoolTaskRunner(true)->PostTask(KILN_FROM_HERE, std::move(long_job));
//   base::PostToPoolWithReply(KILN_FROM_HERE, std::move(work), std::move(reply), false);
//
// The pool runs each task once on one of its threads, in no particular order and with no sequence
// guarantee; delays are ignored. Every function may be called from any thread.

#ifndef BASE_TASKS_SYSTEM_POOL_H_
#define BASE_TASKS_SYSTEM_POOL_H_

#include "base/callback/bound_callback.h"
#include "base/callback/code_location.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/post_task_with_reply.h"
#include "base/tasks/task_runner.h"
#include "base/threads/thread_slot.h"

namespace base {

// Queues the task as one work item of the operating system's pool, flagged long-running when
// asked. False when queueing failed; the task is then released. An empty task is a fatal trap.
bool PostToOsThreadPool(const CodeLocation& location, BoundCallback task, bool long_running);
inline bool QueueOnSystemPool(const CodeLocation& location, BoundCallback task, bool long_running) {
  return PostToOsThreadPool(location, std::move(task), long_running);
}

// The slot whose cell is non-null while the calling thread runs a work item of the operating
// system's pool.
ThreadSlot* GetOsPoolWorkItemSlot();

// A TaskRunner over the operating system's pool.
class PoolTaskRunner final : public TaskRunner {
 public:
  explicit PoolTaskRunner(bool long_running) : long_running_(long_running) {}

  // The delay is ignored.
  bool PostTaskAfter(const CodeLocation& location, BoundCallback task, Duration delay) override;
  // True on a thread of a pool (the worker marker is set there).
  bool IsCurrentSequence() const override;
  bool PostOuterRunTaskAfter(const CodeLocation& location, BoundCallback task,
                             Duration delay) override {
    return PostTaskAfter(location, std::move(task), delay);
  }

 private:
  ~PoolTaskRunner() override = default;

  const bool long_running_;
};

// Posts through QueueOnSystemPool with a fixed long-running flag; made on the stack for one call.
class PoolTaskPoster final : public TaskPoster {
 public:
  explicit PoolTaskPoster(bool long_running) : long_running_(long_running) {}
  bool PostTask(const CodeLocation& location, BoundCallback task) override {
    return QueueOnSystemPool(location, std::move(task), long_running_);
  }

 private:
  const bool long_running_;
};

// One of the two process-wide runners (created on first use, never released).
RefPtr<TaskRunner> GetPoolTaskRunner(bool long_running);

// Runs `task` on the pool, then `reply` on the calling thread's runner (PostTaskThenReplyVia).
bool PostToPoolWithReply(const CodeLocation& location, BoundCallback task, BoundCallback reply,
                         bool long_running);

}  // namespace base

#endif  // BASE_TASKS_SYSTEM_POOL_H_
