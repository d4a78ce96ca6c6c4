#include "win/kernel/process_mitigation.h"

#include <cstring>

namespace win {

BOOL GetProcessMitigationPolicy(HANDLE process, int policy, void* buffer, std::size_t length) {
  if (process != kCurrentProcessPseudoHandle || policy < 0 || policy > 15 || buffer == nullptr ||
      length != 4) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::memset(buffer, 0, length);
  return 1;
}

}  // namespace win
