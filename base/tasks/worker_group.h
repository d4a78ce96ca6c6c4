// WorkerGroup: one of the thread pool's four groups: a fixed number of PoolWorkers taking task
// sequences from the group's shared priority queue. Idle workers wait on an idle stack; one idle
// for longer than the reclaim time lets its thread end (detaches) and gets a new one when woken.
// Also the group's two task runners: ParallelTaskRunner (a new sequence per task) and
// SequencedPoolTaskRunner (one sequence for its lifetime).
//
//   base::WorkerGroup group("Foreground", base::kThreadPriorityNormal, re_enqueue, &tracker,
//                           &forwarder);
//   group.Start(params);
//   base::RefPtr<base::TaskRunner> runner = group.CreateSequencedRunner(traits);
//
// A post wakes a worker only when none is awake and still looking for work; a woken worker that
// takes work and sees more queued wakes the next, so work spreads over the workers without a
// wake-up (a context switch) per task. Lock order: the queue lock, then the idle lock; the worker
// lock alone; a sequence lock never together with the queue lock. Every operation may be called
// from any thread; the delegates run on their workers' threads.

#ifndef BASE_TASKS_WORKER_GROUP_H_
#define BASE_TASKS_WORKER_GROUP_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/sync/lock_word.h"
#include "base/tasks/pool_task.h"
#include "base/tasks/pool_worker.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_sequence.h"
#include "base/threads/condition_variable.h"
#include "base/threads/signal_event.h"
#include "base/threads/thread_slot.h"

namespace base {

class Histogram;

// How one group of the pool is made.
struct WorkerGroupParams {
  WorkerGroupParams() = default;
  WorkerGroupParams(int32_t standby, int32_t threads, Duration reclaim, int32_t compatibility)
      : standby_policy(standby),
        max_threads(threads),
        reclaim_time(reclaim),
        backward_compatibility(compatibility) {}

  std::string name;
  int32_t priority_hint = kThreadPriorityNormal;  // 0 to 3, 0 the lowest
  int32_t standby_policy = 0;                     // 1 keeps one worker alive from the start
  int32_t max_threads = 1;
  Duration reclaim_time;
  int32_t backward_compatibility = 0;  // 1: workers initialise COM
};

// The slot holding, on a worker of a group, that group.
ThreadSlot* GetCurrentWorkerGroupSlot();

class WorkerGroup {
 public:
  using ReEnqueueCallback = Callback<void(RefPtr<TaskSequence> sequence)>;

  WorkerGroup(std::string name, int32_t priority_hint, ReEnqueueCallback re_enqueue,
              PoolTaskTracker* tracker, DelayedTaskForwarder* forwarder);
  WorkerGroup(const WorkerGroup&) = delete;
  WorkerGroup& operator=(const WorkerGroup&) = delete;
  virtual ~WorkerGroup();

  virtual RefPtr<TaskRunner> CreateParallelRunner(const TaskTraits& traits);
  virtual RefPtr<TaskRunner> CreateSequencedRunner(const TaskTraits& traits);
  // Queues a sequence that still has tasks; wakes a worker unless called from one of this group.
  virtual void ReEnqueueSequence(RefPtr<TaskSequence> sequence, const SequenceSortKey& key);
  // Admits the task (false: refused and deleted); a delayed one waits on the service thread.
  virtual bool PostTaskWithSequence(std::unique_ptr<PoolTask> task, RefPtr<TaskSequence> sequence);
  virtual void PostTaskWithSequenceNow(std::unique_ptr<PoolTask> task,
                                       RefPtr<TaskSequence> sequence);

  // Makes the workers (a group without any is a fatal trap).
  void Start(const WorkerGroupParams& params);

  // Joins every worker (after forbidding detaching) and signals the joined event.
  void JoinAll();
  void DisallowDetach() { detach_disallowed_.store(1, std::memory_order_release); }

  // Blocks until every worker is on the idle stack.
  void WaitForAllWorkersIdle();

