// ChildProcessInfo: the owner of the process and thread handles that process creation returns,
// with both ids; DuplicateOwnedHandle: a private duplicate of a handle, put into an owner.
//
//   win::PROCESS_INFORMATION raw = {};
//   if (!win::CreateProcessW(..., &raw)) return false;
//   base::ChildProcessInfo child(std::move(raw));   // owns both handles from now on
//   base::Process process(child.TakeProcessHandle());
//
// On Linux the process handle is a pidfd and there is no thread handle (0); the thread id is the
// process id. An object belongs to one thread at a time.

#ifndef BASE_PROCESS_CHILD_PROCESS_INFO_H_
#define BASE_PROCESS_CHILD_PROCESS_INFO_H_

#include <stdint.h>

#include "base/os/owned_os_handle.h"
#include "win/kernel/processes.h"

namespace base {

// A null handle gives true and leaves `out` as it was. Otherwise duplicates `handle` within this
// process (not inheritable, same access) into `out`; false on failure, with the system's last
// error left as the duplication set it.
bool DuplicateOwnedHandle(win::HANDLE handle, OwnedOsHandle* out);

class ChildProcessInfo {
 public:
  ChildProcessInfo() = default;
  // Takes ownership of both handles of `raw` and copies both ids.
  explicit ChildProcessInfo(win::PROCESS_INFORMATION&& raw);
  ChildProcessInfo(const ChildProcessInfo&) = delete;
  ChildProcessInfo& operator=(const ChildProcessInfo&) = delete;
  ~ChildProcessInfo() = default;

  // Closes what is held, then takes ownership of both handles of `raw` and copies the ids.
  void Set(const win::PROCESS_INFORMATION& raw);
  // Holds duplicates of both handles of `raw` and its ids; false when a duplication fails.
  bool DuplicateFrom(const win::PROCESS_INFORMATION& raw);
  // Any handle or id is not 0.
  bool IsValid() const;
  // Closes both handles and clears both ids.
  void Close();
  // Gives both handles (now the caller's) and both ids; the process id is cleared here.
  win::PROCESS_INFORMATION Take();
  // Gives one handle (now the caller's); the matching id is cleared.
  win::HANDLE TakeProcessHandle();
  win::HANDLE TakeThreadHandle();

  win::HANDLE process_handle() const { return process_handle_.Get(); }
  win::HANDLE thread_handle() const { return thread_handle_.Get(); }
  uint32_t process_id() const { return process_id_; }
  uint32_t thread_id() const { return thread_id_; }

 private:
  OwnedOsHandle process_handle_;
  OwnedOsHandle thread_handle_;
  uint32_t process_id_ = 0;
  uint32_t thread_id_ = 0;
};

}  // namespace base

#endif  // BASE_PROCESS_CHILD_PROCESS_INFO_H_
