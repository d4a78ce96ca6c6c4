/*
 * Keeps posted tasks in one pending set and runs them on a bounded number of threads, started as
 * work arrives. Post files a task under lock_, then either claims the start of a thread or signals
 * has_work_. Each thread loops in RunThread: it takes a runnable task under the lock, runs it
 * unlocked and comes back for the next. In redirected mode Post passes the task to a runner of the
 * process scheduler instead. After Shutdown the threads drop pending tasks that are not must-run
 * and leave once no must-run task is pending.
 */
#include "base/tasks/task_worker_state.h"

#include <algorithm>
#include <utility>

#include "base/check/check.h"
#include "base/metrics/histogram.h"
#include "base/sync/held_lock.h"
#include "base/tasks/pool_trace_hooks.h"
#include "base/tasks/process_work_scheduler.h"
#include "base/tasks/task_birth_info.h"
#include "base/tasks/task_stats.h"
#include "base/tasks/task_traits.h"
#include "base/tasks/task_worker.h"
#include "base/threads/os_thread.h"
#include "base/threads/thread_context_tracker.h"

namespace base {
namespace {

std::atomic<PostHook> g_post_hook{nullptr};

// Flags of the pool's flow events: link id and process-scoped ids, then flow out or flow in.
constexpr uint32_t kFlowOutFlags = 0x206;
constexpr uint32_t kFlowInFlags = 0x106;

bool IsBlockShutdown(WorkerStopPolicy behaviour) {
  return behaviour == WorkerStopPolicy::kBlockShutdown;
}

// Whole milliseconds of a wait, fractions dropped; the maximum waits without limit.
uint32_t WaitMilliseconds(Duration wait) {
  if (wait.IsMax()) return ConditionVariable::kInfiniteMilliseconds;
  const int64_t milliseconds = wait.ToMilliseconds();
  // A finite wait that reaches the infinite value is cut to one below it, so it stays a timed
  // wait. A wait of 0.4 ms becomes 0, and RunThread then simply looks at the pending set again.
  return milliseconds >= ConditionVariable::kInfiniteMilliseconds
             ? ConditionVariable::kInfiniteMilliseconds - 1
             : static_cast<uint32_t>(milliseconds);
}

}  // namespace

void InstallPostHook(PostHook hook) { g_post_hook.store(hook, std::memory_order_release); }

// The task is moved out only when a hook is installed. On false it is untouched, which lets Post
// go on and queue it.
bool CallInstalledHook(const CodeLocation& location, BoundCallback* task, Duration delay,
                       WorkerStopPolicy behaviour) {
  const PostHook hook = g_post_hook.load(std::memory_order_acquire);
  if (hook == nullptr) return false;
  hook(location, std::move(*task), delay, behaviour);
  return true;
}

TaskWorkerState::TaskWorkerState(TaskWorker* owner, uint64_t max_threads, std::string name_prefix,
                                 int32_t priority)
    : owner_(owner),
      max_threads_(max_threads),
      name_prefix_(std::move(name_prefix)),
      priority_(std::min(priority, 2)) {}

TaskWorkerState::~TaskWorkerState() {
  // No lock: the pool is gone for everyone else. Note: a pool shut down while pools were not
  // enabled did not wake its idle threads; waking them here lets them see the shutdown and leave
  // instead of leaving this join waiting for ever.
  has_work_.Broadcast();
  // The threads use this object's lock and sets until their loops return, so they are joined
  // before anything is torn down. A thread that left its loop at shutdown is still in the map and
  // is joined here too.
  for (auto& [id, thread] : threads_) thread->Join();
  threads_.clear();
  if (TaskWorkerObserver* observer = observer_.load(std::memory_order_acquire)) {
    observer->OnPoolDestroyed();
  }
  for (RefPtr<TaskRunner>& runner : scheduler_runners_) runner.Reset();
  sequence_runners_.clear();
  thread_test_runner_.Reset();
  // Tasks still pending are destroyed without having run, on the destroying thread and after the
  // observer was told.
  pending_.clear();
}

// Returns false when the task was not accepted: refused after shutdown or, in redirected mode, not
// taken by a scheduler runner. The hook is consulted only in disabled mode; without one the task
// is queued as in enabled mode.
bool TaskWorkerState::Post(SequenceId sequence_id, WorkerStopPolicy behaviour,
                           const CodeLocation& location, BoundCallback task, Duration delay) {
  KILN_CHECK(!task.is_empty(), "posting an empty task to a worker pool");
  const TaskWorkerModeValue mode = TaskWorkerMode();
  if (mode == TaskWorkerModeValue::kDisabled &&
      CallInstalledHook(location, &task, delay, behaviour)) {
    return true;
  }
  WorkerTask record;
  if (GetTaskStatsStatus() > kTaskStatsInactive) {
    if (ThreadTaskStats* stats = GetThreadTaskStats()) record.birth = stats->RecordBirth(location);
  }
  record.posted_at = TaskStatsNow();
  record.sequence_id = sequence_id;
  record.shutdown_behaviour = behaviour;
  record.posted_from = location;
  record.task = std::move(task);
  record.due = MonotonicTime::Now() + delay;

  AcquireLockWord(&lock_);
  if (shutdown_called_) {
    // After shutdown only must-run tasks can get in, and each one accepted uses up one unit of the
    // allowance. After Shutdown(2) two such posts succeed and the third is refused; a refused post
    // costs nothing.
    bool refuse = !IsBlockShutdown(behaviour) || must_run_allowance_ <= 0;
    if (!refuse) {
      // A pool thread that is running a task which is not must-run may not add work after
      // shutdown, even while allowance is left. Threads outside the pool are not in the map and
      // pass this test.
      auto it = threads_.find(OsThread::CurrentId());
      refuse = it != threads_.end() && it->second->running() &&
               !IsBlockShutdown(it->second->current_behaviour());
    }
    if (refuse) {
      // The lock goes before the record does, because the task's destructor may call back into the
      // pool and take the lock again.
      lock_.Release();
      return false;  // `record` releases the task here, before returning
    }
    --must_run_allowance_;
  }
  record.trace_counter = trace_counter_++;
  // The flow event is opened and closed with the lock held: trace locks nest inside the pool's.
  PoolTraceScope flow;
  if (flow.hooks() != nullptr) {
    flow.Begin(flow.hooks()->begin_worker_flow, FlowLinkId(record.trace_counter), kFlowOutFlags);
  }
  record.sequence_number = next_sequence_number_++;
  if (mode == TaskWorkerModeValue::kRedirected) {
    const bool posted = PostToScheduler(&record, delay);
    flow.End();
    lock_.Release();
    return posted;
  }
  // Counted in the same locked section as the insert, since Shutdown and the leaving threads take
  // a count of zero to mean that no must-run task is pending.
  if (IsBlockShutdown(behaviour)) ++pending_must_run_tasks_;
  pending_.insert(std::move(record));
  const uint64_t number = ClaimThreadStart();
  flow.End();
  lock_.Release();

  // A started thread finds the task by itself when it enters its loop, so a signal is needed only
  // when no start was claimed. StartThread must run unlocked because its failure path takes the
  // lock.
  if (number != 0) {
    StartThread(number);
  } else {
    has_work_.Signal();
    NotifyWorkQueued();
  }
  return true;
}

// Built from the pool and the task's counter alone, so the flow-out event at the post and the
// flow-in event at the run get the same id and can be linked.
uint64_t TaskWorkerState::FlowLinkId(int32_t trace_counter) const {
  return (static_cast<uint64_t>(static_cast<uint32_t>(trace_counter)) << 32) |
         static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this));
}

