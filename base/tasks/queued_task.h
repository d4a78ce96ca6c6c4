// QueuedTask: one unit of work queued for a TaskLoop, with where and when it was posted, when it
// is due and its place in posting order.
//
//   base::QueuedTask task(KILN_FROM_HERE, std::move(callback), base::MonotonicTime(),
//                         /*nestable=*/true);
//   std::push_heap(heap.begin(), heap.end(), base::QueuedTask::RunsAfter);   // earliest on top
//
// Made on the posting thread (which fills the birth information and the backtrace of the task it
// is running), then moved between the loop's queues by value and run once on the loop's thread.
// Copies share the callback (one more reference).

#ifndef BASE_TASKS_QUEUED_TASK_H_
#define BASE_TASKS_QUEUED_TASK_H_

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <utility>

#include "base/callback/bound_callback.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_birth_info.h"
#include "base/time/time_values.h"

namespace base {

class QueuedTask : public TaskBirthInfo {
 public:
  // A delay below this many whole milliseconds makes a high-resolution task.
  static constexpr int64_t kHighResolutionLimitMs = 32;

  // `delayed_run_time` is the null time for an immediate task. The backtrace is taken from the
  // task the posting thread's loop is running, if any.
  QueuedTask(const CodeLocation& posted_from, BoundCallback task, MonotonicTime delayed_run_time,
             bool nestable);
  // The same, with the task that the posting thread's loop is running (null when none) given by a
  // caller that knows it. Optimization: inline, since every post makes one.
  QueuedTask(const CodeLocation& posted_from, BoundCallback task, MonotonicTime delayed_run_time,
             bool nestable, const QueuedTask* posting_task)
      : TaskBirthInfo(posted_from, delayed_run_time),
        task(std::move(task)),
        posted_from(posted_from),
        backtrace{},
        nestable(nestable) {
    if (posting_task == nullptr) return;
    backtrace[0] = posting_task->posted_from.program_counter();
    for (size_t i = 1; i < backtrace.size(); ++i) backtrace[i] = posting_task->backtrace[i - 1];
  }
  QueuedTask(const QueuedTask&) = default;
  QueuedTask(QueuedTask&&) noexcept = default;
  QueuedTask& operator=(const QueuedTask&) = default;
  QueuedTask& operator=(QueuedTask&&) noexcept = default;
  ~QueuedTask() = default;

  bool is_delayed() const { return !delayed_run_time.IsNull(); }

  // The delayed order: true when `a` runs after `b`: a later run time, or the same run time and a
  // later sequence number, compared by their signed 32-bit difference so that the order survives
  // the wrap of the counter. As the comparison of a max-heap it keeps the earliest task on top.
  static bool RunsAfter(const QueuedTask& a, const QueuedTask& b) {
    return RunsAfter(a.delayed_run_time, a.sequence_number, b.delayed_run_time, b.sequence_number);
  }
  static bool RunsAfter(MonotonicTime a_time, int32_t a_sequence, MonotonicTime b_time,
                        int32_t b_sequence) {
    if (a_time != b_time) return a_time > b_time;
    return static_cast<int32_t>(static_cast<uint32_t>(a_sequence) -
                                static_cast<uint32_t>(b_sequence)) > 0;
  }

  BoundCallback task;
  CodeLocation posted_from;
  // The posting program counter of the task that was running when this one was posted, then the
  // first three entries of that task's own backtrace; zero when posted from outside a task.
  std::array<const void*, 4> backtrace;
  // Given by the incoming queue: one more for each task posted to that loop.
  int32_t sequence_number = 0;
  bool nestable;
  bool high_resolution = false;
};

}  // namespace base

#endif  // BASE_TASKS_QUEUED_TASK_H_
