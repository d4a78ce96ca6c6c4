// SystemPowerSource: the power source of the process's power-state monitor that asks the system
// (win/power_status.h) whether the machine runs on battery.
//
//   base::PowerStateBroadcaster monitor(std::make_unique<base::SystemPowerSource>());
//
// The state starts as the system reports it when the source is made, so the first event reports
// only a real change. Any thread.

#ifndef BASE_TASKS_SYSTEM_POWER_SOURCE_H_
#define BASE_TASKS_SYSTEM_POWER_SOURCE_H_

#include "base/tasks/power_state_broadcaster.h"

namespace base {

class SystemPowerSource final : public PowerSource {
 public:
  SystemPowerSource();
  // On battery when the system says the mains line is off; an unknown line counts as mains.
  bool ReadOnBatteryPower() override;
};

}  // namespace base

#endif  // BASE_TASKS_SYSTEM_POWER_SOURCE_H_
