// The power-state module: the process's power monitor's notifications as script events. Loaded
// by name, `process._linkedBinding('power_state')`, once the application is ready:
//
//   const { powerEvents, PowerEvents } = process._linkedBinding('power_state');
//   PowerEvents.prototype._emitNativeEvent = function (name, event) { ... };
//   // events: batteryPower, mainsPower, suspending, resumed (no payload)
//
// The monitor reports changes only: a second notice of the same supply, a second suspend without
// a resume, and a resume without a suspend are not reported. Loading the module before the
// application is ready throws an error of kind B and leaves `powerEvents` null.
//
// The module's object observes the process-wide PowerStateBroadcaster (base/tasks/), which the
// module's registration makes at start-up when the process has none, over the system's power
// status. Notifications arrive on the script thread, where the object was registered. The object
// dies with its wrapper or at the host's shutdown, and stops observing first.

#ifndef APP_API_MODULES_POWER_STATE_MODULE_H_
#define APP_API_MODULES_POWER_STATE_MODULE_H_

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "app/api/binding/registered_script_object.h"
#include "base/tasks/power_state_broadcaster.h"

namespace app {

inline constexpr char kPowerStateModuleName[] = "power_state";
inline constexpr char kPowerStateNotReadyMessage[] =
    "The power-state module cannot be used before the application is ready";

class PowerStateObject final : public RegisteredScriptObject<PowerStateObject>,
                               public base::PowerStateObserver {
 public:
  static const ScriptClassTag kScriptClass;

  // Observes `monitor`, which outlives the object.
  explicit PowerStateObject(base::PowerStateBroadcaster* monitor);
  ~PowerStateObject() override;

  void OnPowerStateChange(bool on_battery) override;
  void OnSuspend() override;
  void OnResume() override;

 private:
  base::PowerStateBroadcaster* const monitor_;
};

// Registers the module and makes the process's power monitor when there is none; once, at
// start-up, on the main thread.
void RegisterPowerStateModule();

void InstallPowerStateModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                             v8::Local<v8::Context> context);

}  // namespace app

#endif  // APP_API_MODULES_POWER_STATE_MODULE_H_
