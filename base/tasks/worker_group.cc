#include "base/tasks/worker_group.h"

#include <algorithm>
#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/metrics/histogram.h"
#include "base/sync/held_lock.h"
#include "base/tasks/internal/lazy_thread_slot.h"
#include "base/threads/os_thread.h"

namespace base {

namespace {

constinit internal::LazyThreadSlot g_current_worker_group_slot;

int32_t WholeMilliseconds(Duration duration) {
  if (duration.IsMax()) return INT32_MAX;
  return static_cast<int32_t>(std::clamp<int64_t>(duration.ToMilliseconds(), 0, INT32_MAX));
}

int32_t CountSample(int64_t count) { return static_cast<int32_t>(std::min<int64_t>(count, 1000)); }

}  // namespace

ThreadSlot* GetCurrentWorkerGroupSlot() { return g_current_worker_group_slot.Get(); }

// What a worker of a group does; touched only by that worker's thread.
class WorkerGroup::Delegate final : public PoolWorkerDelegate {
 public:
  Delegate(WorkerGroup* group, int32_t index) : group_(group), index_(index) {}

  void OnMainEntry(PoolWorker* worker) override {
    worker_ = worker;
    if (!last_detach_time_.IsNull() && group_->detach_duration_ != nullptr) {
      group_->detach_duration_->Add(WholeMilliseconds(MonotonicTime::Now() - last_detach_time_));
    }
    OsThread::SetName("ThreadPool" + group_->name_ + "Worker" + std::to_string(index_));
    GetCurrentWorkerGroupSlot()->Set(group_);
    idle_start_time_ = MonotonicTime();
  }

  RefPtr<TaskSequence> GetWork(PoolWorker* worker) override {
    if (last_get_work_returned_nothing_ && !detached_since_last_get_work_) {
      if (group_->tasks_between_waits_ != nullptr) {
        group_->tasks_between_waits_->Add(CountSample(tasks_since_last_wait_));
      }
      tasks_since_last_wait_ = 0;
    }
    RefPtr<TaskSequence> sequence;
    bool more_work;
    {
      HeldLock held(&group_->queue_lock_);
      group_->StopSearching(worker);
      if (group_->queue_.empty()) {
        group_->AddToIdleStack(worker);
        if (idle_start_time_.IsNull()) idle_start_time_ = MonotonicTime::Now();
        last_get_work_returned_nothing_ = true;
        detached_since_last_get_work_ = false;
        return nullptr;
      }
      sequence = group_->queue_.Pop();
      more_work = !group_->queue_.empty();
    }
    group_->RemoveFromIdleStack(worker);
    // Work left for another worker: the posts that queued it may have skipped the wake-up while
    // this worker was looking.
    if (more_work) group_->WakeUpOneWorker();
    idle_start_time_ = MonotonicTime();
    last_get_work_returned_nothing_ = false;
    detached_since_last_get_work_ = false;
    return sequence;
  }

  void OnMainExit() override {
    // A thread that leaves while woken to look for work (asked to exit) hands the search on.
    bool was_searching;
    {
      HeldLock held(&group_->queue_lock_);
      was_searching = worker_ != nullptr && worker_->searching.load(std::memory_order_relaxed);
      if (worker_ != nullptr) group_->StopSearching(worker_);
    }
    if (was_searching) group_->WakeUpOneWorker();
  }

  void DidRunTask() override {
    ++tasks_since_last_wait_;
    ++tasks_since_last_detach_;
  }

  void ReEnqueueSequence(RefPtr<TaskSequence> sequence) override {
    group_->re_enqueue_.Run(std::move(sequence));
  }

  Duration GetSleepTimeout() override { return group_->reclaim_time_; }

  bool CanDetach(PoolWorker* worker) override {
    return !idle_start_time_.IsNull() &&
           MonotonicTime::Now() - idle_start_time_ > group_->reclaim_time_ &&
           !group_->IsOnTopOfIdleStack(worker) &&
           group_->detach_disallowed_.load(std::memory_order_acquire) == 0;
  }

  void OnDetach() override {
    if (group_->tasks_before_detach_ != nullptr) {
      group_->tasks_before_detach_->Add(CountSample(tasks_since_last_detach_));
    }
    tasks_since_last_detach_ = 0;
    detached_since_last_get_work_ = true;
    last_detach_time_ = MonotonicTime::Now();
  }

