// TaskTimeObserver: what wants to know when each task of the calling thread starts and ends
// (seconds of the monotonic clock), and TaskTimeScope, which whatever runs a task on a thread
// wraps around the run so that the thread's observers are told.
//
//   class SlowTaskWatch : public base::TaskTimeObserver {
//     void WillProcessTask(double start) override {}
//     void DidProcessTask(double start, double end) override { if (end - start > 0.05) ... }
//   };
//   base::AddTaskTimeObserver(&watch);        // on the thread whose tasks it watches
//   ...
//   base::RemoveTaskTimeObserver(&watch);     // before the watch goes
//
//   { base::TaskTimeScope timing; task.RunOnce(); }   // in a runner, around one task
//
// Only the outermost task of a thread is told of: a task run inside another one (a nested run of
// the loop) counts as part of the outer task's time. The observers of a thread are kept in an
// ObserverRoster, so they may add and remove observers (themselves included) while they are told;
// an observer added while a task runs is told of the tasks that start after, and of the end of the
// running one only when another observer was there when it began. With no observer a scope costs
// a counter and a test. Everything here belongs to the calling thread; the list does not own its
// observers, which must remove themselves before they go.

#ifndef BASE_TASKS_TASK_TIME_OBSERVER_H_
#define BASE_TASKS_TASK_TIME_OBSERVER_H_

#include <stdint.h>

namespace base {

class TaskTimeObserver {
 public:
  // A task starts, at `start`.
  virtual void WillProcessTask(double start) = 0;
  // The task that started at `start` ended at `end` (end >= start).
  virtual void DidProcessTask(double start, double end) = 0;

 protected:
  virtual ~TaskTimeObserver() = default;
};

// Adds `observer` to the calling thread's list (once: adding it again changes nothing), or
// removes it (an absent one is ignored).
void AddTaskTimeObserver(TaskTimeObserver* observer);
void RemoveTaskTimeObserver(TaskTimeObserver* observer);
// Whether `observer` is in the calling thread's list.
bool HasTaskTimeObserver(const TaskTimeObserver* observer);

namespace internal {
// The depth of task runs on the calling thread, and whether its list holds an observer.
extern constinit thread_local int32_t t_task_run_depth;
extern constinit thread_local bool t_has_task_time_observers;
}  // namespace internal

class TaskTimeScope {
 public:
  TaskTimeScope() {
    if (++internal::t_task_run_depth == 1 && internal::t_has_task_time_observers) [[unlikely]]
      Begin();
  }
  TaskTimeScope(const TaskTimeScope&) = delete;
  TaskTimeScope& operator=(const TaskTimeScope&) = delete;
  ~TaskTimeScope() {
    if (timed_) [[unlikely]]
      End();
    --internal::t_task_run_depth;
  }

 private:
  void Begin();
  void End();

  bool timed_ = false;
  double start_ = 0;
};

}  // namespace base

#endif  // BASE_TASKS_TASK_TIME_OBSERVER_H_
