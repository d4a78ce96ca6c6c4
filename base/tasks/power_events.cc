/*
 * Turns a power event's number into at most one notification, dropping repeats by the state kept
 * in the monitor's source.
 */
#include "base/tasks/power_events.h"

#include "base/tasks/power_state_broadcaster.h"

namespace base {

void ProcessPowerEvent(int32_t kind) {
  PowerStateBroadcaster* monitor = PowerStateBroadcaster::Get();
  if (monitor == nullptr) return;
  PowerSource* source = monitor->source();
  switch (kind) {
    case kPowerEventStateChanged: {
      const bool on_battery = source->ReadOnBatteryPower();
      // The stored value starts as mains, so a first reading of mains counts as no change and
      // notifies nobody.
      if (source->StoreOnBattery(on_battery)) monitor->NotifyPowerStateChange(on_battery);
      return;
    }
    case kPowerEventSuspend:
      if (source->suspended()) return;
      source->set_suspended(true);
      monitor->NotifySuspend();
      return;
    case kPowerEventResume:
      if (!source->suspended()) return;
      source->set_suspended(false);
      monitor->NotifyResume();
      return;
    default:
      return;
  }
}

}  // namespace base
