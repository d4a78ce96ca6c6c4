// IdleTaskQueue: idle tasks for a thread's TaskLoop: tasks that run only when the loop's outermost
// run has nothing else to do, each given a deadline (in seconds on the idle clock) by which it
// should return.
//
//   runtime_base::IdleTaskQueue queue(base::GetCurrentTaskLoop());   // installs itself
//   runtime_base::PostIdleTask(KILN_FROM_HERE, base::BindOnce([](double deadline) {
//     while (runtime_base::IdleClockNowSeconds() < deadline && HasMoreWork()) DoSomeWork();
//   }));
//
// A queue is the idle-work handler of one loop: made, used and destroyed on the loop's thread,
// which it becomes the current queue of. The loop asks it from the outermost run's idle work
// (after the tasks deferred for that run); it runs one task per call, first posted first, with a
// deadline of the end of an idle period (kIdlePeriodSeconds from the start of the task). Tasks
// still queued when the queue goes are deleted without running. Nothing here is thread-safe.

#ifndef RUNTIME_BASE_THREADS_IDLE_TASKS_H_
#define RUNTIME_BASE_THREADS_IDLE_TASKS_H_

#include <stddef.h>

#include <deque>

#include "base/callback/callback.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_loop.h"

namespace runtime_base {

// An idle task: run once with its deadline in seconds on the idle clock.
using IdleTask = base::Callback<void(double deadline_seconds)>;

// The idle clock: the monotonic clock in seconds (the script engine platform's time base).
double IdleClockNowSeconds();

class IdleTaskQueue final : public base::TaskLoop::IdleWorkHandler {
 public:
  // The length of one idle period.
  static constexpr double kIdlePeriodSeconds = 0.05;

  // Installs the queue as `loop`'s idle-work handler; `loop` is the calling thread's loop and may
  // have no other handler.
  explicit IdleTaskQueue(base::TaskLoop* loop);
  // Uninstalls the queue and deletes the tasks that never ran.
  ~IdleTaskQueue() override;
  IdleTaskQueue(const IdleTaskQueue&) = delete;
  IdleTaskQueue& operator=(const IdleTaskQueue&) = delete;

  void PostIdleTask(const base::CodeLocation& from, IdleTask task);
  size_t pending_count() const { return tasks_.size(); }

  // base::TaskLoop::IdleWorkHandler: runs the oldest task; false when there was none.
  bool RunIdleWork() override;

 private:
  struct Entry {
    base::CodeLocation from;
    IdleTask task;
  };

  base::TaskLoop* loop_;
  IdleTaskQueue* previous_current_;
  std::deque<Entry> tasks_;
};

// The calling thread's idle-task queue, or null when its loop has none.
IdleTaskQueue* CurrentIdleTaskQueue();

// True when the calling thread can run idle tasks.
inline bool CanRunIdleTasks() { return CurrentIdleTaskQueue() != nullptr; }

// Posts to the calling thread's queue; a thread without one is a fatal trap (ask CanRunIdleTasks).
void PostIdleTask(const base::CodeLocation& from, IdleTask task);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_THREADS_IDLE_TASKS_H_
