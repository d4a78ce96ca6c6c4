// TaskWorker: a pool of operating-system threads, started on demand up to a fixed maximum, that
// run posted tasks from one shared pending set; its task runners; its threads; sequence ids; and
// the process-wide mode that enables pools or redirects them to the process's scheduler.
//
//   base::EnableTaskWorkers();
//   base::RefPtr<base::TaskWorker> pool = base::MakeRefCounted<base::TaskWorker>(4, "Files", 1);
//   base::SequenceId files = pool->SequenceIdForName("files");
//   base::RefPtr<base::TaskRunner> writer = pool->MakeSequenceRunner(files);
//   writer->PostTask(KILN_FROM_HERE, std::move(write_task));
//   ...
//   pool->Shutdown(0);   // before the last reference goes
//
// Tasks of one sequence never run at the same time and run in due order; behaviour at shutdown
// follows each task's WorkerStopPolicy (base/tasks/task_worker_state.h). The pool is used from any
// thread through counted references; it is never destroyed on one of its own threads (the last
// release there hands the destruction to the creator's thread).

#ifndef BASE_TASKS_TASK_WORKER_H_
#define BASE_TASKS_TASK_WORKER_H_

#include <stdint.h>

#include <atomic>
#include <memory>
#include <string>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_worker_state.h"
#include "base/threads/prefixed_thread.h"
#include "win/kernel/handles.h"

namespace base {

// The process-wide mode of pools: 0 not enabled, 1 enabled, 2 redirected to the process's
// scheduler. Written once at start-up, before pools are used.
enum class TaskWorkerModeValue : int32_t { kDisabled = 0, kEnabled = 1, kRedirected = 2 };
TaskWorkerModeValue TaskWorkerMode();
void EnableTaskWorkers();
bool TaskWorkersEnabled();
// Sends every pool's tasks to the process's scheduler from now on (set by the scheduler's set-up).
void RedirectTaskWorkersToScheduler();

namespace internal {
// Tests switch modes between cases; nothing else may.
void SetTaskWorkerModeForTesting(TaskWorkerModeValue mode);
}  // namespace internal

// A new process-wide sequence id (the first is 1).
SequenceId AllocateSequenceId();

// One thread of a pool, named after the pool's prefix and its number ("Files2/<thread id>").
// Owned by the pool's state from the moment its loop starts; joined and destroyed with it.
class TaskWorkerThread final : public PrefixedThread {
 public:
  TaskWorkerThread(RefPtr<TaskWorker> pool, uint64_t number, const std::string& name_prefix);
  TaskWorkerThread(const TaskWorkerThread&) = delete;
  TaskWorkerThread& operator=(const TaskWorkerThread&) = delete;

  // The pool's prefix followed by the thread's number.
  const std::string& name() const { return name_prefix(); }

  // What the thread runs or destroys right now; written only by the thread itself.
  SequenceId current_sequence_id() const {
    return current_sequence_id_.load(std::memory_order_relaxed);
  }
  WorkerStopPolicy current_behaviour() const {
    return static_cast<WorkerStopPolicy>(current_behaviour_.load(std::memory_order_relaxed));
  }
  bool running() const { return running_.load(std::memory_order_relaxed); }
  // The pool, while the thread runs its loop (read on the thread itself).
  TaskWorker* pool() const { return pool_.get(); }
  void SetCurrentTask(SequenceId sequence_id, WorkerStopPolicy behaviour) {
    current_sequence_id_.store(sequence_id, std::memory_order_relaxed);
    current_behaviour_.store(static_cast<int32_t>(behaviour), std::memory_order_relaxed);
  }
  void SetRunning(bool running) { running_.store(running, std::memory_order_relaxed); }

 private:
  void RunThread() override;

