#include "win/last_error.h"

#include <cerrno>

namespace win {
namespace {
thread_local DWORD g_last_error = kErrorSuccess;
}  // namespace

DWORD GetLastError() { return g_last_error; }

void SetLastError(DWORD error) { g_last_error = error; }

DWORD ErrorFromErrno(int error_number) {
  switch (error_number) {
    case EBADF:
      return kErrorInvalidHandle;
    case ENOMEM:
    case EAGAIN:
      return kErrorNotEnoughMemory;
    default:
      return kErrorInvalidParameter;
  }
}

}  // namespace win
