// The one wait loop behind every wait of our Windows layer.

#ifndef WIN_KERNEL_INTERNAL_WAIT_H_
#define WIN_KERNEL_INTERNAL_WAIT_H_

#include "win/kernel/handles.h"

namespace win::internal {

// Waits for any of `count` handles, and also for `extra_fd` (not consumed) when it is not -1.
// Gives the index of the first signalled handle, `count` when only the extra descriptor became
// readable, kWaitTimeout or kWaitFailed (last error set). Auto-reset events are consumed by the
// wait that reports them; thread handles are reaped.
DWORD WaitAny(const HANDLE* handles, DWORD count, DWORD milliseconds, int extra_fd);

}  // namespace win::internal

#endif  // WIN_KERNEL_INTERNAL_WAIT_H_