bool TaskWorkerState::PostToScheduler(WorkerTask* task, Duration delay) {
  const WorkSchedulerOptions options(true, true, priority_, task->shutdown_behaviour);
  RefPtr<TaskRunner> runner = SchedulerRunnerFor(task->sequence_id, options);
  // Without a scheduler and without a runner kept from earlier, the post fails and Post returns
  // false.
  if (runner == nullptr) return false;
  return runner->PostTaskAfter(task->posted_from, std::move(task->task), delay);
}

RefPtr<TaskRunner> TaskWorkerState::SchedulerRunnerFor(SequenceId sequence_id,
                                                       const WorkSchedulerOptions& options) {
  ProcessWorkScheduler* scheduler = GetProcessWorkScheduler();
  if (sequence_id == 0) {
    RefPtr<TaskRunner>& slot = scheduler_runners_[static_cast<int32_t>(options.shutdown_behavior)];
    // An empty slot is tried again at the next call, so a scheduler installed later is still
    // picked up.
    if (slot == nullptr && scheduler != nullptr) slot = scheduler->RunnerForOptions(options);
    return slot;
  }
  // The first post of a sequence fixes the options of its runner. If a must-run post comes first
  // and a skip-on-shutdown one second, both go through the runner made for must-run; a second
  // runner would lose the order between them.
  RefPtr<TaskRunner>& runner = sequence_runners_[sequence_id];
  if (runner == nullptr && scheduler != nullptr) {
    runner = scheduler->SequencedRunnerForOptions(options);
  }
  return runner;
}

