// OwnedOsHandle: the sole owner of one operating-system handle (a file descriptor).
//
//   base::OwnedOsHandle handle;
//   handle.Set(memfd_create("section", MFD_CLOEXEC));   // owns the descriptor from now on
//   ...use handle.Get()...
//   handle.Close();                                   // or let the destructor close it
//
// Every handle that the process owns is kept in one of these, so that it is closed
// exactly once and the handle tracker (through base/os/handle_tracking_hooks.h) knows at every
// moment which owner holds which handle. The values 0 and -1 both mean "no handle" (descriptors
// 0 to 2 stay open from start-up, so 0 never names an object we own). Setting and closing keep
// the caller's `errno`, so the error of the call that produced a handle can still be read. An
// owner is used by one thread at a time; it is neither copyable nor movable (the tracker knows
// it by its address).

#ifndef BASE_OS_OWNED_OS_HANDLE_H_
#define BASE_OS_OWNED_OS_HANDLE_H_

#include "base/os/handle_tracking_hooks.h"

namespace base {

class OwnedOsHandle {
 public:
  OwnedOsHandle() = default;
  OwnedOsHandle(const OwnedOsHandle&) = delete;
  OwnedOsHandle& operator=(const OwnedOsHandle&) = delete;
  ~OwnedOsHandle() { Close(); }

  // Takes ownership of `handle`, closing the one held before (unless it is the same value).
  void Set(OsHandle handle);
  // Closes the held handle, if any; the owner is empty afterwards.
  void Close();
  // Gives up ownership without closing: the caller owns the returned handle (0 when empty).
  OsHandle Release();

  OsHandle Get() const { return handle_; }
  bool IsValid() const { return IsHandle(handle_); }

  static bool IsHandle(OsHandle handle) { return handle != 0 && handle != -1; }

 private:
  OsHandle handle_ = 0;
};

}  // namespace base

#endif  // BASE_OS_OWNED_OS_HANDLE_H_
