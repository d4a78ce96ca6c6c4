#include "base/tasks/task_time_observer.h"

#include "base/tasks/observer_roster.h"
#include "base/time/time_values.h"

namespace base {

namespace internal {
constinit thread_local int32_t t_task_run_depth = 0;
constinit thread_local bool t_has_task_time_observers = false;
}  // namespace internal

namespace {

// Made on the thread's first addition and deleted when the last observer leaves between tasks
// (every walk runs inside a task, so none can be under way then).
constinit thread_local ObserverRoster<TaskTimeObserver>* t_observers = nullptr;

double NowInSeconds() { return static_cast<double>(MonotonicTime::Now().ToMicroseconds()) / 1e6; }

void UpdatePresence() { internal::t_has_task_time_observers = !t_observers->IsEmpty(); }

}  // namespace

void AddTaskTimeObserver(TaskTimeObserver* observer) {
  if (t_observers == nullptr) t_observers = new ObserverRoster<TaskTimeObserver>();
  t_observers->AddObserver(observer);
  UpdatePresence();
}

void RemoveTaskTimeObserver(TaskTimeObserver* observer) {
  if (t_observers == nullptr) return;
  t_observers->RemoveObserver(observer);
  UpdatePresence();
  if (!internal::t_has_task_time_observers && internal::t_task_run_depth == 0) {
    delete t_observers;
    t_observers = nullptr;
  }
}

bool HasTaskTimeObserver(const TaskTimeObserver* observer) {
  return t_observers != nullptr && t_observers->HasObserver(observer);
}

void TaskTimeScope::Begin() {
  timed_ = true;
  start_ = NowInSeconds();
  t_observers->Notify(&TaskTimeObserver::WillProcessTask, start_);
}

void TaskTimeScope::End() {
  // The observers may all have gone while the task ran.
  if (!internal::t_has_task_time_observers) return;
  double end = NowInSeconds();
  t_observers->Notify(&TaskTimeObserver::DidProcessTask, start_, end);
}

}  // namespace base
