// The power supply of the headless desktop: whether the machine runs on mains or on battery, as
// the system's power-status query reports it. The desktop starts on mains; a scenario's `power`
// input switches it.
//
//   win::SystemPowerStatus status;
//   win::GetSystemPowerStatus(&status);
//   const bool on_battery = status.ac_line_status == win::kAcLineOffline;
//   win::SetDesktopOnBattery(true);   // the desktop's side: unplugged
//
// Any thread; the state is atomic.

#ifndef WIN_POWER_STATUS_H_
#define WIN_POWER_STATUS_H_

#include <stdint.h>

#include "win/last_error.h"

namespace win {

inline constexpr uint8_t kAcLineOffline = 0;
inline constexpr uint8_t kAcLineOnline = 1;
inline constexpr uint8_t kAcLineUnknown = 255;

struct SystemPowerStatus {
  uint8_t ac_line_status = kAcLineUnknown;
  uint8_t battery_flag = 0;
  uint8_t battery_life_percent = 255;
};

// Fills `status`; false for a null pointer.
BOOL GetSystemPowerStatus(SystemPowerStatus* status);
// The desktop's side: whether the machine now runs on battery.
void SetDesktopOnBattery(bool on_battery);

}  // namespace win

#endif  // WIN_POWER_STATUS_H_
