// LoopTimer: runs a user task on a task runner after a delay, once or repeatedly.
//
//   base::LoopTimer timer(/*retain_user_task=*/false, /*repeating=*/false);
//   timer.Start(KILN_FROM_HERE, base::Duration::FromMilliseconds(200),
//               base::BindRepeating(&Search::Run, this));
//   timer.Reset();     // pushes the run time back by the delay again
//   timer.Stop();      // the user task will not run
//
// A timer never blocks and never removes anything from a runner's queues: each start posts one
// delayed task (the scheduled task) and the timer remembers which scheduled task is its current
// one. Stopping leaves the scheduled task queued, inert (the loop may drop it from its delayed
// tasks without running it, which is all that running it would do); a restart that moves the run
// time later keeps the queued task, which re-posts itself for the rest of the time when it fires
// early; a restart that moves it earlier abandons the queued task and posts a new one. The user
// task may destroy the timer.
//
// A timer belongs to the thread that starts it; its scheduled tasks run on its runner (the thread's
// current runner unless SetTaskRunner gave another), normally the same thread.

#ifndef BASE_TASKS_LOOP_TIMER_H_
#define BASE_TASKS_LOOP_TIMER_H_

#include <stdint.h>

#include "base/callback/bound_callback.h"
#include "base/callback/code_location.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"

namespace base {

// A source of monotonic time that tests can drive.
class TickClock {
 public:
  virtual ~TickClock() = default;
  virtual MonotonicTime NowTicks() const = 0;
};

class ScheduledTimerCell;

class LoopTimer {
 public:
  // A timer without a task yet. `tick_clock` (may be null: the monotonic clock) must outlive it.
  LoopTimer(bool retain_user_task, bool repeating, const TickClock* tick_clock = nullptr);
  // A timer that keeps its task after stopping; not started.
  LoopTimer(const CodeLocation& posted_from, Duration delay, BoundCallback user_task,
            bool repeating, const TickClock* tick_clock = nullptr);
  LoopTimer(const LoopTimer&) = delete;
  LoopTimer& operator=(const LoopTimer&) = delete;
  // Abandons the scheduled task (it does nothing when it fires) and stops.
  virtual ~LoopTimer();

  virtual bool IsRunning() const { return running_; }
  virtual Duration CurrentDelay() const { return delay_; }
  // Runs the scheduled tasks on `runner` from now on (null: the thread's current runner).
  virtual void SetTaskRunner(RefPtr<TaskRunner> runner);
  // Stores the location, delay and task (releasing the previous task), then Reset.
  virtual void Start(const CodeLocation& posted_from, Duration delay, BoundCallback user_task);
  // The user task will not run; without retain-user-task it is released.
  virtual void Stop();
  // (Re)starts the countdown of the current delay from now.
  virtual void Reset();

  const BoundCallback& user_task() const { return user_task_; }

 private:
  friend class ScheduledTimerCell;

  MonotonicTime Now() const;
  void PostNewScheduledTask(Duration delay);
  void AbandonScheduledTask();
  // What a firing scheduled task does.
  void RunScheduledTask();

  ScheduledTimerCell* scheduled_task_ = nullptr;
  RefPtr<TaskRunner> task_runner_;
  CodeLocation posted_from_;
  Duration delay_;
  BoundCallback user_task_;
  MonotonicTime scheduled_run_time_;
  MonotonicTime desired_run_time_;
  uint32_t origin_thread_ = 0;
  const bool repeating_;
  const bool retain_user_task_;
  const TickClock* const tick_clock_;
  bool running_ = false;
};

}  // namespace base

#endif  // BASE_TASKS_LOOP_TIMER_H_
