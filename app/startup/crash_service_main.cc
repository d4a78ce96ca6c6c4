#include "app/startup/crash_service_main.h"

#include <stdio.h>

namespace app {

int RunCrashService(const char* /*command_line_text*/) {
  fputs("kiln: the crash-report service mode is not built yet\n", stderr);
  return kModeNotBuiltExitCode;
}

}  // namespace app
