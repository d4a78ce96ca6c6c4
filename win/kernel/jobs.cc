/*
 * Maps job objects onto process groups: the job's descriptor finds a registered object, and that
 * object's mutex guards the group id, which stays 0 until a first process is assigned.
 */
#include "win/kernel/jobs.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "win/kernel/internal/kernel_objects.h"
#include "win/kernel/pidfd.h"

namespace win {

namespace {

std::shared_ptr<internal::JobObject> FindJob(HANDLE job) {
  std::shared_ptr<internal::KernelObject> object = internal::FindObject(job);
  if (!object || object->kind() != internal::KernelObject::Kind::kJob) return nullptr;
  return std::static_pointer_cast<internal::JobObject>(object);
}

}  // namespace

HANDLE CreateJobObjectW(const void* /*job_attributes*/, const char16_t* name) {
  if (name != nullptr) {
    SetLastError(kErrorInvalidParameter);
    return kNullHandle;
  }
  // The descriptor only names the object; it is never signalled.
  const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return kNullHandle;
  }
  internal::RegisterObject(fd, std::make_shared<internal::JobObject>());
  return fd;
}

BOOL AssignProcessToJobObject(HANDLE job, HANDLE process) {
  std::shared_ptr<internal::JobObject> object = FindJob(job);
  // An unknown job gives 0 here, so both kinds of bad handle fail in the check below.
  const int32_t process_id = object ? base::internal::ProcessIdOfPidfd(process) : 0;
  if (process_id <= 0) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  std::lock_guard<std::mutex> lock(object->mutex());
  // If process 500 is assigned first, it founds group 500, and 512 then joins 500. The lock stays
  // held until the id is stored, so two first assignments cannot each found a group.
  const pid_t group = object->group != 0 ? object->group : process_id;
  if (setpgid(process_id, group) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return 0;
  }
  // Stored only after setpgid succeeds, so a failed founder leaves the job empty.
  object->group = group;
  return 1;
}

int GetJobGroupId(HANDLE job) {
  std::shared_ptr<internal::JobObject> object = FindJob(job);
  if (!object) return 0;
  std::lock_guard<std::mutex> lock(object->mutex());
  return object->group;
}

}  // namespace win
