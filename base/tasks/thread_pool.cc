#include "base/tasks/thread_pool.h"

#include <algorithm>
#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/os/os_description.h"

namespace base {

namespace {

struct GroupRow {
  const char* suffix;
  int32_t priority_hint;
};
// In group-index order.
constexpr GroupRow kGroupRows[4] = {
    {"Background", kThreadPriorityLowered},
    {"BackgroundBlocking", kThreadPriorityLowered},
    {"Foreground", kThreadPriorityNormal},
    {"ForegroundBlocking", kThreadPriorityNormal},
};

// The timer slack value that asks for the largest slack.
constexpr int32_t kMaximumTimerSlack = 1;

}  // namespace

int32_t GetGroupIndexForTraits(TaskTraits traits) {
  const bool blocking = traits.may_block || traits.with_sync_primitives;
  const bool background = traits.priority == kBackgroundPriority;
  return (background ? 0 : 2) + (blocking ? 1 : 0);
}

std::unique_ptr<ThreadPool> ThreadPool::Create(const std::string& name_prefix,
                                               const std::vector<WorkerGroupParams>& inputs) {
  KILN_CHECK(inputs.size() == 4, "a thread pool takes four group records");
  std::vector<WorkerGroupParams> params;
  for (size_t i = 0; i < 4; ++i) {
    WorkerGroupParams group(inputs[i].standby_policy, inputs[i].max_threads, inputs[i].reclaim_time,
                            inputs[i].backward_compatibility);
    group.name = name_prefix + kGroupRows[i].suffix;
    group.priority_hint = kGroupRows[i].priority_hint;
    params.push_back(std::move(group));
  }
  std::unique_ptr<ThreadPool> pool(new ThreadPool());
  pool->Start(params);
  return pool;
}

ThreadPool::ThreadPool()
    : service_thread_("ThreadPoolServiceThread"),
      group_index_(BindRepeating(&GetGroupIndexForTraits)) {}

void ThreadPool::Start(const std::vector<WorkerGroupParams>& params) {
  LoopThreadOptions options;
  options.timer_slack = kMaximumTimerSlack;
  KILN_CHECK(service_thread_.LaunchWith(options), "the thread pool's service thread did not start");
  tracker_ = std::make_unique<PoolTaskTracker>();
  forwarder_ = std::make_unique<DelayedTaskForwarder>(service_thread_.Runner());
  dedicated_ = std::make_unique<DedicatedWorkerManager>(params, group_index_, tracker_.get(),
                                                        forwarder_.get());
  WorkerGroup::ReEnqueueCallback re_enqueue =
      BindRepeating(&ThreadPool::ReEnqueueSequenceInGroup, this);
  for (const WorkerGroupParams& record : params) {
    groups_.push_back(std::make_unique<WorkerGroup>(record.name, record.priority_hint, re_enqueue,
                                                    tracker_.get(), forwarder_.get()));
    groups_.back()->Start(record);
  }
}

ThreadPool::~ThreadPool() {
  // Note: the groups' workers use the groups, the tracker and the forwarder to the end of their
  // current task; destroying those under running workers would free them while in use.
  if (!joined_) JoinAll();
  groups_.clear();
  group_index_.Reset();
  dedicated_.reset();
  forwarder_.reset();
  tracker_.reset();
  service_thread_.Shutdown();
}

WorkerGroup* ThreadPool::GroupFor(const TaskTraits& traits) const {
  return groups_[group_index_.Run(traits)].get();
}

void ThreadPool::PostDelayedTaskWithTraits(const CodeLocation& location, const TaskTraits& traits,
                                           BoundCallback task, Duration delay) {
  GroupFor(traits)->PostTaskWithSequence(PoolTask::Create(location, std::move(task), traits, delay),
                                         MakeRefCounted<TaskSequence>());
}

RefPtr<TaskRunner> ThreadPool::CreateParallelRunner(const TaskTraits& traits) {
  return GroupFor(traits)->CreateParallelRunner(traits);
}

RefPtr<TaskRunner> ThreadPool::CreateSequencedRunner(const TaskTraits& traits) {
  return GroupFor(traits)->CreateSequencedRunner(traits);
}

RefPtr<TaskRunner> ThreadPool::CreateDedicatedRunner(const TaskTraits& traits,
                                                     int32_t thread_mode) {
  return dedicated_->CreateDedicatedRunner(traits, thread_mode);
}

RefPtr<TaskRunner> ThreadPool::CreateComDedicatedRunner(const TaskTraits& traits,
                                                        int32_t thread_mode) {
  return dedicated_->CreateComDedicatedRunner(traits, thread_mode);
}

std::vector<Histogram*> ThreadPool::GetHistograms() const {
  std::vector<Histogram*> histograms;
  for (const auto& group : groups_) {
    histograms.push_back(group->detach_duration_histogram());
    histograms.push_back(group->tasks_between_waits_histogram());
  }
  return histograms;
}

int64_t ThreadPool::GetMaxConcurrentTasks(const TaskTraits& traits) const {
  return static_cast<int64_t>(GroupFor(traits)->NumberOfWorkers());
}

void ThreadPool::Shutdown() {
  tracker_->Shutdown();
  tracker_->SignalFlushCondition();
}

void ThreadPool::Flush() { tracker_->Flush(); }

void ThreadPool::JoinAll() {
  joined_ = true;
  dedicated_->JoinAll();
  for (const auto& group : groups_) group->DisallowDetach();
  for (const auto& group : groups_) group->JoinAll();
  service_thread_.Shutdown();
}

void ThreadPool::ReEnqueueSequenceInGroup(RefPtr<TaskSequence> sequence) {
  SequenceSortKey key;
  TaskTraits traits;
  if (!sequence->GetSortKeyAndTraits(&key, &traits)) return;
  // The sequence moves to the group of its most urgent queued task.
  GroupFor(traits)->ReEnqueueSequence(std::move(sequence), key);
}

ThreadPoolInputs DefaultThreadPoolInputs(int32_t processor_count) {
  const Duration reclaim = Duration::FromSeconds(30);
  return {
      WorkerGroupParams(0, 1, reclaim, 0),
      WorkerGroupParams(0, 2, reclaim, 0),
      WorkerGroupParams(0, std::max(1, processor_count), reclaim, 0),
      WorkerGroupParams(0, std::max(2, processor_count), reclaim, 0),
  };
}

void CreateDefaultThreadPool(const std::string& name_prefix) {
  SetThreadPoolInstance(name_prefix, DefaultThreadPoolInputs(GetOsDescription().processor_count));
}

void SetThreadPoolInstance(const std::string& name_prefix, const ThreadPoolInputs& inputs) {
  SetProcessWorkScheduler(ThreadPool::Create(name_prefix, inputs));
}

ThreadPool* GetThreadPoolInstance() { return dynamic_cast<ThreadPool*>(GetProcessWorkScheduler()); }

}  // namespace base
