// Thread objects of our Windows layer: creation, ids and priorities.
//
//   win::HANDLE thread = win::CreateThread(nullptr, 0, &Routine, arg, 0, nullptr);
//   win::WaitForSingleObject(thread, win::kInfinite);  // joined once this returns
//   win::CloseHandle(thread);
//
// A thread handle is a descriptor that becomes signalled when the thread's routine has returned;
// the wait that sees it reaps the thread, so after a successful wait the thread has ended
// completely. Closing every handle of a thread that was never waited for detaches it. Handles of
// a thread may be duplicated (also from the thread itself through the current-thread
// pseudo-handle). Every call may be made from any thread.

#ifndef WIN_KERNEL_THREADS_H_
#define WIN_KERNEL_THREADS_H_

#include <cstddef>

#include "win/kernel/handles.h"

namespace win {

using ThreadRoutine = DWORD (*)(void* parameter);  // LPTHREAD_START_ROUTINE

// The stack size is a reservation rather than the first commit (STACK_SIZE_PARAM_IS_A_RESERVATION).
inline constexpr DWORD kStackSizeParamIsAReservation = 0x10000;

// Thread priorities (THREAD_PRIORITY_*).
inline constexpr int kThreadPriorityIdle = -15;
inline constexpr int kThreadPriorityLowest = -2;
inline constexpr int kThreadPriorityBelowNormal = -1;
inline constexpr int kThreadPriorityNormal = 0;
inline constexpr int kThreadPriorityAboveNormal = 1;
inline constexpr int kThreadPriorityHighest = 2;
inline constexpr int kThreadPriorityTimeCritical = 15;
inline constexpr int kThreadPriorityErrorReturn = 0x7FFFFFFF;

// The reservation a thread gets when the stack size is 0, or when it is a first commit that is
// smaller (a commit size is rounded up to a whole multiple of this).
inline constexpr std::size_t kDefaultStackReservation = 1024 * 1024;

// Starts a thread that runs `routine(parameter)`. `stack_size` 0 gives the default reservation;
// with kStackSizeParamIsAReservation the reservation is `stack_size` (at least the system
// minimum), otherwise `stack_size` is a first commit and the reservation is that rounded up to
// kDefaultStackReservation. Other flags are not supported. Stores the new thread's id in
// `thread_id` when it is not null. Gives kNullHandle (last error set) when the thread cannot be
// started.
HANDLE CreateThread(const void* security_attributes, std::size_t stack_size, ThreadRoutine routine,
                    void* parameter, DWORD flags, DWORD* thread_id);

// The system id of the calling thread (its kernel task id).
DWORD GetCurrentThreadId();

// The system id of the thread behind a thread handle (or the current-thread pseudo-handle); 0
// (last error invalid handle) for anything else.
DWORD GetThreadId(HANDLE thread);

// Sets the calling thread's priority (only the current-thread pseudo-handle or a handle of the
// calling thread is accepted). The value must be one of the kThreadPriority* constants other than
// the error return; anything else fails with invalid parameter and leaves the priority alone.
// Lowering is applied as the thread's nice value; raising above normal is applied when the process
// may do so, and is recorded either way.
BOOL SetThreadPriority(HANDLE thread, int priority);
// The priority last set on the calling thread (kThreadPriorityNormal when never set).
int GetThreadPriority(HANDLE thread);

// Gives the thread a description (shown by debuggers and tools; on Linux its task name, cut to
// the system's 15 bytes). Only the calling thread is supported. Gives 0 (S_OK) or a failure code.
long SetThreadDescription(HANDLE thread, const char16_t* description);

}  // namespace win

#endif  // WIN_KERNEL_THREADS_H_