 private:
  WorkerGroup* const group_;
  PoolWorker* worker_ = nullptr;
  MonotonicTime last_detach_time_;
  MonotonicTime idle_start_time_;
  bool last_get_work_returned_nothing_ = false;
  bool detached_since_last_get_work_ = false;
  int64_t tasks_since_last_wait_ = 0;
  int64_t tasks_since_last_detach_ = 0;
  const int32_t index_;
};

WorkerGroup::WorkerGroup(std::string name, int32_t priority_hint, ReEnqueueCallback re_enqueue,
                         PoolTaskTracker* tracker, DelayedTaskForwarder* forwarder)
    : name_(std::move(name)),
      priority_hint_(priority_hint),
      re_enqueue_(std::move(re_enqueue)),
      detach_duration_(Histogram::GetOrCreateForDurations(
          "ThreadPool.DetachDuration." + name_ + ".Worker", Duration::FromMilliseconds(1),
          Duration::FromSeconds(3600), 50, 1)),
      tasks_before_detach_(Histogram::GetOrCreate(
          "ThreadPool.NumTasksBeforeDetach." + name_ + ".Worker", 1, 1000, 50, 1)),
      tasks_between_waits_(Histogram::GetOrCreate(
          "ThreadPool.NumTasksBetweenWaits." + name_ + ".Worker", 1, 100, 50, 1)),
      tracker_(tracker),
      forwarder_(forwarder) {}

WorkerGroup::~WorkerGroup() = default;

void WorkerGroup::Start(const WorkerGroupParams& params) {
  reclaim_time_ = params.reclaim_time;
  std::vector<PoolWorker*> to_wake;
  {
    HeldLock held(&idle_lock_);
    const int32_t count = std::max(params.max_threads, 0);
    std::vector<RefPtr<PoolWorker>> workers(count);
    const int32_t alive = wake_ups_before_start_ + (params.standby_policy == 1 ? 1 : 0);
    for (int32_t index = count - 1; index >= 0; --index) {
      RefPtr<PoolWorker> worker =
          PoolWorker::Create(priority_hint_, std::make_unique<Delegate>(this, index), tracker_,
                             /*create_detached=*/index >= alive, params.backward_compatibility);
      if (worker == nullptr) break;
      if (index < wake_ups_before_start_) {
        // Woken to look for work, as WakeUpOneWorker marks the workers it wakes: a worker that
        // finds more work queued then wakes nobody else while these still look.
        worker->searching.store(true, std::memory_order_relaxed);
        searching_count_.fetch_add(1, std::memory_order_relaxed);
        to_wake.push_back(worker.get());
      } else {
        idle_stack_.push_back(worker.get());
        worker->on_idle_stack.store(true, std::memory_order_release);
      }
      workers[index] = std::move(worker);
    }
    // Workers whose thread could not be made leave holes at the low indexes; they are dropped.
    workers.erase(std::remove(workers.begin(), workers.end(), nullptr), workers.end());
    KILN_CHECK(!workers.empty(), "a worker group without workers");
    workers_ = std::move(workers);
    idle_count_.store(idle_stack_.size(), std::memory_order_release);
    started_ = true;
    started_flag_.store(true, std::memory_order_release);
  }
  for (PoolWorker* worker : to_wake) {
    if (worker->WakeUp()) continue;
    // Nothing was woken: it will not look.
    HeldLock held(&queue_lock_);
    StopSearching(worker);
  }
}

void WorkerGroup::JoinAll() {
  DisallowDetach();
  for (const RefPtr<PoolWorker>& worker : workers_) worker->Join();
  joined_.Raise();
}

void WorkerGroup::WaitForAllWorkersIdle() {
  HeldLock held(&idle_lock_);
  while (idle_stack_.size() < workers_.size()) all_idle_.Wait();
}

RefPtr<TaskRunner> WorkerGroup::CreateParallelRunner(const TaskTraits& traits) {
  return MakeRefCounted<ParallelTaskRunner>(traits, this);
}

RefPtr<TaskRunner> WorkerGroup::CreateSequencedRunner(const TaskTraits& traits) {
  return MakeRefCounted<SequencedPoolTaskRunner>(traits, this);
}

bool WorkerGroup::PostTaskWithSequence(std::unique_ptr<PoolTask> task,
                                       RefPtr<TaskSequence> sequence) {
  if (!tracker_->WillPostTask(task.get())) return false;  // the task and the sequence are dropped
  if (task->is_delayed()) {
    forwarder_->PostDelayedTask(
        std::move(task),
        BindOnce(
            [](WorkerGroup* group, RefPtr<TaskSequence> sequence, std::unique_ptr<PoolTask> task) {
              group->PostTaskWithSequenceNow(std::move(task), std::move(sequence));
            },
            this, std::move(sequence)));
    return true;
  }
  PostTaskWithSequenceNow(std::move(task), std::move(sequence));
  return true;
}

void WorkerGroup::PostTaskWithSequenceNow(std::unique_ptr<PoolTask> task,
                                          RefPtr<TaskSequence> sequence) {
  if (!sequence->PushTask(std::move(task))) return;
  const SequenceSortKey key = sequence->GetSortKey();
  {
    HeldLock held(&queue_lock_);
    queue_.Push(std::move(sequence), key);
  }
  WakeUpOneWorker();
}

void WorkerGroup::ReEnqueueSequence(RefPtr<TaskSequence> sequence, const SequenceSortKey& key) {
  {
    HeldLock held(&queue_lock_);
    queue_.Push(std::move(sequence), key);
  }
  // A worker of this group goes back to its loop and finds the sequence anyway.
  if (GetCurrentWorkerGroupSlot()->Get() != this) WakeUpOneWorker();
}

void WorkerGroup::StopSearching(PoolWorker* worker) {
  if (worker->searching.exchange(false, std::memory_order_relaxed)) {
    searching_count_.fetch_sub(1, std::memory_order_relaxed);
  }
}

void WorkerGroup::WakeUpOneWorker() {
  // Optimization: with no idle worker there is nobody to wake, and the lock is not needed. A
  // worker only joins the stack while it holds the queue lock and finds the queue empty, so one
  // that found it empty before this sequence was queued is already counted here. Likewise a
  // woken worker still looking for work will find this sequence: it stops looking under the
  // queue lock, after this sequence was queued, or it had stopped before and is not counted.
  if (started_flag_.load(std::memory_order_acquire) &&
      (idle_count_.load(std::memory_order_acquire) == 0 ||
       searching_count_.load(std::memory_order_acquire) > 0)) {
    return;
  }
  PoolWorker* worker = nullptr;
  {
    HeldLock held(&idle_lock_);
    if (!started_) {
      ++wake_ups_before_start_;
      return;
    }
    if (!idle_stack_.empty()) {
      worker = idle_stack_.back();
      idle_stack_.pop_back();
      worker->on_idle_stack.store(false, std::memory_order_release);
      idle_count_.store(idle_stack_.size(), std::memory_order_release);
      if (!worker->searching.exchange(true, std::memory_order_relaxed)) {
        searching_count_.fetch_add(1, std::memory_order_relaxed);
      }
    }
  }
  if (worker == nullptr || worker->WakeUp()) return;
  // Nothing was woken (the worker is joined): it will not look.
  HeldLock held(&queue_lock_);
  StopSearching(worker);
}

void WorkerGroup::AddToIdleStack(PoolWorker* worker) {
  HeldLock held(&idle_lock_);
  if (worker->on_idle_stack.load(std::memory_order_relaxed)) return;
  idle_stack_.push_back(worker);
  worker->on_idle_stack.store(true, std::memory_order_release);
  idle_count_.store(idle_stack_.size(), std::memory_order_release);
  if (idle_stack_.size() == workers_.size()) all_idle_.Broadcast();
}

void WorkerGroup::RemoveFromIdleStack(PoolWorker* worker) {
  // Optimization: only the worker itself puts itself on the stack, so when it reads that it is
  // not there, it is not.
  if (!worker->on_idle_stack.load(std::memory_order_acquire)) return;
  HeldLock held(&idle_lock_);
  worker->on_idle_stack.store(false, std::memory_order_release);
  auto it = std::find(idle_stack_.begin(), idle_stack_.end(), worker);
  if (it != idle_stack_.end()) idle_stack_.erase(it);
  idle_count_.store(idle_stack_.size(), std::memory_order_release);
}

bool WorkerGroup::IsOnTopOfIdleStack(PoolWorker* worker) {
  HeldLock held(&idle_lock_);
  return !idle_stack_.empty() && idle_stack_.back() == worker;
}

bool ParallelTaskRunner::PostTaskAfter(const CodeLocation& location, BoundCallback task,
                                       Duration delay) {
  return group_->PostTaskWithSequence(PoolTask::Create(location, std::move(task), traits_, delay),
                                      MakeRefCounted<TaskSequence>());
}

bool ParallelTaskRunner::IsCurrentSequence() const {
  return GetCurrentWorkerGroupSlot()->Get() == group_;
}

bool ParallelTaskRunner::PostOuterRunTaskAfter(const CodeLocation&, BoundCallback, Duration) {
  return false;  // parallel runners have no outer runs to wait for
}

bool SequencedPoolTaskRunner::PostTaskAfter(const CodeLocation& location, BoundCallback task,
                                            Duration delay) {
  std::unique_ptr<PoolTask> pool_task = PoolTask::Create(location, std::move(task), traits_, delay);
  pool_task->sequenced_runner = RefPtr<TaskRunner>(this);
  return group_->PostTaskWithSequence(std::move(pool_task), sequence_);
}

bool SequencedPoolTaskRunner::IsCurrentSequence() const {
  const int32_t token = CurrentSequenceToken();
  return token != -1 && token == sequence_->token();
}

}  // namespace base
