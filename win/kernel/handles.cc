#include "win/kernel/handles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "win/kernel/internal/kernel_objects.h"

namespace win {

BOOL CloseHandle(HANDLE handle) {
  if (handle < 0) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  // Forget the object first: once the descriptor is closed its number may be handed out again.
  std::shared_ptr<internal::KernelObject> object = internal::ForgetObject(handle);
  if (close(handle) != 0 && errno == EBADF) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  return 1;
}

BOOL DuplicateHandle(HANDLE source_process, HANDLE source, HANDLE target_process, HANDLE* target,
                     DWORD desired_access, BOOL inherit, DWORD options) {
  if (source_process != kCurrentProcessPseudoHandle ||
      target_process != kCurrentProcessPseudoHandle || target == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::shared_ptr<internal::KernelObject> object;
  int from = source;
  if (source == kCurrentThreadPseudoHandle) {
    std::shared_ptr<internal::ThreadObject> self = internal::CurrentThreadObject();
    if (!self) {
      SetLastError(kErrorInvalidHandle);
      return 0;
    }
    from = self->done_fd();
    object = std::move(self);
  } else {
    object = internal::FindObject(source);
  }
  const int copy = fcntl(from, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) {
    SetLastError(ErrorFromErrno(errno));
    return 0;
  }
  if (object) internal::RegisterObject(copy, std::move(object));
  *target = copy;
  if ((options & kDuplicateCloseSource) && source != kCurrentThreadPseudoHandle) {
    CloseHandle(source);
  }
  return 1;
}

}  // namespace win
