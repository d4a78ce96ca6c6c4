#include "runtime_base/process/application_main.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace runtime_base {

void InitializeStartupRecord(StartupRecord* record) {
  memset(record, 0, sizeof(*record));
  // The record's first word carries the size of the record, its second the process id that
  // filled it.
  uint32_t size = sizeof(*record);
  uint32_t process_id = static_cast<uint32_t>(getpid());
  memcpy(record->bytes, &size, sizeof(size));
  memcpy(record->bytes + 4, &process_id, sizeof(process_id));
}

int ApplicationMain(const ApplicationMainParams& /*params*/) {
  fputs(
      "kiln: the application mode is not built yet; set KILN_RUN_AS_SCRIPT=1 to run a script in "
      "the script-runtime mode\n",
      stderr);
  return kApplicationModeNotBuiltExitCode;
}

}  // namespace runtime_base
