// Host threads: the named threads of an application process, reached by a small integer id.
//
//   runtime_base::HostThreads threads;               // on the main thread, by the main routine
//   if (!threads.Start()) return 1;
//   runtime_base::PostTaskToThread(runtime_base::kHostThreadIo, KILN_FROM_HERE,
//                                  base::BindOnce(&Reader::Start, reader));
//
// Three threads exist: 0, the main thread, whose loop waits on its window messages; 2, the
// service thread (file and other blocking service work); 6, the I/O thread, whose loop also waits
// for descriptors (runtime_base/threads/descriptor_watch_pump.h): host-message channels read
// there and process ends are watched there. Posting by id works from any thread while the thread
// is registered; a post to an unknown or stopped thread is refused and its task released on the
// caller. HostThreads belongs to the main thread: it registers thread 0 with its own loop, starts
// and registers 2 and 6, and on destruction unregisters all three, stops 6 and 2 after their
// queued tasks ran, and destroys the main loop.

#ifndef RUNTIME_BASE_THREADS_HOST_THREADS_H_
#define RUNTIME_BASE_THREADS_HOST_THREADS_H_

#include <stdint.h>

#include <memory>

#include "base/callback/bound_callback.h"
#include "base/callback/code_location.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/loop_thread.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"

namespace runtime_base {

enum HostThreadId : int32_t {
  kHostThreadMain = 0,
  kHostThreadService = 2,
  kHostThreadIo = 6,
};
// Ids are below this.
inline constexpr int32_t kHostThreadIdLimit = 8;

// Posts to the thread of `id`; false (the task released) when it is not registered.
bool PostTaskToThread(int32_t id, const base::CodeLocation& location, base::BoundCallback task);
bool PostDelayedTaskToThread(int32_t id, const base::CodeLocation& location,
                             base::BoundCallback task, base::Duration delay);
// The runner of the thread of `id`, or null.
base::RefPtr<base::TaskRunner> GetHostThreadRunner(int32_t id);
// True on the thread of `id` while it is registered.
bool IsOnHostThread(int32_t id);
// The fatal trap of code that must run on the thread of `id`: ends the process with `message`
// when that thread is registered and the caller is another thread. With the thread not
// registered (a process, or a test, without host threads) every caller passes.
void CheckOnHostThread(int32_t id, const char* message);

// Registers `runner` as thread `id` (null unregisters). For HostThreads, and for tests that run
// their own loops.
void RegisterHostThread(int32_t id, base::RefPtr<base::TaskRunner> runner);

class HostThreads {
 public:
  HostThreads();
  HostThreads(const HostThreads&) = delete;
  HostThreads& operator=(const HostThreads&) = delete;
  ~HostThreads();

  // Makes the main loop on the calling thread and starts threads 2 and 6; false when a thread
  // could not start (nothing stays registered then).
  bool Start();

  base::TaskLoop* main_loop() { return main_loop_.get(); }

 private:
  void Stop();

  std::unique_ptr<base::TaskLoop> main_loop_;
  base::LoopThread service_thread_{"KilnService"};
  base::LoopThread io_thread_{"KilnIo"};
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_THREADS_HOST_THREADS_H_
