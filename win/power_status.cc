#include "win/power_status.h"

#include <atomic>

namespace win {

namespace {

// Battery flags: high charge, or no system battery when on mains only.
constexpr uint8_t kBatteryHigh = 1;
constexpr uint8_t kNoSystemBattery = 128;

std::atomic<bool> g_on_battery{false};

}  // namespace

BOOL GetSystemPowerStatus(SystemPowerStatus* status) {
  if (status == nullptr) return 0;
  const bool on_battery = g_on_battery.load(std::memory_order_relaxed);
  status->ac_line_status = on_battery ? kAcLineOffline : kAcLineOnline;
  status->battery_flag = on_battery ? kBatteryHigh : kNoSystemBattery;
  status->battery_life_percent = on_battery ? 100 : 255;
  return 1;
}

void SetDesktopOnBattery(bool on_battery) {
  g_on_battery.store(on_battery, std::memory_order_relaxed);
}

}  // namespace win
