/*
 * Runs the delegate's immediate, then due delayed, then idle work, and blocks only after a round
 * in which all three had nothing to do.
 */
#include "base/tasks/default_message_pump.h"

namespace base {

void DefaultMessagePump::Run(PumpDelegate* delegate) {
  for (;;) {
    bool more = delegate->RunImmediateWork();
    if (!keep_running_) break;
    more |= delegate->RunDueDelayedWork(&delayed_work_time_);
    if (!keep_running_) break;
    if (more) continue;
    more = delegate->RunIdleWork();
    if (!keep_running_) break;
    if (more) continue;
    if (delayed_work_time_.IsNull()) {
      event_.WaitForever();
    } else {
      event_.WaitUntil(delayed_work_time_);
    }
  }
  // Restored so that an enclosing Run, which checks the flag after the nested call returns, keeps
  // looping.
  keep_running_ = true;
}

void DefaultMessagePump::Quit() { keep_running_ = false; }

void DefaultMessagePump::ScheduleWork() { event_.Raise(); }

void DefaultMessagePump::ScheduleDelayedWork(const MonotonicTime& delayed_work_time) {
  delayed_work_time_ = delayed_work_time;
}

}  // namespace base
