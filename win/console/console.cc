/*
 * Answers attach requests by probing whether the controlling terminal can be opened, and refuses
 * every allocation.
 */
#include "win/console/console.h"

#include <fcntl.h>
#include <unistd.h>

namespace win {

bool AttachConsole(uint32_t process_id, uint32_t* error) {
  if (process_id != kAttachParentProcess) {
    *error = kErrorInvalidParameter;
    return false;
  }
  // Serves as a probe only: the descriptor is closed at once, and `error` is left untouched on
  // success.
  int terminal = open(kConsoleOutputDevice, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) {
    *error = kErrorInvalidHandle;
    return false;
  }
  close(terminal);
  return true;
}

bool AllocConsole(uint32_t* error) {
  *error = kErrorGenFailure;
  return false;
}

}  // namespace win
