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
//
// A pump may also wait for descriptors of the thread's own work (a socket that the thread reads
// itself): WatchReadable, where the kind supports it, tells the watcher on the pump's thread,
// between tasks and in nested runs too, whenever the descriptor is readable (which includes its
// end and an error). The kinds that do not support it refuse.
//
//   if (!base::GetCurrentTaskLoop()->pump()->WatchReadable(socket, &reader)) ...read elsewhere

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

// Told that a watched descriptor is readable; level triggered: told again while it stays so.
class ReadableWatcher {
 public:
  virtual void OnReadable(int descriptor) = 0;

 protected:
  virtual ~ReadableWatcher() = default;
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
  // Watches `descriptor` for reading until UnwatchReadable (a new watcher replaces the old one);
  // the watcher is not owned and must be unwatched before it goes. False when this kind of pump
  // does not wait for descriptors or has no room for another.
  virtual bool WatchReadable(int descriptor, ReadableWatcher* watcher) { return false; }
  // Nothing happens for a descriptor that is not watched. A descriptor unwatched while watchers
  // are told is not reported later in that round.
  virtual void UnwatchReadable(int descriptor) {}
};

}  // namespace base

#endif  // BASE_TASKS_MESSAGE_PUMP_H_