  RefPtr<TaskWorker> pool_;
  std::atomic<SequenceId> current_sequence_id_{0};
  std::atomic<int32_t> current_behaviour_{static_cast<int32_t>(WorkerStopPolicy::kBlockShutdown)};
  std::atomic<bool> running_{false};
};

// The calling thread's TaskWorkerThread, or null on any other thread.
TaskWorkerThread* GetCurrentTaskWorkerThread();

// The pool itself is a TaskRunner: a post without delay is a must-run task (behaviour 2), a
// delayed post a skip-on-shutdown one (behaviour 1); it runs tasks on every pool thread.
class TaskWorker : public TaskRunner {
 public:
  // Made with one reference by its owner on a thread that has a current ordered runner, where the
  // pool is destroyed when its last reference goes on one of its own threads.
  TaskWorker(uint64_t max_threads, std::string name_prefix, int32_t priority);

  bool PostTaskAfter(const CodeLocation& location, BoundCallback task, Duration delay) override;
  bool IsCurrentSequence() const override { return state_->IsWorkerThread(); }
  bool PostOuterRunTaskAfter(const CodeLocation& location, BoundCallback task,
                             Duration delay) override {
    return PostTaskAfter(location, std::move(task), delay);
  }

  // A runner of tasks without a sequence, all with `behaviour` (delayed ones with behaviour 1).
  RefPtr<TaskRunner> MakeRunner(WorkerStopPolicy behaviour);
  // A runner of the tasks of one sequence.
  RefPtr<TaskRunner> MakeSequenceRunner(SequenceId sequence_id, WorkerStopPolicy behaviour);
  RefPtr<TaskRunner> MakeSequenceRunner(SequenceId sequence_id) {
    return MakeSequenceRunner(sequence_id, WorkerStopPolicy::kBlockShutdown);
  }

  // Sequence ids bound to names in this pool (the same name in two pools gives two ids).
  SequenceId SequenceIdForName(const std::string& name) { return state_->SequenceIdForName(name); }
  void Shutdown(int32_t must_run_allowance) { state_->Shutdown(must_run_allowance); }

  TaskWorkerState* state() const { return state_.get(); }

 protected:
  ~TaskWorker() override;
  void OnLastRelease() const override;

 private:
  static void DeletePool(const TaskWorker* pool);

  RefPtr<TaskRunner> creator_runner_;
  std::unique_ptr<TaskWorkerState> state_;
};

// Posts tasks without a sequence to a pool with one fixed behaviour.
class WorkerTaskRunner final : public TaskRunner {
 public:
  WorkerTaskRunner(RefPtr<TaskWorker> pool, WorkerStopPolicy behaviour)
      : pool_(std::move(pool)), behaviour_(behaviour) {}

  bool PostTaskAfter(const CodeLocation& location, BoundCallback task, Duration delay) override;
  bool IsCurrentSequence() const override { return pool_->state()->IsWorkerThread(); }
  bool PostOuterRunTaskAfter(const CodeLocation& location, BoundCallback task,
                             Duration delay) override {
    return PostTaskAfter(location, std::move(task), delay);
  }

 private:
  ~WorkerTaskRunner() override = default;

  RefPtr<TaskWorker> pool_;
  const WorkerStopPolicy behaviour_;
};

// Posts the tasks of one sequence of a pool.
class WorkerOrderedRunner final : public TaskRunner {
 public:
  WorkerOrderedRunner(RefPtr<TaskWorker> pool, SequenceId sequence_id, WorkerStopPolicy behaviour)
      : pool_(std::move(pool)), sequence_id_(sequence_id), behaviour_(behaviour) {}

  bool PostTaskAfter(const CodeLocation& location, BoundCallback task, Duration delay) override;
  // True only on a pool thread that runs (or destroys) a task of this sequence.
  bool IsCurrentSequence() const override {
    return pool_->state()->IsRunningSequence(sequence_id_);
  }
  bool PostOuterRunTaskAfter(const CodeLocation& location, BoundCallback task,
                             Duration delay) override {
    return PostTaskAfter(location, std::move(task), delay);
  }

  SequenceId sequence_id() const { return sequence_id_; }

 private:
  ~WorkerOrderedRunner() override = default;

  RefPtr<TaskWorker> pool_;
  const SequenceId sequence_id_;
  const WorkerStopPolicy behaviour_;
};

}  // namespace base

#endif  // BASE_TASKS_TASK_WORKER_H_