  const std::string& name() const { return name_; }
  size_t NumberOfWorkers() const { return workers_.size(); }
  PoolWorker* worker(size_t index) const { return workers_[index].get(); }
  Histogram* detach_duration_histogram() const { return detach_duration_; }
  Histogram* tasks_before_detach_histogram() const { return tasks_before_detach_; }
  Histogram* tasks_between_waits_histogram() const { return tasks_between_waits_; }

 private:
  class Delegate;
  friend class Delegate;

  // Wakes one idle worker to look for work, unless one already woken is still looking (it will
  // find the new work, and wakes the next worker itself if more is left).
  void WakeUpOneWorker();
  // With the queue lock held, by the worker: it has looked for work (found or not).
  void StopSearching(PoolWorker* worker);
  // With the queue lock held (queue lock, then idle lock).
  void AddToIdleStack(PoolWorker* worker);
  void RemoveFromIdleStack(PoolWorker* worker);
  bool IsOnTopOfIdleStack(PoolWorker* worker);

  const std::string name_;
  const int32_t priority_hint_;
  ReEnqueueCallback re_enqueue_;
  LockWord queue_lock_;
  SequencePriorityQueue queue_;              // guarded by queue_lock_
  std::vector<RefPtr<PoolWorker>> workers_;  // fixed after Start
  Duration reclaim_time_;
  LockWord idle_lock_;
  std::vector<PoolWorker*> idle_stack_;  // guarded by idle_lock_; top = back
  // The stack's size, written under idle_lock_ and read without it by WakeUpOneWorker.
  std::atomic<size_t> idle_count_{0};
  // Workers woken to look for work that have not looked yet. Raised under the idle lock when a
  // worker is woken, lowered under the queue lock when it looks, so that a post (which queues
  // under the queue lock, then reads this) either is seen by the looking worker or sees it gone.
  std::atomic<int32_t> searching_count_{0};
  ConditionVariable all_idle_{&idle_lock_};
  int32_t wake_ups_before_start_ = 0;  // guarded by idle_lock_
  bool started_ = false;               // guarded by idle_lock_
  std::atomic<bool> started_flag_{false};
  SignalEvent joined_{SignalEvent::kManualReset, SignalEvent::kNotSignaled};
  std::atomic<int32_t> detach_disallowed_{0};
  Histogram* detach_duration_;
  Histogram* tasks_before_detach_;
  Histogram* tasks_between_waits_;
  PoolTaskTracker* const tracker_;
  DelayedTaskForwarder* const forwarder_;
};

// Gives every task a new sequence of its group.
class ParallelTaskRunner final : public TaskRunner {
 public:
  ParallelTaskRunner(const TaskTraits& traits, WorkerGroup* group)
      : traits_(traits), group_(group) {}

  bool PostTaskAfter(const CodeLocation& location, BoundCallback task, Duration delay) override;
  // True on any worker of the runner's group.
  bool IsCurrentSequence() const override;
  bool PostOuterRunTaskAfter(const CodeLocation& location, BoundCallback task,
                             Duration delay) override;

 private:
  ~ParallelTaskRunner() override = default;

  const TaskTraits traits_;
  WorkerGroup* const group_;
};

// Keeps one sequence for its lifetime: its tasks run one at a time, in posting order.
class SequencedPoolTaskRunner final : public TaskRunner {
 public:
  SequencedPoolTaskRunner(const TaskTraits& traits, WorkerGroup* group)
      : sequence_(MakeRefCounted<TaskSequence>()), traits_(traits), group_(group) {}

  bool PostTaskAfter(const CodeLocation& location, BoundCallback task, Duration delay) override;
  // True while the calling thread runs a task of the runner's sequence.
  bool IsCurrentSequence() const override;
  bool PostOuterRunTaskAfter(const CodeLocation& location, BoundCallback task,
                             Duration delay) override {
    return PostTaskAfter(location, std::move(task), delay);
  }

 private:
  ~SequencedPoolTaskRunner() override = default;

  const RefPtr<TaskSequence> sequence_;
  const TaskTraits traits_;
  WorkerGroup* const group_;
};

}  // namespace base

#endif  // BASE_TASKS_WORKER_GROUP_H_
