// The shared state of a task worker pool: its pending tasks, the loop every pool thread runs, the
// start of further threads, the clean-up barrier and shutdown.
//
//   TaskWorkerState state(pool, /*max_threads=*/4, "Worker", /*priority=*/1);
//   state.Post(sequence, WorkerStopPolicy::kBlockShutdown, KILN_FROM_HERE, std::move(task),
//              base::Duration());
//   ...
//   state.Shutdown(/*must_run_allowance=*/0);   // before the state is destroyed
//
// One TaskWorker (base/tasks/task_worker.h) owns one state. Every field is guarded by the state's
// one lock; task callbacks, the destruction of dropped tasks and thread starts happen without it.
// Trace events of the pool are opened and closed under the lock, so the trace recorder's locks are
// only ever taken inside it. Pool threads are started on demand, up to the maximum, and leave
// their loop only after shutdown. Any thread may post; RunThread runs on pool threads only.

#ifndef BASE_TASKS_TASK_WORKER_STATE_H_
#define BASE_TASKS_TASK_WORKER_STATE_H_

#include <stdint.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/callback/bound_callback.h"
#include "base/callback/code_location.h"
#include "base/memory/ref_counted_object.h"
#include "base/sync/lock_word.h"
#include "base/tasks/task_runner.h"
#include "base/threads/condition_variable.h"
#include "base/time/time_values.h"

namespace base {

class TaskRunner;
class TaskWorker;
class TaskWorkerThread;
struct TaskTraits;

// What happens to a task when its pool shuts down.
//   pending at shutdown   running at shutdown   posted after shutdown
//   0: dropped            not awaited           refused
//   1: dropped            awaited               refused
//   2: still run          awaited               accepted while the must-run allowance lasts
enum class WorkerStopPolicy : int32_t {
  kContinueOnShutdown = 0,
  kSkipOnShutdown = 1,
  kBlockShutdown = 2,
};

// A sequence of tasks that never run at the same time; 0 means none. Unique in the process.
using SequenceId = int32_t;

// One pending task of a pool.
struct WorkerTask {
  const void* birth = nullptr;  // birth record of the posting location, or null
  int32_t posted_at = 0;        // task-statistics milliseconds, 0 when not measured
  SequenceId sequence_id = 0;
  int32_t trace_counter = 0;
  uint64_t sequence_number = 0;
  WorkerStopPolicy shutdown_behaviour = WorkerStopPolicy::kBlockShutdown;
  CodeLocation posted_from;
  BoundCallback task;
  MonotonicTime due;
};

// Pending order: earlier due first, equal due times in posting order.
struct WorkerTaskOrder {
  bool operator()(const WorkerTask& a, const WorkerTask& b) const {
    return a.due != b.due ? a.due < b.due : a.sequence_number < b.sequence_number;
  }
};

// An optional process-wide hook: while pools are not enabled (TaskWorkerMode 0), every post is
// handed to it, and counts as done, when one is installed. Nothing in the library installs one;
// installing null removes it. Any thread.
using PostHook = void (*)(const CodeLocation& location, BoundCallback task, Duration delay,
                          WorkerStopPolicy behaviour);
void InstallPostHook(PostHook hook);
// Calls the installed hook with the four arguments and answers true; false, with `task`
// untouched, when none is installed.
bool CallInstalledHook(const CodeLocation& location, BoundCallback* task, Duration delay,
                       WorkerStopPolicy behaviour);

// Told about the pool's progress; not owned. Called with no lock held.
class TaskWorkerObserver {
 public:
  virtual ~TaskWorkerObserver() = default;
  virtual void OnWorkQueued() = 0;
  virtual void OnShutdownWaitStarting() = 0;
  virtual void OnPoolDestroyed() = 0;
};

class TaskWorkerState {
 public:
  // `priority` is limited to at most 2; it only matters when the pool is redirected.
  TaskWorkerState(TaskWorker* owner, uint64_t max_threads, std::string name_prefix,
                  int32_t priority);
  TaskWorkerState(const TaskWorkerState&) = delete;
  TaskWorkerState& operator=(const TaskWorkerState&) = delete;
  // Joins every thread (so the pool must have been shut down), then destroys what is pending.
  // Never called on one of the pool's own threads.
  ~TaskWorkerState();

