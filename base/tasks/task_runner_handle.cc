/*
 * Each thread's slot holds a plain pointer to a handle, and the handle holds the counted reference
 * to the runner. Lookups read the calling thread's cell and hand out a reference of their own. The
 * ordered lookups fall back on a hook table shared by all threads when neither slot is set.
 */
#include "base/tasks/task_runner_handle.h"

#include <atomic>
#include <utility>

#include "base/check/check.h"
#include "base/tasks/internal/lazy_thread_slot.h"

namespace base {

namespace {

constinit internal::LazyThreadSlot g_task_runner_handle_slot;
constinit internal::LazyThreadSlot g_ordered_runner_handle_slot;
// Only the pointer is kept, so the table must outlive its use. The release store paired with
// acquire loads makes the table's contents visible along with the pointer.
std::atomic<const WorkerSequenceHooks*> g_worker_hooks{nullptr};

TaskRunnerHandle* CurrentTaskRunnerHandle() {
  return static_cast<TaskRunnerHandle*>(GetTaskRunnerHandleSlot()->Get());
}

OrderedRunnerHandle* CurrentOrderedRunnerHandle() {
  return static_cast<OrderedRunnerHandle*>(GetOrderedRunnerHandleSlot()->Get());
}

}  // namespace

TaskRunnerHandle::~TaskRunnerHandle() {
  // A handle since replaced in the slot must not clear its successor's pointer; its reference then
  // goes with runner_.
  if (CurrentTaskRunnerHandle() == this) Remove();
}

void TaskRunnerHandle::Install(RefPtr<TaskRunner> runner) {
  runner_ = std::move(runner);
  GetTaskRunnerHandleSlot()->Set(this);
}

void TaskRunnerHandle::Remove() {
  // Cleared before the release: dropping the last reference can free queued tasks whose
  // destructors look up the current runner, and they must find none.
  GetTaskRunnerHandleSlot()->Set(nullptr);
  runner_.Reset();
}

OrderedRunnerHandle::~OrderedRunnerHandle() {
  if (CurrentOrderedRunnerHandle() == this) Remove();
}

void OrderedRunnerHandle::Install(RefPtr<TaskRunner> runner) {
  runner_ = std::move(runner);
  GetOrderedRunnerHandleSlot()->Set(this);
}

void OrderedRunnerHandle::Remove() {
  GetOrderedRunnerHandleSlot()->Set(nullptr);
  runner_.Reset();
}

ThreadSlot* GetTaskRunnerHandleSlot() { return g_task_runner_handle_slot.Get(); }
ThreadSlot* GetOrderedRunnerHandleSlot() { return g_ordered_runner_handle_slot.Get(); }

bool HasCurrentTaskRunner() { return CurrentTaskRunnerHandle() != nullptr; }

RefPtr<TaskRunner> GetCurrentTaskRunner() {
  TaskRunnerHandle* handle = CurrentTaskRunnerHandle();
  KILN_CHECK(handle != nullptr, "the thread has no current task runner");
  return RefPtr<TaskRunner>(handle->runner());
}

bool HasCurrentOrderedRunner() {
  // Either handle suffices, so order matters only in GetCurrentOrderedRunner, where it picks the
  // runner.
  if (CurrentOrderedRunnerHandle() != nullptr || CurrentTaskRunnerHandle() != nullptr) return true;
  const WorkerSequenceHooks* hooks = g_worker_hooks.load(std::memory_order_acquire);
  return hooks != nullptr && hooks->is_running_sequence();
}

RefPtr<TaskRunner> GetCurrentOrderedRunner() {
  if (TaskRunnerHandle* handle = CurrentTaskRunnerHandle()) {
    return RefPtr<TaskRunner>(handle->runner());
  }
  if (OrderedRunnerHandle* handle = CurrentOrderedRunnerHandle()) {
    return RefPtr<TaskRunner>(handle->runner());
  }
  const WorkerSequenceHooks* hooks = g_worker_hooks.load(std::memory_order_acquire);
  if (hooks != nullptr && hooks->is_running_sequence()) return hooks->make_sequence_runner();
  return nullptr;
}

void InstallWorkerSequenceHooks(const WorkerSequenceHooks* hooks) {
  g_worker_hooks.store(hooks, std::memory_order_release);
}

}  // namespace base
