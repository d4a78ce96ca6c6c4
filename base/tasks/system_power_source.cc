#include "base/tasks/system_power_source.h"

#include "win/power_status.h"

namespace base {

SystemPowerSource::SystemPowerSource() { (void)StoreOnBattery(ReadOnBatteryPower()); }

bool SystemPowerSource::ReadOnBatteryPower() {
  win::SystemPowerStatus status;
  if (!win::GetSystemPowerStatus(&status)) return false;
  return status.ac_line_status == win::kAcLineOffline;
}

}  // namespace base