bool TaskWorkerState::IsSequenceFree(SequenceId id) const {
  return id == 0 || running_sequences_.find(id) == running_sequences_.end();
}

// Called with the lock held. Scans in the set's order and passes over tasks whose sequence is
// running. Tasks to be destroyed are moved to `dropped`, because their destructors must not run
// under the lock; the caller passes them to DestroyDropped after releasing it.
TaskWorkerState::TakeStatus TaskWorkerState::TakeNextTask(WorkerTask* task, Duration* wait,
                                                          std::vector<WorkerTask>* dropped) {
  const MonotonicTime now = MonotonicTime::Now();
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (!IsSequenceFree(it->sequence_id)) {
      ++it;
      continue;
    }
    if (shutdown_called_ && !IsBlockShutdown(it->shutdown_behaviour)) {
      // The successor is fetched first, since extracting the node invalidates `it`. The must-run
      // count stays as it is because only tasks of other behaviours get here.
      auto next = std::next(it);
      dropped->push_back(std::move(pending_.extract(it).value()));
      it = next;
      continue;
    }
    // Stopping at the first free task that is not due relies on the set being ordered by due time:
    // the later ones cannot be due either.
    if (it->due > now) {
      *wait = it->due - now;
      // A clean-up pass does not wait for delayed tasks, must-run ones included. It takes out one
      // per call, and RunThread calls again until nothing runnable is left.
      if (cleanup_state_ == kCleanupRunning) {
        if (IsBlockShutdown(it->shutdown_behaviour)) --pending_must_run_tasks_;
        dropped->push_back(std::move(pending_.extract(it).value()));
      }
      return kNotYetDue;
    }
    *task = std::move(pending_.extract(it).value());
    if (IsBlockShutdown(task->shutdown_behaviour)) --pending_must_run_tasks_;
    return kTaskTaken;
  }
  return kNothingRunnable;
}

// Called with the lock held; returns the new thread's number, or 0 for no start. One start is
// under way at a time, and an idle thread rules it out. With two threads in the map, a maximum of
// 4, none idle and a runnable task pending, the result is 3. The caller must follow a nonzero
// result with StartThread, or the claim stays set.
uint64_t TaskWorkerState::ClaimThreadStart() {
  if (shutdown_called_ || thread_being_created_ || cleanup_state_ != kCleanupIdle ||
      threads_.size() >= max_threads_ || waiting_threads_ > 0) {
    return 0;
  }
  for (const WorkerTask& task : pending_) {
    if (!IsSequenceFree(task.sequence_id)) continue;
    thread_being_created_ = true;
    return threads_.size() + 1;
  }
  return 0;
}

void TaskWorkerState::StartThread(uint64_t number) {
  auto* thread = new TaskWorkerThread(RefPtr<TaskWorker>(owner_), number, name_prefix_);
  if (thread->TryStart()) return;  // the new thread enters itself into the map
  // Note: without this the claim would stay set for ever, so no later start and no shutdown
  // could ever complete.
  delete thread;
  HeldLock held(&lock_);
  thread_being_created_ = false;
  can_shutdown_.Signal();
}