  // Queues a task due after `delay`. False when it was refused (after shutdown, see
  // WorkerStopPolicy); the task is then released before the call returns. An empty task is a
  // fatal trap.
  bool Post(SequenceId sequence_id, WorkerStopPolicy behaviour, const CodeLocation& location,
            BoundCallback task, Duration delay);

  // The loop of one pool thread, run on that thread until shutdown lets it leave. The state owns
  // `thread` from the first step on.
  void RunThread(TaskWorkerThread* thread);

  // Shuts the pool down: from now on only tasks of behaviour 2 are accepted, while the allowance
  // lasts. Waits until every awaited task that runs and every pending must-run task has run. A
  // second call changes nothing. A call during a clean-up pass is a fatal trap.
  void Shutdown(int32_t must_run_allowance);

  // Whether the calling thread is one of the pool's threads.
  bool IsWorkerThread();
  // Whether the calling thread is a pool thread running (or destroying) a task of `id`.
  bool IsRunningSequence(SequenceId id);

  // The id bound to `name` in this pool, allocated on first use.
  SequenceId SequenceIdForName(const std::string& name);

  // Runs one clean-up pass: every due task runs, every task that is not yet due is dropped.
  // Returns once the pass is over; returns at once when the pool has no thread.
  void RunCleanupPass();

  // The observer must outlive the pool (it is told when the pool is destroyed).
  void SetObserver(TaskWorkerObserver* observer);

  int32_t priority() const { return priority_; }

  // Whether some thread holds the state's lock (for tests of the lock order).
  bool IsLockHeldForTesting();

 private:
  enum TakeStatus { kTaskTaken = 0, kNothingRunnable = 1, kNotYetDue = 2 };
  enum CleanupState : int32_t {
    kCleanupRequested = 0,
    kCleanupGathering = 1,
    kCleanupRunning = 2,
    kCleanupFinishing = 3,
    kCleanupIdle = 4,
  };

  // These run with the lock held.
  TakeStatus TakeNextTask(WorkerTask* task, Duration* wait, std::vector<WorkerTask>* dropped);
  uint64_t ClaimThreadStart();
  void PassCleanupBarrier();
  bool IsSequenceFree(SequenceId id) const;

  // Redirected mode: hands the task to the scheduler's runner for its sequence and behaviour.
  bool PostToScheduler(WorkerTask* task, Duration delay);
  RefPtr<TaskRunner> SchedulerRunnerFor(SequenceId sequence_id, const TaskTraits& options);
  uint64_t FlowLinkId(int32_t trace_counter) const;

  // Without the lock.
  void StartThread(uint64_t number);
  void DestroyDropped(TaskWorkerThread* thread, std::vector<WorkerTask>* dropped);
  void NotifyWorkQueued();

  TaskWorker* const owner_;
  LockWord lock_;
  ConditionVariable has_work_{&lock_};
  ConditionVariable can_shutdown_{&lock_};
  const uint64_t max_threads_;
  const std::string name_prefix_;
  std::map<std::string, SequenceId> named_sequences_;
  std::map<uint32_t, std::unique_ptr<TaskWorkerThread>> threads_;
  bool thread_being_created_ = false;
  uint64_t waiting_threads_ = 0;
  uint64_t running_awaited_tasks_ = 0;
  std::set<WorkerTask, WorkerTaskOrder> pending_;
  uint64_t next_sequence_number_ = 0;
  uint64_t pending_must_run_tasks_ = 0;
  std::multiset<SequenceId> running_sequences_;
  int32_t trace_counter_ = 0;
  bool shutdown_called_ = false;
  int32_t must_run_allowance_ = 0;
  int32_t cleanup_state_ = kCleanupIdle;
  uint64_t cleanup_waiters_ = 0;
  ConditionVariable cleanup_{&lock_};
  // Read without the lock: observers are called with no lock held.
  std::atomic<TaskWorkerObserver*> observer_{nullptr};
  const int32_t priority_;
  // Redirected mode: the scheduler's runners by behaviour, by sequence, and the one that answers
  // whether the calling thread is one of the scheduler's.
  RefPtr<TaskRunner> scheduler_runners_[3];
  std::unordered_map<SequenceId, RefPtr<TaskRunner>> sequence_runners_;
  RefPtr<TaskRunner> thread_test_runner_;
};

}  // namespace base

#endif  // BASE_TASKS_TASK_WORKER_STATE_H_
