// Platform threads: how every thread of the application side is started, named, joined and put
// to sleep.
//
//   class Worker : public base::ThreadBody {
//     void Run() override { base::OsThread::SetName("worker"); ... }
//   };
//   Worker worker;                       // must outlive the thread
//   win::HANDLE handle = win::kNullHandle;
//   if (base::StartOsThread(0, &worker, &handle, base::kThreadPriorityNormal)) {
//     base::OsThread::Join(handle);      // waits for the end and closes the handle
//   }
//
// A new thread registers itself with the thread name registry for as long as its body runs, so
// that traces and diagnostics can name it. With an out handle the thread is joinable and the
// caller must Join it once; without one its handle is closed at once and it cannot be joined. Any
// thread may start threads; the name registry locks internally.

#ifndef BASE_THREADS_OS_THREAD_H_
#define BASE_THREADS_OS_THREAD_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "base/time/time_values.h"
#include "win/kernel/handles.h"

namespace base {

// What a new thread runs. The creator owns it; it must outlive the thread.
class ThreadBody {
 public:
  virtual ~ThreadBody() = default;
  virtual void Run() = 0;
};

// Thread priorities as callers give them. Values outside 0..3 are passed on as a value the
// system refuses, so the priority stays unchanged.
enum ThreadPriority : int32_t {
  kThreadPriorityLowered = 0,
  kThreadPriorityNormal = 1,
  kThreadPriorityRaised = 2,
  kThreadPriorityTimeCritical = 3,
};

// Starts a thread that runs `body->Run()` at `priority`. `stack_size` 0 gives the system default;
// any other size is a reservation. With `out_handle` the thread is joinable and its handle is
// stored there; without, the handle is closed. False when the thread could not be created.
bool StartOsThread(size_t stack_size, ThreadBody* body, win::HANDLE* out_handle,
                   ThreadPriority priority);

class OsThread {
 public:
  static bool Start(size_t stack_size, ThreadBody* body, win::HANDLE* out_handle,
                    ThreadPriority priority) {
    return StartOsThread(stack_size, body, out_handle, priority);
  }
  static bool StartDetached(size_t stack_size, ThreadBody* body, ThreadPriority priority) {
    return StartOsThread(stack_size, body, nullptr, priority);
  }

  // Waits without limit for the thread to end (reported as a thread-join activity) and closes
  // the handle. A wait that does not report the thread ended is a fatal trap: the handle was not
  // a joinable thread.
  static void Join(win::HANDLE thread);

  // The system id of the calling thread.
  static uint32_t CurrentId();

  // Gives up the rest of the time slice.
  static void Yield();

  // Sleeps for at least `duration_us` microseconds, in rounds of whole milliseconds rounded up;
  // zero or negative returns at once, the maximum duration sleeps for ever.
  static void Sleep(Duration duration);

  // Names the calling thread: in the name registry, to the installed thread-named hook (the
  // task statistics, which make the thread's record under that name; not for
  // kUnnamedThreadName), as its system description and, with a debugger attached or the image
  // asking for it, to the debugger.
  static void SetName(const std::string& name);
};

// Called on a thread that was just given `name` by OsThread::SetName. The task statistics
// (base/tasks/task_stats.h) install it while the program starts, so that every named thread gets
// its record; without a hook nothing more happens. Installing may happen from any thread.
using ThreadNamedHook = void (*)(const std::string& name);
void InstallThreadNamedHook(ThreadNamedHook hook);

// The 11-character name under which no task-statistics record is made.
inline constexpr char kUnnamedThreadName[] = "UnnamedThrd";
static_assert(sizeof(kUnnamedThreadName) == 12);

// Tells an attached debugger the name of a thread through the thread-name exception (code
// 0x406D1388, six argument words: type 0x1000, the name, the id, flags 0, then zeros). The raise
// never ends the process: with nobody to handle it, it is only reported to the installed
// observer, if any.
void RaiseThreadNameException(uint32_t thread_id, const char* name);

// Observes thread-name exceptions (for tests and tools); null removes it.
using ThreadNameExceptionObserver = void (*)(uint32_t code, const uintptr_t* arguments,
                                             size_t argument_count);
void SetThreadNameExceptionObserver(ThreadNameExceptionObserver observer);

// The names other parts of the library use for the same operations.
inline bool CreatePlatformThread(size_t stack_size, ThreadBody* body, win::HANDLE* out_handle,
                                 ThreadPriority priority) {
  return StartOsThread(stack_size, body, out_handle, priority);
}
inline bool CreateDetachedPlatformThread(size_t stack_size, ThreadBody* body,
                                         ThreadPriority priority) {
  return StartOsThread(stack_size, body, nullptr, priority);
}

namespace internal {
// The creation flags that the calling thread's last StartOsThread gave the system (for tests).
uint32_t LastThreadCreationFlagsForTesting();
// The system priority that a ThreadPriority maps to.
int SystemPriorityFor(int32_t priority);
}  // namespace internal

}  // namespace base

#endif  // BASE_THREADS_OS_THREAD_H_
