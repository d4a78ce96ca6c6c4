/*
 * Reads the tracer id from the kernel's status text, and breaks by raising a signal.
 */
#include "win/diagnostics/debugger.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace win {

bool IsDebuggerPresent() {
  FILE* status = fopen("/proc/self/status", "re");
  if (status == nullptr) return false;
  char line[256];
  bool attached = false;
  while (fgets(line, sizeof(line), status) != nullptr) {
    if (strncmp(line, "TracerPid:", 10) == 0) {
      // atoi skips the tab after the label: "TracerPid:\t0" gives 0, so false.
      attached = atoi(line + 10) != 0;
      break;
    }
  }
  fclose(status);
  return attached;
}

void DebugBreak() { raise(SIGTRAP); }

}  // namespace win
