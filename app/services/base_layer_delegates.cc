#include "app/services/base_layer_delegates.h"

#include <charconv>
#include <string>

#include "base/process/logging.h"

namespace app {

namespace {

uint16_t g_inspection_port = 0;

}  // namespace

BaseLayerDelegate* BaseLayerDelegate::Get() {
  static BaseLayerDelegate* delegate = new BaseLayerDelegate();
  return delegate;
}

SecondaryBaseLayerDelegate* SecondaryBaseLayerDelegate::Get() {
  static SecondaryBaseLayerDelegate* delegate = new SecondaryBaseLayerDelegate();
  return delegate;
}

void RunSwitchRoutine(const base::CommandLine& line) {
  const std::string text = line.SwitchValueNarrow(kInspectionPortSwitch);
  unsigned port = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, port);
  if (text.empty() || error != std::errc() || stop != end || port == 0 || port > 65535) {
    KILN_LOG(base::kLogWarning) << "--" << kInspectionPortSwitch
                                << " needs a port from 1 to 65535, not \"" << text << "\"";
    return;
  }
  g_inspection_port = static_cast<uint16_t>(port);
}

uint16_t RequestedInspectionPort() { return g_inspection_port; }

void ResetRequestedInspectionPortForTesting() { g_inspection_port = 0; }

}  // namespace app
