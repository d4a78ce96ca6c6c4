#include "base/tasks/queued_task.h"

#include <utility>

#include "base/tasks/task_loop.h"

namespace base {

QueuedTask::QueuedTask(const CodeLocation& posted_from, BoundCallback task,
                       MonotonicTime delayed_run_time, bool nestable)
    : TaskBirthInfo(posted_from, delayed_run_time),
      task(std::move(task)),
      posted_from(posted_from),
      backtrace{},
      nestable(nestable) {
  const TaskLoop* loop = GetCurrentTaskLoop();
  const QueuedTask* running = loop != nullptr ? loop->current_task() : nullptr;
  if (running == nullptr) return;
  backtrace[0] = running->posted_from.program_counter();
  for (size_t i = 1; i < backtrace.size(); ++i) backtrace[i] = running->backtrace[i - 1];
}

}  // namespace base
