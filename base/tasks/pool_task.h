// PoolTask and PoolTaskTracker: every task of the thread pool, and the one tracker per pool that
// admits each task when it is posted and runs it on a worker, and that implements shutdown.
//
//   auto task = base::PoolTask::Create(KILN_FROM_HERE, std::move(callback), traits, delay);
//   if (!tracker->WillPostTask(task.get())) return false;   // refused: shutdown has started
//   ...on a worker:
//   tracker->RunTask(std::move(task), sequence->token());
//
// Shutdown rules: a block-shutdown task counts from posting until it ran; a skip-on-shutdown task
// only while it runs; continue-on-shutdown tasks never hold shutdown up. After shutdown started
// only block-shutdown tasks are admitted and run. Delayed tasks wait on the pool's service thread
// (DelayedTaskForwarder) and never block shutdown before they are due. The tracker's counters are
// atomic; every operation may be called from any thread, RunTask on workers.

#ifndef BASE_TASKS_POOL_TASK_H_
#define BASE_TASKS_POOL_TASK_H_

#include <stdint.h>

#include <atomic>
#include <memory>

#include "base/callback/callback.h"
#include "base/callback/code_location.h"
#include "base/memory/ref_counted_object.h"
#include "base/sync/lock_word.h"
#include "base/tasks/queued_task.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_traits.h"
#include "base/threads/condition_variable.h"
#include "base/threads/signal_event.h"
#include "base/threads/thread_slot.h"
#include "base/time/time_values.h"

namespace base {

class Histogram;

struct PoolTask {
  // The effective shutdown behaviour of a delayed block-shutdown task is skip-on-shutdown.
  static std::unique_ptr<PoolTask> Create(const CodeLocation& location, BoundCallback callback,
                                          const TaskTraits& traits, Duration delay);

  PoolTask(const CodeLocation& location, BoundCallback callback, MonotonicTime delayed_run_time);

  bool is_delayed() const { return pending.is_delayed(); }

  QueuedTask pending;
  TaskTraits traits;  // its shutdown behaviour is the effective one
  Duration delay;
  MonotonicTime sequenced_time;
  RefPtr<TaskRunner> sequenced_runner;
  RefPtr<TaskRunner> dedicated_runner;
};

// The per-thread slots the tracker sets while a task runs: the address of its sequence token, of
// its task token, and (CurrentTaskPrioritySlot, task_traits.h) of its priority.
ThreadSlot* GetCurrentSequenceTokenSlot();
ThreadSlot* GetCurrentTaskTokenSlot();
// The sequence token of the task the calling thread runs, or -1.
int32_t CurrentSequenceToken();

class PoolTaskTracker {
 public:
  PoolTaskTracker();
  PoolTaskTracker(const PoolTaskTracker&) = delete;
  PoolTaskTracker& operator=(const PoolTaskTracker&) = delete;
  virtual ~PoolTaskTracker();

  // Admits a task being posted (false: refused, the caller deletes it).
  bool WillPostTask(PoolTask* task);
  // Runs the task if its shutdown behaviour allows; the task is deleted in every case. Gives
  // whether it ran.
  bool RunTask(std::unique_ptr<PoolTask> task, int32_t sequence_token);

  // Starts shutdown and waits until no task blocks it any more.
  void Shutdown();
  // Waits until no undelayed task is pending, or shutdown has completed.
  void Flush();
  // Wakes Flush waiters (after shutdown, so that they see it).
  void SignalFlushCondition();

  bool HasShutdownStarted() const { return (state_.load(std::memory_order_acquire) & 1) != 0; }
  bool IsShutdownComplete() const { return shutdown_complete_.load(std::memory_order_acquire); }
  int32_t posted_during_shutdown() const { return posted_during_shutdown_; }

 protected:
  // Runs the admitted task (through RunAnnotatedTask) and deletes it.
  virtual void PerformRunTask(std::unique_ptr<PoolTask> task);

 private:
  bool BeforePostTask(ShutdownBehavior behavior);
  bool BeforeRunTask(ShutdownBehavior behavior);
  void AfterRunTask(ShutdownBehavior behavior);
  void SignalShutdownEvent();
  Histogram* LatencyHistogram(const TaskTraits& traits) const;

  // Bit 0: shutdown started; the rest: twice the number of tasks that block shutdown now.
  std::atomic<int32_t> state_{0};
  std::atomic<int32_t> pending_undelayed_{0};
  LockWord flush_lock_;
  ConditionVariable flush_condition_{&flush_lock_};
  LockWord shutdown_lock_;
  std::unique_ptr<SignalEvent> shutdown_event_;  // guarded by shutdown_lock_
  std::atomic<bool> shutdown_complete_{false};
  Histogram* latency_histograms_[6];
  int32_t posted_during_shutdown_ = 0;  // guarded by shutdown_lock_
};

// Parks delayed tasks on the service thread until they are due, then hands them back.
class DelayedTaskForwarder {
 public:
  using PostNow = Callback<void(std::unique_ptr<PoolTask> task)>;

  explicit DelayedTaskForwarder(RefPtr<TaskRunner> service_runner)
      : service_runner_(std::move(service_runner)) {}

  // After the task's delay, `post_now` runs on the service thread with the task. Should the
  // closure never run, the task is deleted with it. A task without a callback is a fatal trap.
  void PostDelayedTask(std::unique_ptr<PoolTask> task, PostNow post_now);

 private:
  RefPtr<TaskRunner> service_runner_;
};

}  // namespace base

#endif  // BASE_TASKS_POOL_TASK_H_
