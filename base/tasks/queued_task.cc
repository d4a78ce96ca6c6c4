#include "base/tasks/queued_task.h"

#include <utility>

#include "base/tasks/task_loop.h"

namespace base {

namespace {

// The task the calling thread's loop is running, if any.
const QueuedTask* RunningTask() {
  const TaskLoop* loop = GetCurrentTaskLoop();
  return loop != nullptr ? loop->current_task() : nullptr;
}

}  // namespace

QueuedTask::QueuedTask(const CodeLocation& posted_from, BoundCallback task,
                       MonotonicTime delayed_run_time, bool nestable)
    : QueuedTask(posted_from, std::move(task), delayed_run_time, nestable, RunningTask()) {}

}  // namespace base
