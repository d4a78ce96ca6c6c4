#include "app/api/process/fatal_script_error.h"

#include <stdio.h>

#include "base/check/deliberate_fault.h"
#include "base/process/logging.h"

namespace app {

KILN_FAULTS_ON_PURPOSE void HandleFatalScriptError(const char* location, const char* message) {
  // Standard error always has it, whatever the log's switches; a log file gets it as well.
  fprintf(stderr, "Fatal script engine error in %s: %s\n", location ? location : "",
          message ? message : "");
  fflush(stderr);
  if (base::IsLoggingToFile()) {
    KILN_LOG(base::kLogError) << "Fatal script engine error in " << (location ? location : "")
                              << ": " << (message ? message : "");
  }
  volatile int* volatile address = nullptr;
  *address = 0;
  __builtin_trap();
}

}  // namespace app
