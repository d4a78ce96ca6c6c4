/*
 * Wraps each task in a heap-allocated QueuedTask and hands it to the operating system's pool,
 * where RunOsPoolWorkItem runs it, records its statistics and frees it. The shared runners and the
 * reply helper both end up in PostToOsThreadPool. While a task runs, two thread slots mark its
 * thread as a pool worker.
 */
#include "base/tasks/system_pool.h"

#include <utility>

#include "base/check/check.h"
#include "base/tasks/internal/lazy_thread_slot.h"
#include "base/tasks/pool_trace_hooks.h"
#include "base/tasks/queued_task.h"
#include "base/tasks/task_birth_info.h"
#include "base/tasks/task_stats.h"
#include "base/tasks/worker_marker_slot.h"
#include "base/threads/thread_context_tracker.h"
#include "win/kernel/thread_pool.h"

namespace base {

namespace {

constinit internal::LazyThreadSlot g_os_pool_work_item_slot;
// Only its address matters, as a non-null value for the slots.
char g_work_item_marker;

// Runs one queued task on a thread of the operating system's pool and frees it.
win::DWORD RunOsPoolWorkItem(void* context) {
  auto* pending = static_cast<QueuedTask*>(context);
  PoolTraceScope trace;
  if (trace.hooks() != nullptr) {
    trace.Begin(trace.hooks()->begin_pool_task_run, kTraceOsPool, pending->posted_from);
  }
  // Looked up once, so that the push and the pop below act on the same tracker.
  ThreadContextTracker* tracker =
      GetContextTrackingMode() != ContextTrackingMode::kOff ? GetThreadContextTracker() : nullptr;
  if (tracker != nullptr) tracker->PushTaskName(pending->posted_from.file_name());

  GetOsPoolWorkItemSlot()->Set(&g_work_item_marker);
  GetWorkerMarkerSlot()->Set(&g_work_item_marker);
  TaskRunTimer timer;
  timer.Start();
  pending->task.RunOnce();
  timer.Stop();
  // Pool threads are reused, so a marker left behind would make later unrelated work on this
  // thread look like one of these tasks.
  GetWorkerMarkerSlot()->Set(nullptr);
  GetOsPoolWorkItemSlot()->Set(nullptr);

  if (pending->birth != nullptr && timer.stats() != nullptr) {
    const int32_t queued =
        timer.start() != 0 ? MsDifference(timer.start(), pending->time_posted) : 0;
    timer.stats()->RecordDeath(pending->birth, queued, timer);
  }
  delete pending;
  if (tracker != nullptr) tracker->PopTaskName();
  return 0;
}

}  // namespace

ThreadSlot* GetOsPoolWorkItemSlot() { return g_os_pool_work_item_slot.Get(); }

bool PostToOsThreadPool(const CodeLocation& location, BoundCallback task, bool long_running) {
  KILN_CHECK(!task.is_empty(), "posting an empty task to the system pool");
  auto* pending = new QueuedTask(location, std::move(task), MonotonicTime(), /*nestable=*/true);
  // On success the work item owns `pending` and may already have deleted it by the time this call
  // returns, so it is touched again only on failure.
  if (win::QueueUserWorkItem(&RunOsPoolWorkItem, pending,
                             long_running ? win::kWtExecuteLongFunction : win::kWtExecuteDefault)) {
    return true;
  }
  delete pending;
  return false;
}

bool PoolTaskRunner::PostTaskAfter(const CodeLocation& location, BoundCallback task, Duration) {
  return QueueOnSystemPool(location, std::move(task), long_running_);
}

// Tells whether this is a marked worker thread, not which runner posted the task: inside a task of
// the short runner, the long-running one answers true as well.
bool PoolTaskRunner::IsCurrentSequence() const { return GetWorkerMarkerSlot()->Get() != nullptr; }

RefPtr<TaskRunner> GetPoolTaskRunner(bool long_running) {
  // Made once under the thread-safe first-use guard, each with one reference that is never
  // released.
  static TaskRunner* const pair[2] = {
      MakeRefCounted<PoolTaskRunner>(false).Leak(),
      MakeRefCounted<PoolTaskRunner>(true).Leak(),
  };
  return RefPtr<TaskRunner>(pair[long_running ? 1 : 0]);
}

bool PostToPoolWithReply(const CodeLocation& location, BoundCallback task, BoundCallback reply,
                         bool long_running) {
  // Lives only until this function returns; it serves the post to the pool, not the reply.
  PoolTaskPoster poster(long_running);
  return PostTaskThenReplyVia(&poster, location, std::move(task), std::move(reply));
}

}  // namespace base
