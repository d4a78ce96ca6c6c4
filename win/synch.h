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

#ifndef WIN_SYNCH_H_
#define WIN_SYNCH_H_

#include "win/handles.h"

namespace win {

inline constexpr DWORD kInfinite = 0xFFFFFFFF;    // INFINITE
inline constexpr DWORD kWaitObject0 = 0;          // WAIT_OBJECT_0
inline constexpr DWORD kWaitAbandoned0 = 0x80;    // WAIT_ABANDONED_0
inline constexpr DWORD kWaitTimeout = 258;        // WAIT_TIMEOUT
inline constexpr DWORD kWaitFailed = 0xFFFFFFFF;  // WAIT_FAILED
inline constexpr DWORD kMaximumWaitObjects = 64;  // MAXIMUM_WAIT_OBJECTS

// Creates an unnamed event: manual reset when `manual_reset` is non-zero, signalled when
// `initial_state` is non-zero. Security attributes are ignored; a name is not supported (null
// handle, invalid parameter). Gives kNullHandle on failure.
HANDLE CreateEventW(const void* security_attributes, BOOL manual_reset, BOOL initial_state,
                    const char16_t* name);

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

#endif  // WIN_SYNCH_H_
