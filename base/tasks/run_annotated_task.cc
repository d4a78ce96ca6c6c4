#include "base/tasks/run_annotated_task.h"

#include <climits>

#include "base/memory/keep_alive.h"
#include "base/tasks/queued_task.h"
#include "base/tasks/task_activity_hooks.h"
#include "base/tasks/task_generation.h"
#include "base/tasks/task_stats.h"
#include "base/tasks/task_time_observer.h"
#include "base/tasks/task_trace_hooks.h"

namespace base {

namespace {

// The statistics-clock reading that corresponds to a monotonic time (see NowInMs).
int32_t ToStatsMilliseconds(MonotonicTime time) {
  if (time.IsMax()) return INT32_MAX;
  return static_cast<int32_t>(static_cast<uint32_t>(time.ToMicroseconds() / 1000));
}

}  // namespace

__attribute__((noinline)) void RunAnnotatedTask(const void* flow_tag, const char* queue_name,
                                                QueuedTask* task) {
  AdvanceTaskGeneration();
  TaskActivityScope activity(task->posted_from.program_counter(), *task);
  TaskRunTimer timer;
  timer.Start();

  const int32_t queued_at =
      task->is_delayed() ? ToStatsMilliseconds(task->delayed_run_time) : task->time_posted;
  const int32_t queue_duration = timer.start() != 0 ? MsDifference(timer.start(), queued_at) : 0;

  TaskTraceScope trace;
  if (trace.hooks() != nullptr) {
    trace.Begin(trace.hooks()->begin_task_run, queue_name, *task,
                TaskFlowId(task->sequence_number, flow_tag), queue_duration);
  }

  // Where the task came from stays on this frame, where a crash dump finds it.
  const void* trail[5] = {task->posted_from.program_counter(), task->backtrace[0],
                          task->backtrace[1], task->backtrace[2], task->backtrace[3]};
  KeepAlive(trail);

  {
    // The thread's task-time observers see the run itself, without the bookkeeping around it.
    TaskTimeScope timing;
    task->task.RunOnce();
  }
  KeepAlive(trail);  // and stays there for the whole run

  timer.Stop();
  if (task->birth != nullptr && timer.stats() != nullptr &&
      GetTaskStatsStatus() > kTaskStatsInactive) {
    timer.stats()->RecordDeath(task->birth, queue_duration, timer);
  }
}

}  // namespace base
