#include "app/api/main_process_client.h"

#include "app/api/application/application_host.h"
#include "app/host/application_switches.h"
#include "base/process/command_line.h"

namespace app {

namespace {

// The switches of this process that its page processes get too.
const char* const kCopiedSwitches[] = {
    kLoggingSwitch, kPlainPageSwitch, kRuntimePageSwitch, kLocaleSwitch, "v", "vmodule"};

}  // namespace

std::unique_ptr<runtime_base::MainProcessHost> MainProcessClient::CreateApplicationHost(
    const runtime_base::ApplicationMainParams& /*params*/) {
  return std::make_unique<ApplicationHost>(*base::CommandLine::OfThisProcess(),
                                           MakeMainScriptEnvironment());
}

void MainProcessClient::AppendChildSwitches(base::CommandLine* command_line, int32_t /*child_id*/) {
  command_line->CopySwitchesFrom(*base::CommandLine::OfThisProcess(), kCopiedSwitches,
                                 sizeof(kCopiedSwitches) / sizeof(kCopiedSwitches[0]));
}

}  // namespace app