void TaskWorkerState::DestroyDropped(TaskWorkerThread* thread, std::vector<WorkerTask>* dropped) {
  if (dropped->empty()) return;
  // Last first; code in the destructors sees the thread as running the dropped task's sequence.
  for (auto it = dropped->rbegin(); it != dropped->rend(); ++it) {
    thread->SetCurrentTask(it->sequence_id, it->shutdown_behaviour);
    thread->SetRunning(true);
    it->task.Reset();
  }
  thread->SetRunning(false);
  dropped->clear();
}

void TaskWorkerState::NotifyWorkQueued() {
  if (TaskWorkerObserver* observer = observer_.load(std::memory_order_acquire)) {
    observer->OnWorkQueued();
  }
}

void TaskWorkerState::RunThread(TaskWorkerThread* thread) {
  AcquireLockWord(&lock_);
  thread_being_created_ = false;
  // From here the map owns the thread object. Entering it in the same locked section that clears
  // the claim keeps ClaimThreadStart from seeing a thread count that is one too low.
  threads_[thread->thread_id()].reset(thread);
  for (;;) {
    PassCleanupBarrier();
    WorkerTask task;
    Duration wait;
    std::vector<WorkerTask> dropped;
    const TakeStatus status = TakeNextTask(&task, &wait, &dropped);
    if (status == kTaskTaken) {
      PoolTraceScope run_event;
      if (run_event.hooks() != nullptr) {
        run_event.Begin(run_event.hooks()->begin_pool_task_run, kTraceWorkerPool, task.posted_from);
      }
      ThreadContextTracker* tracker = GetContextTrackingMode() != ContextTrackingMode::kOff
                                          ? GetThreadContextTracker()
                                          : nullptr;
      if (tracker != nullptr) tracker->PushTaskName(task.posted_from.file_name());
      PoolTraceScope flow;
      if (flow.hooks() != nullptr) {
        flow.Begin(flow.hooks()->begin_worker_flow, FlowLinkId(task.trace_counter), kFlowInFlags);
      }
      // Marked before the lock is released; otherwise another thread could take the next task of
      // this sequence and run it at the same time. It also comes before ClaimThreadStart, so that
      // no thread is started just for tasks this one holds back.
      if (task.sequence_id != 0) running_sequences_.insert(task.sequence_id);
      // Shutdown waits for running skip-on-shutdown tasks as well as must-run ones; the skipping
      // applies to tasks that have not started.
      if (task.shutdown_behaviour != WorkerStopPolicy::kContinueOnShutdown) {
        ++running_awaited_tasks_;
      }
      const uint64_t number = ClaimThreadStart();
      lock_.Release();
      // A thread that takes a task wakes one more, so that a burst of posts fans out.
      has_work_.Signal();
      NotifyWorkQueued();
      DestroyDropped(thread, &dropped);
      if (number != 0) StartThread(number);
      thread->SetCurrentTask(task.sequence_id, task.shutdown_behaviour);
      thread->SetRunning(true);
      TaskRunTimer timer;
      timer.Start();
      task.task.RunOnce();
      timer.Stop();
      if (task.birth != nullptr && timer.stats() != nullptr) {
        const int32_t queued = timer.start() != 0 ? MsDifference(timer.start(), task.posted_at) : 0;
        timer.stats()->RecordDeath(static_cast<const BirthRecord*>(task.birth), queued, timer);
      }
      thread->SetRunning(false);
      // The counter and the sequence change under one lock. No signal is needed for tasks the
      // sequence held back, because this thread looks at the pending set again right away.
      AcquireLockWord(&lock_);
      if (task.shutdown_behaviour != WorkerStopPolicy::kContinueOnShutdown) {
        --running_awaited_tasks_;
      }
      if (task.sequence_id != 0) running_sequences_.erase(task.sequence_id);
      flow.End();
      if (tracker != nullptr) tracker->PopTaskName();
      run_event.End();
      continue;
    }
    if (cleanup_state_ == kCleanupRunning) {
      // This thread runs the clean-up pass.
      if (status == kNothingRunnable) {
        KILN_CHECK(dropped.empty(), "clean-up pass ended holding dropped tasks");
        cleanup_state_ = kCleanupFinishing;
        cleanup_.Broadcast();
      } else {
        lock_.Release();
        DestroyDropped(thread, &dropped);
        AcquireLockWord(&lock_);
      }
      continue;
    }
    // Checked after TakeNextTask found nothing to run now. A must-run task that is delayed or held
    // back by its sequence keeps the count above zero, so the thread waits for it instead of
    // leaving.
    if (shutdown_called_ && pending_must_run_tasks_ == 0) {
      lock_.Release();
      DestroyDropped(thread, &dropped);
      { HeldLock held(&lock_); }
      // Each leaving thread wakes the next one and the shutdown waiter.
      has_work_.Signal();
      NotifyWorkQueued();
      can_shutdown_.Signal();
      return;
    }
    // Looks again instead of waiting, since the set may have changed while the lock was released
    // for the destructors.
    if (!dropped.empty()) {
      lock_.Release();
      DestroyDropped(thread, &dropped);
      AcquireLockWord(&lock_);
      continue;
    }
    // While this is above zero ClaimThreadStart starts no thread, as the waiting one can take the
    // work.
    ++waiting_threads_;
    if (status == kNothingRunnable) {
      has_work_.Wait();
    } else {
      has_work_.TimedWait(WaitMilliseconds(wait));
    }
    --waiting_threads_;
  }
}

