// PoolWorker: one worker of the thread pool, with an operating-system thread (PoolWorkerThread)
// that may end while the worker is idle (it detaches) and is made again when the worker is woken.
// What the worker does is decided by its PoolWorkerDelegate: a worker group's (worker_group.h) or
// a dedicated runner's (dedicated_worker.h).
//
//   base::RefPtr<base::PoolWorker> worker = base::PoolWorker::Create(
//       base::kThreadPriorityNormal, std::move(delegate), tracker, /*detached=*/true, 0);
//   worker->WakeUp();   // makes the thread when there is none; it asks the delegate for work
//   ...
//   worker->Join();     // the thread leaves after its current task; waits for it
//
// The worker is shared through an atomic count; its thread holds one reference while it runs.
// WakeUp, Join and RequestExit may be called from any thread; the delegate runs on the worker's
// thread only.

#ifndef BASE_TASKS_POOL_WORKER_H_
#define BASE_TASKS_POOL_WORKER_H_

#include <stdint.h>

#include <atomic>
#include <memory>

#include "base/memory/ref_counted_object.h"
#include "base/sync/lock_word.h"
#include "base/tasks/pool_task.h"
#include "base/tasks/task_sequence.h"
#include "base/threads/os_thread.h"
#include "base/threads/signal_event.h"
#include "base/time/time_values.h"
#include "win/kernel/handles.h"

namespace base {

class PoolWorker;

class PoolWorkerDelegate {
 public:
  virtual ~PoolWorkerDelegate() = default;
  virtual void OnMainEntry(PoolWorker* worker) = 0;
  // The next sequence to run a task of, or null when there is none.
  virtual RefPtr<TaskSequence> GetWork(PoolWorker* worker) = 0;
  virtual void DidRunTask() = 0;
  // A sequence that still has tasks after one of them ran.
  virtual void ReEnqueueSequence(RefPtr<TaskSequence> sequence) = 0;
  virtual Duration GetSleepTimeout() = 0;
  // Waits for `wake_up` or the sleep timeout (DefaultWaitForWork).
  virtual void WaitForWork(SignalEvent* wake_up);
  // Whether the worker's thread may end now (asked when there is no work).
  virtual bool CanDetach(PoolWorker* worker) = 0;
  virtual void OnDetach() = 0;
  virtual void OnMainExit() {}

 protected:
  // Waits for the event for GetSleepTimeout (without limit for the largest duration), then
  // resets it.
  void DefaultWaitForWork(SignalEvent* wake_up);
};

class PoolWorkerThread;

class PoolWorker : public RefCountedObject {
 public:
  // Null when the worker should have a thread at once (`create_detached` false) and it could not
  // be started. `backward_compatibility` 1 initialises COM on the thread.
  static RefPtr<PoolWorker> Create(int32_t priority_hint,
                                   std::unique_ptr<PoolWorkerDelegate> delegate,
                                   PoolTaskTracker* tracker, bool create_detached,
                                   int32_t backward_compatibility);

  // Makes the thread when there is none (unless joined), then signals its wake-up event. False
  // when nothing was woken (joined, or no thread could be made).
  bool WakeUp();
  // Makes the thread leave after its current task and waits for it to end. After Join no thread
  // is made again.
  void Join();
  // Asks a running thread to leave after its current task, without waiting.
  void RequestExit();

  bool HasThread();
  PoolWorkerDelegate* delegate() const { return delegate_.get(); }

  // Bookkeeping of the worker's group: set while the worker is on its idle stack. Written under
  // the group's idle lock; set only by the worker's own thread (or by the group's start, before
  // the worker looks for work).
  std::atomic<bool> on_idle_stack{false};
  // Set by the group when it wakes the worker to look for work, cleared by the worker (under the
  // group's queue lock) once it has looked, or when its thread leaves.
  std::atomic<bool> searching{false};
  int32_t priority_hint() const { return priority_hint_; }

 private:
  friend class PoolWorkerThread;

  PoolWorker(int32_t priority_hint, std::unique_ptr<PoolWorkerDelegate> delegate,
             PoolTaskTracker* tracker, int32_t backward_compatibility);
  ~PoolWorker() override;
  // With the lock held.
  void CreateThreadLocked();
  bool ShouldExit() const;

  LockWord lock_;
  std::atomic<bool> exit_requested_{false};
  std::unique_ptr<PoolWorkerThread> thread_;  // guarded by lock_
  const int32_t priority_hint_;
  const std::unique_ptr<PoolWorkerDelegate> delegate_;
  PoolTaskTracker* const tracker_;
  const int32_t backward_compatibility_;
  std::atomic<bool> joined_{false};
};

// The operating-system thread of a worker; owned by the worker while attached, by itself once it
// has taken itself out (detaching or leaving).
class PoolWorkerThread final : public ThreadBody {
 public:
  PoolWorkerThread(RefPtr<PoolWorker> worker, int32_t priority);
  ~PoolWorkerThread() override;

  bool Start();
  SignalEvent* wake_up() { return &wake_up_; }
  // Signals the wake-up event.
  void Signal();
  // Resets the event after a task. Optimization: only when a wake-up was signalled since the last
  // reset, sparing the system call otherwise.
  void ResetAfterTask();
  // Waits for the thread to end and closes its handle.
  void Join();
  void CloseHandle();

 private:
  void Run() override;

  win::HANDLE handle_ = win::kNullHandle;
  RefPtr<PoolWorker> worker_;
  SignalEvent wake_up_{SignalEvent::kManualReset, SignalEvent::kNotSignaled};
  std::atomic<bool> wake_pending_{false};
  int32_t current_priority_;
};

}  // namespace base

#endif  // BASE_TASKS_POOL_WORKER_H_
