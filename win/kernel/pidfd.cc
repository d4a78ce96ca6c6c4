#include "win/kernel/pidfd.h"

#include <stdio.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace base::internal {

int PidfdOpen(int32_t process_id) {
  return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(process_id), 0));
}

int32_t ProcessIdOfPidfd(int descriptor) {
  char path[64];
  snprintf(path, sizeof(path), "/proc/self/fdinfo/%d", descriptor);
  FILE* info = fopen(path, "re");
  if (info == nullptr) return 0;
  char line[256];
  int32_t process_id = 0;
  while (fgets(line, sizeof(line), info) != nullptr) {
    int value = 0;
    if (sscanf(line, "Pid: %d", &value) == 1) {
      // -1 once the process has been reaped.
      process_id = value > 0 ? value : 0;
      break;
    }
  }
  fclose(info);
  return process_id;
}

}  // namespace base::internal
