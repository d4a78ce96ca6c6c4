// LoopThread: a named operating-system thread that runs its own TaskLoop, so that other threads can
// post tasks to it, and stops it in order: the stop request is itself a task, so every task posted
// before it still runs.
//
//   base::LoopThread thread("Cache");
//   if (!thread.Launch()) return;
//   thread.Runner()->PostTask(KILN_FROM_HERE, base::BindOnce(&Cache::Load, cache));
//   ...
//   thread.Shutdown();          // runs what was posted, then joins the thread
//
// Subclasses hook into the thread's start and end through BeforeLoop and AfterLoop (both run on
// the new thread). Launch, Shutdown and destruction belong to the owning thread; Runner,
// IsActive and WaitForThreadId may be called from any thread. Destroying a LoopThread whose thread
// is still in its loop (a non-joinable one) waits for the thread to leave it, since the thread
// uses the object to the end.

#ifndef BASE_TASKS_LOOP_THREAD_H_
#define BASE_TASKS_LOOP_THREAD_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "base/memory/ref_counted_object.h"
#include "base/sync/lock_word.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner.h"
#include "base/threads/os_thread.h"
#include "base/threads/signal_event.h"
#include "win/kernel/handles.h"

namespace base {

struct LoopThreadOptions {
  LoopThreadOptions() = default;
  LoopThreadOptions(int32_t type, size_t stack) : loop_type(type), stack_size(stack) {}

  int32_t loop_type = TaskLoop::kTypeDefault;  // 0 default, 1 user interface, 2 custom pump
  int32_t timer_slack = 0;                     // handed to the loop's pump
  TaskLoop::PumpFactory pump_factory;          // when set, the loop type is 2
  size_t stack_size = 0;                       // 0: the system default
  ThreadPriority priority = kThreadPriorityNormal;
  bool joinable = true;
};

class LoopThread : public ThreadBody {
 public:
  // The loop type of a loop with its own pump factory.
  static constexpr int32_t kTypeCustomPump = 2;

  enum ComMode : int32_t { kComNone = 0, kComSingleThreaded = 1, kComMultiThreaded = 2 };

  explicit LoopThread(std::string name);
  LoopThread(const LoopThread&) = delete;
  LoopThread& operator=(const LoopThread&) = delete;
  // Shutdown; for a thread that was not joined, waits until it has left its loop.
  ~LoopThread() override;

  // Chooses the COM apartment of the thread; takes effect at the next launch.
  void SetComMode(ComMode mode) { com_mode_ = mode; }

  // Default options, with the user-interface loop when the COM mode is single-threaded.
  bool Launch();
  // Makes the loop and starts the thread; false (and no loop) when the thread could not start.
  bool LaunchWith(const LoopThreadOptions& options);

  // Asks the loop to stop once its queued tasks ran, then joins a joinable thread. A thread that
  // was never launched returns at once. The thread may be launched again afterwards.
  void Shutdown();
  // Posts the quit task (once) without waiting.
  void RequestShutdown();

  // A new reference to the loop's runner, or null without a loop. Any thread.
  RefPtr<TaskRunner> Runner();

  // Waits for the thread to have started and gives its system id.
  uint32_t WaitForThreadId();

  // True while a loop exists and no stop was asked for; otherwise whether the thread still runs
  // its loop.
  bool IsActive();

  // Takes `loop`, run by another thread, as this object's loop; Shutdown then only forgets it.
  void AdoptExternalLoop(TaskLoop* loop);

  const std::string& name() const { return name_; }

 protected:
  // Hooks run on the new thread, before the loop runs and after it ended.
  virtual void BeforeLoop() {}
  virtual void RunLoopBody(LoopRun* run);
  virtual void AfterLoop() {}

 private:
  void Run() override;
  static void EndLoopTask(LoopThread* thread);

  int32_t com_mode_ = kComNone;
  bool joinable_ = true;
  bool stopping_ = false;
  bool running_ = false;  // guarded by running_lock_
  LockWord running_lock_;
  win::HANDLE thread_handle_ = win::kNullHandle;
  LockWord thread_lock_;
  uint32_t thread_id_ = 0;
  SignalEvent id_event_{SignalEvent::kManualReset, SignalEvent::kNotSignaled};
  // The loop and a reference to its runner, guarded by running_lock_ (the thread clears them when
  // its loop ends).
  TaskLoop* task_loop_ = nullptr;
  RefPtr<TaskRunner> runner_;
  LoopRun* run_loop_ = nullptr;
  bool using_external_loop_ = false;
  int32_t timer_slack_ = 0;
  const std::string name_;
  SignalEvent start_event_{SignalEvent::kManualReset, SignalEvent::kNotSignaled};
  // Raised by the thread as its last use of this object; reset at each launch.
  SignalEvent exited_event_{SignalEvent::kManualReset, SignalEvent::kSignaled};
  bool launched_ = false;
};

// Sets or clears the calling thread's mark that its loop was ended by a LoopThread's quit task.
void MarkCleanLoopExit(bool clean);
bool LoopExitedCleanly();

}  // namespace base

#endif  // BASE_TASKS_LOOP_THREAD_H_
