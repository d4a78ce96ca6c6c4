// The seam through which owned operating-system handles report to the handle tracker.
//
// Every `OwnedOsHandle` tells the tracker when it starts and stops owning a handle and closes its
// handle through it, so that a handle owned twice, released by the wrong owner or closed behind
// its owner's back is caught where it happens. Until the tracker installs its hooks, starting and
// stopping do nothing and closing is the plain system close.
//
//   static const base::HandleTrackingHooks kHooks = {&Close, &Start, &Stop};
//   base::InstallHandleTrackingHooks(&kHooks);
//
// Installing may happen at any time from any thread; the hooks must live for the rest of the
// process. An owner that started tracking under one set of hooks may stop under another: the
// tracker must tolerate stops of handles it never saw while it was not installed.

#ifndef BASE_OS_HANDLE_TRACKING_HOOKS_H_
#define BASE_OS_HANDLE_TRACKING_HOOKS_H_

namespace base {

// A handle is a file descriptor; 0 and -1 mean none.
using OsHandle = int;

struct HandleTrackingHooks {
  // Closes the handle; a failed close is the tracker's to judge.
  bool (*close)(OsHandle handle);
  // Ownership of `handle` by `owner` starts or stops; the two program counters are the owning
  // operation's return address and its caller's address.
  void (*start)(OsHandle handle, const void* owner, const void* pc1, const void* pc2);
  void (*stop)(OsHandle handle, const void* owner, const void* pc1, const void* pc2);
};

// Installs the hooks; null returns to the plain close without tracking.
void InstallHandleTrackingHooks(const HandleTrackingHooks* hooks);
const HandleTrackingHooks* GetHandleTrackingHooks();

}  // namespace base

#endif  // BASE_OS_HANDLE_TRACKING_HOOKS_H_
