// The operating system's thread pool of our Windows layer: run-once work items and registered
// waits.
//
//   win::QueueUserWorkItem(&Work, context, win::kWtExecuteLongFunction);
//
//   win::WaitHandle wait = nullptr;
//   win::RegisterWaitForSingleObject(&wait, event, &OnSignalled, context, win::kInfinite,
//                                    win::kWtExecuteInWaitThread | win::kWtExecuteOnlyOnce);
//   ...
//   win::UnregisterWaitEx(wait, win::kInvalidHandleValue);  // waits for a running callback
//
// Work items run once each on one of the pool's threads, in no guaranteed order; the pool starts
// threads on demand (a long-running item always gets a thread of its own when none is idle) and
// lets idle ones end after a while. Registered waits are watched by one wait thread; a callback
// runs on that thread with kWtExecuteInWaitThread, else as a work item. Everything here is
// process-wide and never torn down. Every call may be made from any thread.

#ifndef WIN_KERNEL_THREAD_POOL_H_
#define WIN_KERNEL_THREAD_POOL_H_

#include "win/kernel/handles.h"

namespace win {

using WorkItemRoutine = DWORD (*)(void* context);  // LPTHREAD_START_ROUTINE
using WaitOrTimerCallback = void (*)(void* context,
                                     unsigned char timed_out);  // WAITORTIMERCALLBACK

// Opaque handle of a registered wait; null names none.
using WaitHandle = struct RegisteredWait*;

inline constexpr DWORD kWtExecuteDefault = 0x0;        // WT_EXECUTEDEFAULT
inline constexpr DWORD kWtExecuteInWaitThread = 0x4;   // WT_EXECUTEINWAITTHREAD
inline constexpr DWORD kWtExecuteOnlyOnce = 0x8;       // WT_EXECUTEONLYONCE
inline constexpr DWORD kWtExecuteLongFunction = 0x10;  // WT_EXECUTELONGFUNCTION

// Queues `routine(context)` to run once on a pool thread. False (last error set) when no thread
// could be started to run it.
BOOL QueueUserWorkItem(WorkItemRoutine routine, void* context, DWORD flags);

// Registers a wait for `object` (an event, thread or process handle). `callback(context,
// timed_out)` runs when the object is signalled (auto-reset events are consumed) or, unless
// `milliseconds` is kInfinite, when that time passes. With kWtExecuteOnlyOnce the wait ends after
// one callback; otherwise it goes on (a manual-reset event that stays signalled calls back again
// and again). False (last error set; `*new_wait` null) for a handle that is not open, a named
// event (not supported) or a null callback.
BOOL RegisterWaitForSingleObject(WaitHandle* new_wait, HANDLE object, WaitOrTimerCallback callback,
                                 void* context, DWORD milliseconds, DWORD flags);

// Ends a registered wait; no callback starts after it returns. `completion_event`
// kInvalidHandleValue waits for a callback that is running (unless called from that callback,
// which gives false with kErrorIoPending); kNullHandle does not wait and gives false with
// kErrorIoPending when a callback is still running; an event handle is signalled once no callback
// runs. False with kErrorInvalidHandle for an unknown wait.
BOOL UnregisterWaitEx(WaitHandle wait, HANDLE completion_event);

}  // namespace win

#endif  // WIN_KERNEL_THREAD_POOL_H_
