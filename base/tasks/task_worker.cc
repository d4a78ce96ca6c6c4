#include "base/tasks/task_worker.h"

#include <stdio.h>

#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/tasks/internal/lazy_thread_slot.h"
#include "base/tasks/system_pool.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/worker_marker_slot.h"
#include "base/threads/thread_slot.h"
#include "win/com/com.h"

namespace base {
namespace {

std::atomic<int32_t> g_task_worker_mode{0};
std::atomic<int32_t> g_sequence_counter{0};

constinit internal::LazyThreadSlot g_worker_thread_slot;
// Set once the slot exists, so that threads that never saw a pool do not create it.
std::atomic<bool> g_worker_thread_slot_made{false};

ThreadSlot& GetTaskWorkerThreadSlot() {
  ThreadSlot* slot = g_worker_thread_slot.Get();
  g_worker_thread_slot_made.store(true, std::memory_order_release);
  return *slot;
}

std::string ThreadNameFor(const std::string& prefix, uint64_t number) {
  char digits[24];
  snprintf(digits, sizeof(digits), "%llu", static_cast<unsigned long long>(number));
  return prefix + digits;
}

}  // namespace

TaskWorkerModeValue TaskWorkerMode() {
  return static_cast<TaskWorkerModeValue>(g_task_worker_mode.load(std::memory_order_relaxed));
}

void EnableTaskWorkers() { g_task_worker_mode.store(1, std::memory_order_relaxed); }

bool TaskWorkersEnabled() { return TaskWorkerMode() != TaskWorkerModeValue::kDisabled; }

void RedirectTaskWorkersToScheduler() { g_task_worker_mode.store(2, std::memory_order_relaxed); }

void internal::SetTaskWorkerModeForTesting(TaskWorkerModeValue mode) {
  g_task_worker_mode.store(static_cast<int32_t>(mode), std::memory_order_relaxed);
}

SequenceId AllocateSequenceId() { return g_sequence_counter.fetch_add(1) + 1; }

TaskWorkerThread* GetCurrentTaskWorkerThread() {
  if (!g_worker_thread_slot_made.load(std::memory_order_acquire)) return nullptr;
  return static_cast<TaskWorkerThread*>(GetTaskWorkerThreadSlot().Get());
}

TaskWorkerThread::TaskWorkerThread(RefPtr<TaskWorker> pool, uint64_t number,
                                   const std::string& name_prefix)
    : PrefixedThread(ThreadNameFor(name_prefix, number), ThreadOptions()), pool_(std::move(pool)) {}

void TaskWorkerThread::RunThread() {
  // From here on the thread object may be owned by the pool's state, which destroys it only after
  // joining this thread. Pool threads carry the worker marker (their task statistics are not
  // named after the thread).
  GetWorkerMarkerSlot()->Set(this);
  const long com = win::CoInitializeEx(nullptr, win::kCoinitApartmentThreaded);
  GetTaskWorkerThreadSlot().Set(this);
  RefPtr<TaskWorker> pool = pool_;
  pool->state()->RunThread(this);
  GetTaskWorkerThreadSlot().Set(nullptr);
  GetWorkerMarkerSlot()->Set(nullptr);
  pool_.Reset();
  // This may be the pool's last reference: its release then hands the destruction to the
  // creator's thread, because this thread still counts as one of the pool's.
  pool.Reset();
  if (win::Succeeded(com)) win::CoUninitialize();
}

namespace {

// How GetCurrentOrderedRunner answers on a pool thread that runs a task of a sequence.
bool IsRunningWorkerSequence() {
  TaskWorkerThread* thread = GetCurrentTaskWorkerThread();
  return thread != nullptr && thread->running() && thread->current_sequence_id() != 0 &&
         thread->pool() != nullptr;
}

// The runner made for the running sequence posts must-run tasks, whatever the running task's own
// behaviour.
RefPtr<TaskRunner> MakeCurrentSequenceRunner() {
  TaskWorkerThread* thread = GetCurrentTaskWorkerThread();
  return thread->pool()->MakeSequenceRunner(thread->current_sequence_id(),
                                            WorkerStopPolicy::kBlockShutdown);
}

constexpr WorkerSequenceHooks kWorkerSequenceHooks = {&IsRunningWorkerSequence,
                                                      &MakeCurrentSequenceRunner};

WorkerStopPolicy BehaviourForDelay(WorkerStopPolicy behaviour, Duration delay) {
  return delay.IsZero() ? behaviour : WorkerStopPolicy::kSkipOnShutdown;
}

}  // namespace

TaskWorker::TaskWorker(uint64_t max_threads, std::string name_prefix, int32_t priority)
    : creator_runner_(GetCurrentOrderedRunner()),
      state_(
          std::make_unique<TaskWorkerState>(this, max_threads, std::move(name_prefix), priority)) {
  InstallWorkerSequenceHooks(&kWorkerSequenceHooks);
}

TaskWorker::~TaskWorker() {
  state_.reset();
  creator_runner_.Reset();
}

bool TaskWorker::PostTaskAfter(const CodeLocation& location, BoundCallback task, Duration delay) {
  return state_->Post(0, BehaviourForDelay(WorkerStopPolicy::kBlockShutdown, delay), location,
                      std::move(task), delay);
}

RefPtr<TaskRunner> TaskWorker::MakeRunner(WorkerStopPolicy behaviour) {
  return MakeRefCounted<WorkerTaskRunner>(RefPtr<TaskWorker>(this), behaviour);
}

RefPtr<TaskRunner> TaskWorker::MakeSequenceRunner(SequenceId sequence_id,
                                                  WorkerStopPolicy behaviour) {
  return MakeRefCounted<WorkerOrderedRunner>(RefPtr<TaskWorker>(this), sequence_id, behaviour);
}

void TaskWorker::DeletePool(const TaskWorker* pool) { delete pool; }

void TaskWorker::OnLastRelease() const {
  if (!state_->IsWorkerThread()) {
    delete this;
    return;
  }
  // Destruction joins every pool thread, so it must not run on one of them: it goes to the
  // creator's runner.
  const CodeLocation location("TaskWorker::OnLastRelease", "base/tasks/task_worker.cc", 1517,
                              nullptr);
  if (creator_runner_ != nullptr &&
      creator_runner_->PostOuterRunTaskAfter(location, BindOnce(&TaskWorker::DeletePool, this),
                                             Duration())) {
    return;
  }
  // Note: when the creator had no runner, or its loop is gone, the deletion goes to a thread of
  // the system pool rather than being lost together with the pool's threads.
  if (!QueueOnSystemPool(location, BindOnce(&TaskWorker::DeletePool, this),
                         /*long_running=*/true)) {
    KILN_NOTREACHED("no thread to destroy a worker pool on");
  }
}

bool WorkerTaskRunner::PostTaskAfter(const CodeLocation& location, BoundCallback task,
                                     Duration delay) {
  if (!delay.IsZero()) return pool_->PostTaskAfter(location, std::move(task), delay);
  return pool_->state()->Post(0, behaviour_, location, std::move(task), delay);
}

bool WorkerOrderedRunner::PostTaskAfter(const CodeLocation& location, BoundCallback task,
                                        Duration delay) {
  return pool_->state()->Post(sequence_id_, BehaviourForDelay(behaviour_, delay), location,
                              std::move(task), delay);
}

}  // namespace base
