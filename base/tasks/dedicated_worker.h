// Dedicated pool workers: a DedicatedTaskRunner runs every task on one and the same thread of its
// own (for thread-affine interfaces), optionally a COM single-threaded apartment whose thread also
// dispatches the window messages of its queue. The DedicatedWorkerManager of the thread pool makes
// one PoolWorker per runner; its thread is made at the first post and told to leave when the
// runner goes.
//
//   base::RefPtr<base::TaskRunner> runner = pool->CreateDedicatedRunner(traits, 0);
//   runner->PostTask(KILN_FROM_HERE, std::move(task));   // always on the same thread
//
// The manager's lock guards its worker list; each delegate's lock guards its sequence. Posting may
// come from any thread; the delegates run on their worker's thread.

#ifndef BASE_TASKS_DEDICATED_WORKER_H_
#define BASE_TASKS_DEDICATED_WORKER_H_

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
#include "base/tasks/worker_group.h"

namespace base {

class DedicatedTaskRunner;

class DedicatedWorkerManager {
 public:
  using GroupIndexCallback = Callback<int32_t(TaskTraits traits)>;

  DedicatedWorkerManager(std::vector<WorkerGroupParams> params, GroupIndexCallback group_index,
                         PoolTaskTracker* tracker, DelayedTaskForwarder* forwarder);
  DedicatedWorkerManager(const DedicatedWorkerManager&) = delete;
  DedicatedWorkerManager& operator=(const DedicatedWorkerManager&) = delete;
  ~DedicatedWorkerManager();

  // A runner with a worker of its own (thread mode has no effect: every runner gets one).
  RefPtr<TaskRunner> CreateDedicatedRunner(const TaskTraits& traits, int32_t thread_mode);
  RefPtr<TaskRunner> CreateComDedicatedRunner(const TaskTraits& traits, int32_t thread_mode);

  // Forgets the worker and tells its thread to leave.
  void UnregisterWorker(PoolWorker* worker);
  // Joins every registered worker.
  void JoinAll();

  PoolTaskTracker* tracker() const { return tracker_; }
  DelayedTaskForwarder* forwarder() const { return forwarder_; }

 private:
  RefPtr<TaskRunner> CreateRunner(const TaskTraits& traits, bool com);

  const std::vector<WorkerGroupParams> params_;
  GroupIndexCallback group_index_;
  PoolTaskTracker* const tracker_;
  DelayedTaskForwarder* const forwarder_;
  LockWord lock_;
  std::vector<RefPtr<PoolWorker>> workers_;  // guarded by lock_
  int32_t next_worker_number_ = 0;           // guarded by lock_
};

class DedicatedTaskRunner final : public TaskRunner {
 public:
  DedicatedTaskRunner(DedicatedWorkerManager* manager, const TaskTraits& traits,
                      RefPtr<PoolWorker> worker)
      : manager_(manager), traits_(traits), worker_(std::move(worker)) {}

  bool PostTaskAfter(const CodeLocation& location, BoundCallback task, Duration delay) override;
  // True on the worker's thread once it has started.
  bool IsCurrentSequence() const override;
  bool PostOuterRunTaskAfter(const CodeLocation& location, BoundCallback task,
                             Duration delay) override {
    return PostTaskAfter(location, std::move(task), delay);
  }

  // Queues an admitted task on the worker's sequence and wakes it (a task for a worker whose
  // thread has left is deleted).
  void PostTaskNow(std::unique_ptr<PoolTask> task);

 private:
  // Unregisters the worker, which tells its thread to leave.
  ~DedicatedTaskRunner() override;

  DedicatedWorkerManager* const manager_;
  const TaskTraits traits_;
  // Keeps the worker object alive for the runner; the manager's reference keeps it registered.
  const RefPtr<PoolWorker> worker_;
};

}  // namespace base

#endif  // BASE_TASKS_DEDICATED_WORKER_H_
