/*
 * Moves process and thread handles into and out of one owner, together with their ids. Set and
 * DuplicateFrom fill the object, the Take methods hand handles to the caller, and Close reaps an
 * ended child before it lets the handles go.
 */
#include "base/process/child_process_info.h"

#include <sys/wait.h>

namespace base {

bool DuplicateOwnedHandle(win::HANDLE handle, OwnedOsHandle* out) {
  // A null handle counts as success, so DuplicateFrom also works where process creation gives no
  // thread handle.
  if (handle == win::kNullHandle) return true;
  win::HANDLE duplicate = win::kNullHandle;
  if (!win::DuplicateHandle(win::GetCurrentProcess(), handle, win::GetCurrentProcess(), &duplicate,
                            0, 0, win::kDuplicateSameAccess)) {
    return false;
  }
  out->Set(duplicate);
  return true;
}

ChildProcessInfo::ChildProcessInfo(win::PROCESS_INFORMATION&& raw) { Set(raw); }

void ChildProcessInfo::Set(const win::PROCESS_INFORMATION& raw) {
  // Closing first gives a child held until now its chance to be reaped before its handle is
  // replaced.
  if (IsValid()) Close();
  process_handle_.Set(raw.hProcess);
  thread_handle_.Set(raw.hThread);
  process_id_ = raw.dwProcessId;
  thread_id_ = raw.dwThreadId;
}

bool ChildProcessInfo::DuplicateFrom(const win::PROCESS_INFORMATION& raw) {
  if (!DuplicateOwnedHandle(raw.hProcess, &process_handle_) ||
      !DuplicateOwnedHandle(raw.hThread, &thread_handle_)) {
    return false;
  }
  // The ids are copied only once both duplications have succeeded.
  process_id_ = raw.dwProcessId;
  thread_id_ = raw.dwThreadId;
  return true;
}

// One id that is left over is enough: after TakeProcessHandle, a thread id that is not 0 still
// gives true.
bool ChildProcessInfo::IsValid() const {
  return process_handle_.Get() != 0 || thread_handle_.Get() != 0 || process_id_ != 0 ||
         thread_id_ != 0;
}

void ChildProcessInfo::Close() {
  if (process_handle_.IsValid()) {
    // An ended child is reaped with its last handle, as the system releases it then.
    siginfo_t info = {};
    // This must come before the handle is closed, because the pidfd is what names the child here.
    // WNOHANG makes the call return at once for a child that is still running, which is then left
    // unreaped.
    waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(process_handle_.Get()), &info,
           WEXITED | WNOHANG);
  }
  process_handle_.Close();
  thread_handle_.Close();
  process_id_ = 0;
  thread_id_ = 0;
}

win::PROCESS_INFORMATION ChildProcessInfo::Take() {
  win::PROCESS_INFORMATION raw = {};
  raw.hProcess = process_handle_.Release();
  raw.hThread = thread_handle_.Release();
  raw.dwProcessId = process_id_;
  raw.dwThreadId = thread_id_;
  process_id_ = 0;
  return raw;
}

win::HANDLE ChildProcessInfo::TakeProcessHandle() {
  process_id_ = 0;
  return process_handle_.Release();
}

win::HANDLE ChildProcessInfo::TakeThreadHandle() {
  thread_id_ = 0;
  return thread_handle_.Release();
}

}  // namespace base
