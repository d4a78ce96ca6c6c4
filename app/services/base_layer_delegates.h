// The two process-wide delegates the application host hands the base layer before the main loop
// runs (runtime_base/process/host_delegates.h), and the routine it runs when the command line asks
// for an inspection port.
//
//   runtime_base::RegisterHostDelegate(app::BaseLayerDelegate::Get());
//   runtime_base::RegisterHostDelegate(app::SecondaryBaseLayerDelegate::Get());
//   if (line.HasNamedSwitch(app::kInspectionPortSwitch)) app::RunSwitchRoutine(line);
//   app::RequestedInspectionPort();   // the port asked for, or 0
//
// Stand-ins doing the least real thing: each delegate is made on first use, never destroyed, and
// answers nothing yet; the routine reads and keeps the port the switch asks for. The application
// framework's delegates complete them: the secondary delegate becomes the factory of the
// inspection front end's pages, and the routine starts the remote inspection server on the port.
// Main thread only.

#ifndef APP_SERVICES_BASE_LAYER_DELEGATES_H_
#define APP_SERVICES_BASE_LAYER_DELEGATES_H_

#include <stdint.h>

#include "base/process/command_line.h"
#include "runtime_base/process/host_delegates.h"

namespace app {

// The switch whose presence runs RunSwitchRoutine; its value is a port number.
inline constexpr char kInspectionPortSwitch[] = "inspection-port";

class BaseLayerDelegate final : public runtime_base::HostDelegate {
 public:
  // The process's delegate, made on first call.
  static BaseLayerDelegate* Get();
};

class SecondaryBaseLayerDelegate final : public runtime_base::HostDelegate {
 public:
  // The process's delegate, made on first call.
  static SecondaryBaseLayerDelegate* Get();
};

// Keeps the port kInspectionPortSwitch names (1 to 65535, decimal digits only). A value that is
// no such port is refused with a logged warning and keeps nothing.
void RunSwitchRoutine(const base::CommandLine& line);
// The port RunSwitchRoutine kept last, or 0.
uint16_t RequestedInspectionPort();
void ResetRequestedInspectionPortForTesting();

}  // namespace app

#endif  // APP_SERVICES_BASE_LAYER_DELEGATES_H_
