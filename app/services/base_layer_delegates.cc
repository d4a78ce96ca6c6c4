#include "app/services/base_layer_delegates.h"

#include <memory>
#include <string>

#include "app/services/application_delegates.h"
#include "app/services/inspection/remote_debugging_port.h"
#include "base/process/logging.h"

namespace app {

namespace {

uint16_t g_inspection_port = 0;

}  // namespace

BaseLayerDelegate* BaseLayerDelegate::Get() {
  static BaseLayerDelegate* delegate = new BaseLayerDelegate();
  return delegate;
}

void RunSwitchRoutine(const base::CommandLine& line) {
  std::unique_ptr<InspectionSocketFactory> factory = CreateInspectionSocketFactory(line);
  if (factory->port() == 0) {
    KILN_LOG(base::kLogWarning) << "--" << kInspectionPortSwitch
                                << " names no port from 1 to 65534: the system picks one";
  }
  g_inspection_port = static_cast<uint16_t>(factory->port());
  (void)StartRemoteInspectionServer(line, BuildProductToken(), BuildApplicationUserAgent());
}

uint16_t RequestedInspectionPort() { return g_inspection_port; }

void ResetRequestedInspectionPortForTesting() { g_inspection_port = 0; }

}  // namespace app