// Called with the lock held at the top of each loop turn. The thread that finds the request
// gathers the others, runs the pass alone and then sets the state back to idle; the rest park here
// meanwhile.
void TaskWorkerState::PassCleanupBarrier() {
  switch (static_cast<CleanupState>(cleanup_state_)) {
    case kCleanupIdle:
    case kCleanupRunning:
      return;
    case kCleanupRequested:
      cleanup_state_ = kCleanupGathering;
      // With three threads this waits for two parked ones. The signals wake threads idle on
      // has_work_ so that they reach the barrier; busy ones arrive when their task ends.
      while (thread_being_created_ || cleanup_waiters_ != threads_.size() - 1) {
        has_work_.Signal();
        cleanup_.Wait();
      }
      cleanup_state_ = kCleanupRunning;
      return;
    case kCleanupGathering:
      ++cleanup_waiters_;
      cleanup_.Broadcast();
      while (cleanup_state_ != kCleanupFinishing) cleanup_.Wait();
      --cleanup_waiters_;
      cleanup_.Broadcast();
      return;
    case kCleanupFinishing:
      // The state returns to idle only after every parked thread has left, so that a new pass
      // cannot start with a stale waiter count.
      while (cleanup_waiters_ != 0) {
        cleanup_.Broadcast();
        cleanup_.Wait();
      }
      if (cleanup_state_ == kCleanupFinishing) {
        cleanup_state_ = kCleanupIdle;
        cleanup_.Signal();
      }
      return;
  }
}

void TaskWorkerState::RunCleanupPass() {
  HeldLock held(&lock_);
  KILN_CHECK(cleanup_state_ == kCleanupIdle, "a clean-up pass is already under way");
  // With no thread nobody could serve the request, and the wait below would not end.
  if (threads_.empty() || shutdown_called_) return;
  cleanup_state_ = kCleanupRequested;
  has_work_.Signal();
  while (cleanup_state_ != kCleanupIdle) cleanup_.Wait();
}

