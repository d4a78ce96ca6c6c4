#include "base/os/owned_os_handle.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "base/callback/code_location.h"
#include "win/kernel/handles.h"

namespace base {
namespace {

std::atomic<const HandleTrackingHooks*> g_hooks{nullptr};

#define KILN_RETURN_ADDRESS() __builtin_extract_return_addr(__builtin_return_address(0))

}  // namespace

void InstallHandleTrackingHooks(const HandleTrackingHooks* hooks) {
  g_hooks.store(hooks, std::memory_order_release);
}

const HandleTrackingHooks* GetHandleTrackingHooks() {
  return g_hooks.load(std::memory_order_acquire);
}

__attribute__((noinline)) void OwnedOsHandle::Set(OsHandle handle) {
  if (handle == handle_) return;
  int saved_errno = errno;
  Close();
  if (IsHandle(handle)) {
    handle_ = handle;
    if (const HandleTrackingHooks* hooks = GetHandleTrackingHooks()) {
      hooks->start(handle, this, KILN_RETURN_ADDRESS(), base::GetCallerAddress());
    }
  }
  errno = saved_errno;
}

__attribute__((noinline)) void OwnedOsHandle::Close() {
  if (!IsHandle(handle_)) {
    handle_ = 0;
    return;
  }
  int saved_errno = errno;
  const HandleTrackingHooks* hooks = GetHandleTrackingHooks();
  if (hooks) {
    hooks->stop(handle_, this, KILN_RETURN_ADDRESS(), base::GetCallerAddress());
    hooks->close(handle_);
  } else {
    // Through the Windows layer: a descriptor that stands for one of its kernel objects (an
    // event, a thread) must also leave its object table, or a later descriptor with the same
    // number would be taken for that object.
    win::CloseHandle(handle_);
  }
  handle_ = 0;
  errno = saved_errno;
}

__attribute__((noinline)) OsHandle OwnedOsHandle::Release() {
  OsHandle handle = IsHandle(handle_) ? handle_ : 0;
  if (handle != 0) {
    if (const HandleTrackingHooks* hooks = GetHandleTrackingHooks()) {
      hooks->stop(handle, this, KILN_RETURN_ADDRESS(), base::GetCallerAddress());
    }
  }
  handle_ = 0;
  return handle;
}

}  // namespace base
