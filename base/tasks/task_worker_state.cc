#include "base/tasks/task_worker_state.h"

#include <algorithm>
#include <utility>

#include "app/api/binding/held_lock.h"
#include "base/process/check.h"
#include "base/tasks/task_worker.h"
#include "base/threads/os_thread.h"

namespace base {
namespace {

bool IsBlockShutdown(WorkerStopPolicy behaviour) {
  return behaviour == WorkerStopPolicy::kBlockShutdown;
}

// Whole milliseconds of a wait, fractions dropped; the maximum waits without limit.
uint32_t WaitMilliseconds(Duration wait) {
  if (wait.IsMax()) return ConditionVariable::kInfiniteMilliseconds;
  const int64_t milliseconds = wait.ToMilliseconds();
  return milliseconds >= ConditionVariable::kInfiniteMilliseconds
             ? ConditionVariable::kInfiniteMilliseconds - 1
             : static_cast<uint32_t>(milliseconds);
}

}  // namespace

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
  for (auto& [id, thread] : threads_) thread->Join();
  threads_.clear();
  if (TaskWorkerObserver* observer = observer_.load(std::memory_order_acquire)) {
    observer->OnPoolDestroyed();
  }
  pending_.clear();
}

bool TaskWorkerState::Post(SequenceId sequence_id, WorkerStopPolicy behaviour,
                           const CodeLocation& location, BoundCallback task, Duration delay) {
  KILN_CHECK(!task.is_empty(), "posting an empty task to a worker pool");
  WorkerTask record;
  record.sequence_id = sequence_id;
  record.shutdown_behaviour = behaviour;
  record.posted_from = location;
  record.task = std::move(task);
  record.due = MonotonicTime::Now() + delay;

  app::AcquireLockWord(&lock_);
  if (shutdown_called_) {
    bool refuse = !IsBlockShutdown(behaviour) || must_run_allowance_ <= 0;
    if (!refuse) {
      auto it = threads_.find(OsThread::CurrentId());
      refuse = it != threads_.end() && it->second->running() &&
               !IsBlockShutdown(it->second->current_behaviour());
    }
    if (refuse) {
      lock_.Release();
      return false;  // `record` releases the task here, before returning
    }
    --must_run_allowance_;
  }
  record.trace_counter = trace_counter_++;
  record.sequence_number = next_sequence_number_++;
  if (IsBlockShutdown(behaviour)) ++pending_must_run_tasks_;
  pending_.insert(std::move(record));
  const uint64_t number = ClaimThreadStart();
  lock_.Release();

  if (number != 0) {
    StartThread(number);
  } else {
    has_work_.Signal();
    NotifyWorkQueued();
  }
  return true;
}

bool TaskWorkerState::IsSequenceFree(SequenceId id) const {
  return id == 0 || running_sequences_.find(id) == running_sequences_.end();
}

TaskWorkerState::TakeStatus TaskWorkerState::TakeNextTask(WorkerTask* task, Duration* wait,
                                                          std::vector<WorkerTask>* dropped) {
  const MonotonicTime now = MonotonicTime::Now();
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (!IsSequenceFree(it->sequence_id)) {
      ++it;
      continue;
    }
    if (shutdown_called_ && !IsBlockShutdown(it->shutdown_behaviour)) {
      auto next = std::next(it);
      dropped->push_back(std::move(pending_.extract(it).value()));
      it = next;
      continue;
    }
    if (it->due > now) {
      *wait = it->due - now;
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
  auto* thread = new TaskWorkerThread(app::RefPtr<TaskWorker>(owner_), number, name_prefix_);
  if (thread->Start()) return;  // the new thread enters itself into the map
  // Note: without this the claim would stay set for ever, so no later start and no shutdown
  // could ever complete.
  delete thread;
  app::HeldLock held(&lock_);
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
  app::AcquireLockWord(&lock_);
  thread_being_created_ = false;
  threads_[thread->thread_id()].reset(thread);
  for (;;) {
    PassCleanupBarrier();
    WorkerTask task;
    Duration wait;
    std::vector<WorkerTask> dropped;
    const TakeStatus status = TakeNextTask(&task, &wait, &dropped);
    if (status == kTaskTaken) {
      if (task.sequence_id != 0) running_sequences_.insert(task.sequence_id);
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
      task.task.RunOnce();
      thread->SetRunning(false);
      app::AcquireLockWord(&lock_);
      if (task.shutdown_behaviour != WorkerStopPolicy::kContinueOnShutdown) {
        --running_awaited_tasks_;
      }
      if (task.sequence_id != 0) running_sequences_.erase(task.sequence_id);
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
        app::AcquireLockWord(&lock_);
      }
      continue;
    }
    if (shutdown_called_ && pending_must_run_tasks_ == 0) {
      lock_.Release();
      DestroyDropped(thread, &dropped);
      { app::HeldLock held(&lock_); }
      // Each leaving thread wakes the next one and the shutdown waiter.
      has_work_.Signal();
      NotifyWorkQueued();
      can_shutdown_.Signal();
      return;
    }
    if (!dropped.empty()) {
      lock_.Release();
      DestroyDropped(thread, &dropped);
      app::AcquireLockWord(&lock_);
      continue;
    }
    ++waiting_threads_;
    if (status == kNothingRunnable) {
      has_work_.Wait();
    } else {
      has_work_.TimedWait(WaitMilliseconds(wait));
    }
    --waiting_threads_;
  }
}

void TaskWorkerState::PassCleanupBarrier() {
  switch (static_cast<CleanupState>(cleanup_state_)) {
    case kCleanupIdle:
    case kCleanupRunning:
      return;
    case kCleanupRequested:
      cleanup_state_ = kCleanupGathering;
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
  app::HeldLock held(&lock_);
  KILN_CHECK(cleanup_state_ == kCleanupIdle, "a clean-up pass is already under way");
  if (threads_.empty() || shutdown_called_) return;
  cleanup_state_ = kCleanupRequested;
  has_work_.Signal();
  while (cleanup_state_ != kCleanupIdle) cleanup_.Wait();
}

void TaskWorkerState::Shutdown(int32_t must_run_allowance) {
  app::AcquireLockWord(&lock_);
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
  app::AcquireLockWord(&lock_);
  while (thread_being_created_ || running_awaited_tasks_ > 0 || pending_must_run_tasks_ > 0) {
    if (threads_.empty() && !thread_being_created_) break;  // the last start failed
    can_shutdown_.Wait();
  }
  lock_.Release();
}

bool TaskWorkerState::IsWorkerThread() {
  app::HeldLock held(&lock_);
  return threads_.count(OsThread::CurrentId()) != 0;
}

bool TaskWorkerState::IsRunningSequence(SequenceId id) {
  app::HeldLock held(&lock_);
  auto it = threads_.find(OsThread::CurrentId());
  return it != threads_.end() && it->second->running() && it->second->current_sequence_id() == id;
}

SequenceId TaskWorkerState::SequenceIdForName(const std::string& name) {
  app::HeldLock held(&lock_);
  auto it = named_sequences_.find(name);
  if (it != named_sequences_.end()) return it->second;
  const SequenceId id = AllocateSequenceId();
  named_sequences_.emplace(name, id);
  return id;
}

void TaskWorkerState::SetObserver(TaskWorkerObserver* observer) {
  observer_.store(observer, std::memory_order_release);
}

}  // namespace base
