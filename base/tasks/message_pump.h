// MessagePump: the waiting part of a thread's TaskLoop. It runs the loop's work through a
// PumpDelegate (the loop) and sleeps when there is none, waking when a task is posted or delayed
// work falls due.
//
//   class MyLoop : public base::PumpDelegate { ... };
//   std::unique_ptr<base::MessagePump> pump = std::make_unique<base::DefaultMessagePump>();
//   pump->Run(&loop);          // returns after pump->Quit(), called from a task
//
// Three kinds exist: DefaultMessagePump (waits on an event), UiMessagePump (waits on the thread's
// window-message queue and dispatches window messages) and IoMessagePump (waits on an I/O
// completion port and delivers completed I/O). Runs nest: a task may run the pump again, and Quit
// ends the innermost run. ScheduleWork may be called from any thread; everything else belongs to
// the pump's own thread.

#ifndef BASE_TASKS_MESSAGE_PUMP_H_
#define BASE_TASKS_MESSAGE_PUMP_H_

#include <stdint.h>

#include "base/time/time_values.h"

namespace base {

// The work a pump drives; each operation answers whether more work is plausible.
class PumpDelegate {
 public:
  virtual ~PumpDelegate() = default;
  // Runs at most one immediate task.
  virtual bool RunImmediateWork() = 0;
  // Runs at most one due delayed task; `next_delayed_work_time` receives the run time of the next
  // delayed task (the null time when none is left).
  virtual bool RunDueDelayedWork(MonotonicTime* next_delayed_work_time) = 0;
  // Runs deferred work that waited for the outermost run, and quits a run asked to stop when idle.
  virtual bool RunIdleWork() = 0;
};

class MessagePump {
 public:
  virtual ~MessagePump() = default;

  // Runs until Quit is called for this run.
  virtual void Run(PumpDelegate* delegate) = 0;
  // Ends the innermost run once the current step returns.
  virtual void Quit() = 0;
  // Makes the pump call RunImmediateWork soon. Any thread.
  virtual void ScheduleWork() = 0;
  // Makes the pump call RunDueDelayedWork at `delayed_work_time`. The pump's thread only.
  virtual void ScheduleDelayedWork(const MonotonicTime& delayed_work_time) = 0;
  // A configuration value from the code that starts the thread (timer slack); ignored by the
  // pumps here.
  virtual void SetTimerSlack(int32_t value) {}
};

}  // namespace base

#endif  // BASE_TASKS_MESSAGE_PUMP_H_