// Returns early on a second call, which does not wait for the first one to finish. Otherwise
// blocks until running tasks other than continue-on-shutdown ones have ended and no must-run task
// is pending, including delayed ones that are not due yet.
void TaskWorkerState::Shutdown(int32_t must_run_allowance) {
  AcquireLockWord(&lock_);
  KILN_CHECK(cleanup_state_ == kCleanupIdle, "shutting a pool down during a clean-up pass");
  if (shutdown_called_) {
    lock_.Release();
    return;
  }
  shutdown_called_ = true;
  must_run_allowance_ = must_run_allowance;
  if (TaskWorkerMode() != TaskWorkerModeValue::kEnabled) {
    lock_.Release();
    return;
  }
  has_work_.Signal();
  // The observer is called with the lock held here, so OnWorkQueued must not call methods that
  // take the pool's lock.
  NotifyWorkQueued();
  // Note: with no thread and none being created nothing can ever run the pending must-run tasks
  // (no thread starts after shutdown), so waiting for them would never end.
  const bool no_thread = threads_.empty() && !thread_being_created_;
  if (no_thread ||
      (!thread_being_created_ && running_awaited_tasks_ == 0 && pending_must_run_tasks_ == 0)) {
    lock_.Release();
    return;
  }
  lock_.Release();
  if (TaskWorkerObserver* observer = observer_.load(std::memory_order_acquire)) {
    observer->OnShutdownWaitStarting();
  }
  const MonotonicTime start = MonotonicTime::Now();
  AcquireLockWord(&lock_);
  // The conditions are tested afresh because the lock was released for the observer call. Leaving
  // threads signal can_shutdown_, and so does a failed thread start.
  while (thread_being_created_ || running_awaited_tasks_ > 0 || pending_must_run_tasks_ > 0) {
    if (threads_.empty() && !thread_being_created_) break;  // the last start failed
    can_shutdown_.Wait();
  }
  lock_.Release();
  static Histogram* const shutdown_wait = Histogram::GetOrCreateForDurations(
      "TaskWorker.ShutdownWait", Duration::FromMilliseconds(1), Duration::FromSeconds(10), 50, 1);
  if (shutdown_wait != nullptr) shutdown_wait->AddDuration(MonotonicTime::Now() - start);
}

bool TaskWorkerState::IsWorkerThread() {
  HeldLock held(&lock_);
  if (TaskWorkerMode() == TaskWorkerModeValue::kRedirected) {
    if (thread_test_runner_ == nullptr) {
      if (ProcessWorkScheduler* scheduler = GetProcessWorkScheduler()) {
        thread_test_runner_ = scheduler->RunnerForOptions(
            WorkSchedulerOptions(true, true, priority_, WorkerStopPolicy::kSkipOnShutdown));
      }
    }
    return thread_test_runner_ != nullptr && thread_test_runner_->IsCurrentSequence();
  }
  return threads_.count(OsThread::CurrentId()) != 0;
}

// True also while the thread destroys a dropped task of the sequence, since DestroyDropped sets
// the same fields. In redirected mode a sequence that was never posted to has no runner and gives
// false.
bool TaskWorkerState::IsRunningSequence(SequenceId id) {
  HeldLock held(&lock_);
  if (TaskWorkerMode() == TaskWorkerModeValue::kRedirected) {
    auto runner = sequence_runners_.find(id);
    return runner != sequence_runners_.end() && runner->second != nullptr &&
           runner->second->IsCurrentSequence();
  }
  auto it = threads_.find(OsThread::CurrentId());
  return it != threads_.end() && it->second->running() && it->second->current_sequence_id() == id;
}

bool TaskWorkerState::IsLockHeldForTesting() {
  if (!lock_.TryAcquire()) return true;
  lock_.Release();
  return false;
}

SequenceId TaskWorkerState::SequenceIdForName(const std::string& name) {
  // Lookup and insert share one locked section, so two threads asking for a new name at once get
  // the same id.
  HeldLock held(&lock_);
  auto it = named_sequences_.find(name);
  if (it != named_sequences_.end()) return it->second;
  const SequenceId id = AllocateSequenceId();
  named_sequences_.emplace(name, id);
  return id;
}

// The pointer is not owned; the observer must stay alive until OnPoolDestroyed has been called or
// another one is set.
void TaskWorkerState::SetObserver(TaskWorkerObserver* observer) {
  observer_.store(observer, std::memory_order_release);
}

}  // namespace base
