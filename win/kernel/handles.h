// Kernel handles of our Windows layer: the handle type, closing, duplicating and the last error.
//
//   win::HANDLE event = win::CreateEventW(nullptr, /*manual_reset=*/1, /*initial_state=*/0,
//                                         nullptr);
//   win::HANDLE copy = win::kNullHandle;
//   win::DuplicateHandle(win::GetCurrentProcess(), event, win::GetCurrentProcess(), &copy, 0, 0,
//                        win::kDuplicateSameAccess);
//   win::CloseHandle(copy);
//   win::CloseHandle(event);
//
// A handle is a file descriptor. Descriptors that our layer creates for kernel objects (events,
// threads) are entered in a process-wide object table so that waits know what the descriptor
// stands for; any other descriptor (a process descriptor, a pipe) is waited on as "signalled
// while readable". Handles made here must be closed with win::CloseHandle, which also drops the
// table entry. Every function may be called from any thread.

#ifndef WIN_KERNEL_HANDLES_H_
#define WIN_KERNEL_HANDLES_H_

#include <cstdint>

#include "win/last_error.h"

namespace win {

using HANDLE = int;

// 0 and -1 name no object (descriptors 0 to 2 stay open from start-up, so 0 is never ours).
inline constexpr HANDLE kNullHandle = 0;
inline constexpr HANDLE kInvalidHandleValue = -1;  // INVALID_HANDLE_VALUE
// Pseudo-handles, valid only as arguments to the calls that accept them.
inline constexpr HANDLE kCurrentProcessPseudoHandle = -1;  // GetCurrentProcess()
inline constexpr HANDLE kCurrentThreadPseudoHandle = -2;   // GetCurrentThread()

inline constexpr DWORD kDuplicateCloseSource = 0x1;  // DUPLICATE_CLOSE_SOURCE
inline constexpr DWORD kDuplicateSameAccess = 0x2;   // DUPLICATE_SAME_ACCESS

inline HANDLE GetCurrentProcess() { return kCurrentProcessPseudoHandle; }
inline HANDLE GetCurrentThread() { return kCurrentThreadPseudoHandle; }

// Closes the descriptor and forgets what it stood for. False (last error invalid handle) for a
// descriptor that is not open.
BOOL CloseHandle(HANDLE handle);

// Duplicates a handle of the current process into the current process; the copy stands for the
// same object. The current-thread pseudo-handle duplicates into a real handle of the calling
// thread when that thread was started by win::CreateThread (fails otherwise). Other processes are
// not supported (false, invalid parameter). Access and inheritance arguments are ignored: every
// handle of ours is close-on-exec.
BOOL DuplicateHandle(HANDLE source_process, HANDLE source, HANDLE target_process, HANDLE* target,
                     DWORD desired_access, BOOL inherit, DWORD options);

}  // namespace win

#endif  // WIN_KERNEL_HANDLES_H_
