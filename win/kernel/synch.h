// Events and waits of our Windows layer.
//
//   win::HANDLE done = win::CreateEventW(nullptr, /*manual_reset=*/0, /*initial_state=*/0,
//   nullptr);
//   ...another thread: win::SetEvent(done);
//   if (win::WaitForSingleObject(done, 100) == win::kWaitObject0) { /* signalled */ }
//   win::CloseHandle(done);
//
// An event is an eventfd. A manual-reset event stays signalled until ResetEvent; an auto-reset
// event is reset by the one wait that it releases (with several waiters exactly one is
// released per signal). Waits also accept thread handles (signalled once the thread has ended
// and been reaped) and any other descriptor, which counts as signalled while it is readable
// (process descriptors, for example). Every call may be made from any thread.
//
// A named event is shared by every process of the user that creates or opens it by the same name
// (a "Local\\" or "Global\\" prefix makes no difference); it lasts while any process holds a
// handle of it (win/kernel/internal/named_event.h). Named events are waited on alone: a wait on several
// objects that includes one fails with invalid parameter, and they cannot be given to registered
// waits (win/kernel/thread_pool.h).
//
//   win::HANDLE ready = win::CreateEventW(nullptr, 1, 0, u"Local\\demo-ready");  // process A
//   win::HANDLE same = win::OpenEventW(kEventModifyState, 0, u"Local\\demo-ready");  // B
//   win::SetEvent(same);                          // A's WaitForSingleObject(ready, ...) returns

#ifndef WIN_KERNEL_SYNCH_H_
#define WIN_KERNEL_SYNCH_H_

#include "win/kernel/handles.h"

namespace win {

inline constexpr DWORD kInfinite = 0xFFFFFFFF;    // INFINITE
inline constexpr DWORD kWaitObject0 = 0;          // WAIT_OBJECT_0
inline constexpr DWORD kWaitAbandoned0 = 0x80;    // WAIT_ABANDONED_0
inline constexpr DWORD kWaitTimeout = 258;        // WAIT_TIMEOUT
inline constexpr DWORD kWaitFailed = 0xFFFFFFFF;  // WAIT_FAILED
inline constexpr DWORD kMaximumWaitObjects = 64;  // MAXIMUM_WAIT_OBJECTS

inline constexpr DWORD kEventModifyState = 0x0002;    // EVENT_MODIFY_STATE
inline constexpr DWORD kSynchronize = 0x00100000;     // SYNCHRONIZE
inline constexpr DWORD kEventAllAccess = 0x001F0003;  // EVENT_ALL_ACCESS

// Creates an event: manual reset when `manual_reset` is non-zero, signalled when `initial_state`
// is non-zero. With a non-empty `name` the event is named: when the user's processes already hold
// an event of that name it is opened instead (its reset kind and state stay as they are) and the
// last error is kErrorAlreadyExists, else it is made and the last error is kErrorSuccess.
// Security attributes are ignored. Gives kNullHandle on failure (access denied when the user's
// runtime directory is not private).
HANDLE CreateEventW(const void* security_attributes, BOOL manual_reset, BOOL initial_state,
                    const char16_t* name);

// Opens the named event that one of the user's processes holds; kNullHandle with
// kErrorFileNotFound when there is none. Access and inheritance are ignored.
HANDLE OpenEventW(DWORD desired_access, BOOL inherit_handle, const char16_t* name);

// Signals, or resets, an event. False for a handle that is not an event of ours.
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Waits until the object is signalled (kWaitObject0), the timeout in milliseconds passes
// (kWaitTimeout; kInfinite waits without limit) or the handle is not a waitable object
// (kWaitFailed, last error invalid handle).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Waits for any of `count` objects (1 to kMaximumWaitObjects): gives kWaitObject0 plus the lowest
// index of a signalled object, kWaitTimeout or kWaitFailed. Waiting for all objects at once is not
// supported (kWaitFailed, invalid parameter).
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds);

}  // namespace win

#endif  // WIN_KERNEL_SYNCH_H_
