// Delivery of the system's power events to the process's power-state monitor
// (base/tasks/power_state_broadcaster.h).
//
//   base::ProcessPowerEvent(base::kPowerEventSuspend);   // from the thread that learns of it
//
// A power-state event asks the monitor's source whether the machine runs on battery and notifies
// the observers only when that changed; suspend and resume are notified once each, a resume only
// after a suspend. Without a monitor, and for other kinds, nothing happens. Events come from one
// thread (the source's); observers are called on their own sequences.

#ifndef BASE_TASKS_POWER_EVENTS_H_
#define BASE_TASKS_POWER_EVENTS_H_

#include <stdint.h>

namespace base {

enum PowerEventKind : int32_t {
  kPowerEventStateChanged = 0,
  kPowerEventSuspend = 1,
  kPowerEventResume = 2,
};

void ProcessPowerEvent(int32_t kind);

}  // namespace base

#endif  // BASE_TASKS_POWER_EVENTS_H_
