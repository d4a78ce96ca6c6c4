// The two process-wide delegates the application host hands the base layer before the main loop
// runs (runtime_base/process/host_delegates.h), and the routine it runs when the command line asks
// for an inspection port.
//
//   runtime_base::RegisterHostDelegate(app::BaseLayerDelegate::Get());
//   runtime_base::RegisterHostDelegate(app::GetFrontEndPagesFactory());   // the secondary one
//   if (line.HasNamedSwitch(app::kInspectionPortSwitch)) app::RunSwitchRoutine(line);
//   app::RequestedInspectionPort();   // the port asked for, or 0
//
// The routine starts the remote inspection server (app/services/inspection/) on the loopback, on
// the port the switch asks for, and keeps that port.
//
// The base-layer delegate is made on first use and never destroyed; the secondary delegate is the
// factory of the inspection front end's pages (app/services/inspection/front_end_pages.h).
// Main thread only.

#ifndef APP_SERVICES_BASE_LAYER_DELEGATES_H_
#define APP_SERVICES_BASE_LAYER_DELEGATES_H_

#include <stdint.h>

#include "app/services/inspection/front_end_pages.h"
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

// The secondary delegate: the front end's pages factory.
using SecondaryBaseLayerDelegate = FrontEndPagesFactory;

// Keeps the port kInspectionPortSwitch names (1 to 65534) and starts the inspection server on it;
// a value that is no such port is logged and keeps 0, and the system picks the server's port.
void RunSwitchRoutine(const base::CommandLine& line);
// The port RunSwitchRoutine kept last, or 0.
uint16_t RequestedInspectionPort();
void ResetRequestedInspectionPortForTesting();

}  // namespace app

#endif  // APP_SERVICES_BASE_LAYER_DELEGATES_H_
