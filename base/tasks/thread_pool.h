// ThreadPool: the process-wide pool of worker threads. Code anywhere posts a task with TaskTraits
// (priority, whether it may block, what happens to it at shutdown) and an optional delay, or asks
// for a runner with a chosen ordering: parallel, sequenced (one task at a time, in posting order)
// or dedicated (always the same thread, optionally a COM apartment that also pumps window
// messages).
//
//   base::CreateDefaultThreadPool("Browser");            // once, at start-up
//   base::PostPoolTaskWithTraits(KILN_FROM_HERE, base::TaskTraits().MayBlock(), std::move(task));
//   ...
//   base::GetThreadPoolInstance()->Shutdown();           // block-shutdown tasks have run
//   base::GetThreadPoolInstance()->JoinAll();
//
// The pool owns four worker groups chosen by traits (background, background blocking,
// foreground, foreground blocking), the tracker that admits and runs every task, the dedicated
// workers, and a service thread on which delayed tasks wait. Every operation may be called from
// any thread; the members are fixed once the pool is made.

#ifndef BASE_TASKS_THREAD_POOL_H_
#define BASE_TASKS_THREAD_POOL_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/dedicated_worker.h"
#include "base/tasks/loop_thread.h"
#include "base/tasks/pool_task.h"
#include "base/tasks/process_work_scheduler.h"
#include "base/tasks/task_sequence.h"
#include "base/tasks/task_traits.h"
#include "base/tasks/worker_group.h"

namespace base {

class Histogram;

// The group of a task: 0 background, 1 background blocking, 2 foreground, 3 foreground blocking.
int32_t GetGroupIndexForTraits(TaskTraits traits);

class ThreadPool : public ProcessWorkScheduler {
 public:
  // Makes and starts a pool; `inputs` are for groups 0 to 3 (only their standby policy, thread
  // count, reclaim time and backward compatibility are read).
  static std::unique_ptr<ThreadPool> Create(const std::string& name_prefix,
                                            const std::vector<WorkerGroupParams>& inputs);

  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  // Joins the workers first when JoinAll was not called.
  ~ThreadPool() override;

  // ProcessWorkScheduler:
  void PostDelayedTaskWithTraits(const CodeLocation& location, const TaskTraits& traits,
                                 BoundCallback task, Duration delay) override;
  RefPtr<TaskRunner> CreateParallelRunner(const TaskTraits& traits) override;
  RefPtr<TaskRunner> CreateSequencedRunner(const TaskTraits& traits) override;

  RefPtr<TaskRunner> CreateDedicatedRunner(const TaskTraits& traits, int32_t thread_mode);
  RefPtr<TaskRunner> CreateComDedicatedRunner(const TaskTraits& traits, int32_t thread_mode);
  // Per group, its detach-duration then its tasks-between-waits histogram.
  std::vector<Histogram*> GetHistograms() const;
  int64_t GetMaxConcurrentTasks(const TaskTraits& traits) const;
  // From now on only block-shutdown tasks are admitted and run; returns once they all have run.
  void Shutdown();
  // Returns when no undelayed task is pending or shutdown has completed.
  void Flush();
  // Joins the dedicated workers and every group's workers, then stops the service thread.
  void JoinAll();

  WorkerGroup* group(size_t index) const { return groups_[index].get(); }
  PoolTaskTracker* tracker() const { return tracker_.get(); }

 private:
  ThreadPool();
  void Start(const std::vector<WorkerGroupParams>& params);
  void ReEnqueueSequenceInGroup(RefPtr<TaskSequence> sequence);
  WorkerGroup* GroupFor(const TaskTraits& traits) const;

  LoopThread service_thread_;
  std::unique_ptr<PoolTaskTracker> tracker_;
  std::unique_ptr<DelayedTaskForwarder> forwarder_;
  std::unique_ptr<DedicatedWorkerManager> dedicated_;
  DedicatedWorkerManager::GroupIndexCallback group_index_;
  std::vector<std::unique_ptr<WorkerGroup>> groups_;
  bool joined_ = false;
};

// The four input records of ThreadPool::Create, in group order.
using ThreadPoolInputs = std::vector<WorkerGroupParams>;

// The default inputs for `processor_count` processors: 1, 2, max(1, n) and max(2, n) threads,
// reclaim time 30 s.
ThreadPoolInputs DefaultThreadPoolInputs(int32_t processor_count);
// Installs a pool with the default inputs for this machine as the process instance.
void CreateDefaultThreadPool(const std::string& name_prefix);
// Installs a pool with `inputs` as the process instance (deleting the previous one).
void SetThreadPoolInstance(const std::string& name_prefix, const ThreadPoolInputs& inputs);
// The process instance, or null.
ThreadPool* GetThreadPoolInstance();

}  // namespace base

#endif  // BASE_TASKS_THREAD_POOL_H_
