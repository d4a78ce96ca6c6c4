#include "base/tasks/queued_task.h"

#include <utility>

#include "base/tasks/task_loop.h"

namespace base {

QueuedTask::QueuedTask(const CodeLocation& posted_from, BoundCallback task,
                       MonotonicTime delayed_run_time, bool nestable)
    : QueuedTask(posted_from, std::move(task), delayed_run_time, nestable, GetCurrentTaskLoop()) {}

QueuedTask::QueuedTask(const CodeLocation& posted_from, BoundCallback task,
                       MonotonicTime delayed_run_time, bool nestable, const TaskLoop* posting_loop)
    : TaskBirthInfo(posted_from, delayed_run_time),
      task(std::move(task)),
      posted_from(posted_from),
      backtrace{},
      nestable(nestable) {
  const QueuedTask* running = posting_loop != nullptr ? posting_loop->current_task() : nullptr;
  if (running == nullptr) return;
  backtrace[0] = running->posted_from.program_counter();
  for (size_t i = 1; i < backtrace.size(); ++i) backtrace[i] = running->backtrace[i - 1];
}

}  // namespace base
