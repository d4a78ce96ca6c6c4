// The seam through which the worker pool, the thread pool and the operating system's pool record
// their trace events.
//
//   static const base::PoolTraceHooks kHooks = {...};   // by the trace recorder
//   base::InstallPoolTraceHooks(&kHooks);
//
// Each hook tests its own category and records when it is enabled; until the hooks are installed
// nothing is recorded and a site costs one global read. The worker pool calls these with its lock
// held (its lock is taken before any trace lock, never after one); the thread pool and the
// operating system's pool call them with no lock held. A begin hook fills the record that `end`
// reads back on the same thread (PoolTraceScope does both). Any thread.

#ifndef BASE_TASKS_POOL_TRACE_HOOKS_H_
#define BASE_TASKS_POOL_TRACE_HOOKS_H_

#include <stdint.h>

#include "base/callback/code_location.h"
#include "base/tasks/task_trace_hooks.h"

namespace base {

struct PoolTraceHooks {
  // A worker-pool flow event: at posting (flags 0x206, flow out) and around the run (0x106, flow
  // in); `link_id` joins the two.
  void (*begin_worker_flow)(TaskTraceRecord* record, uint64_t link_id, uint32_t flags);
  // Around the run of a task of a pool (the worker pool, the thread pool or the operating system's
  // pool, told apart by `pool_kind`), with the posting file and function names as arguments.
  void (*begin_pool_task_run)(TaskTraceRecord* record, int32_t pool_kind,
                              const CodeLocation& location);
  // The thread pool's posting flow event (flags 0x206) of a task whose flow id is `flow_id`.
  void (*on_pool_task_posted)(uint64_t flow_id);
  // The thread pool's event whose one argument is the task's traits written as JSON text.
  void (*begin_pool_task_info)(TaskTraceRecord* record, const char* traits_json);
  // Closes any of the begin events.
  void (*end)(TaskTraceRecord* record);
};

// The pools that begin_pool_task_run names.
inline constexpr int32_t kTraceWorkerPool = 0;
inline constexpr int32_t kTraceThreadPool = 1;
inline constexpr int32_t kTraceOsPool = 2;

// Installs the hooks (which must live for the rest of the process); null removes them.
void InstallPoolTraceHooks(const PoolTraceHooks* hooks);
const PoolTraceHooks* GetPoolTraceHooks();

// Brackets one event: reads the hooks once, and calls `end` when the scope ends (or at End) when a
// begin hook was called through Begin.
class PoolTraceScope {
 public:
  PoolTraceScope() : hooks_(GetPoolTraceHooks()) {}
  PoolTraceScope(const PoolTraceScope&) = delete;
  PoolTraceScope& operator=(const PoolTraceScope&) = delete;
  ~PoolTraceScope() { End(); }

  const PoolTraceHooks* hooks() const { return hooks_; }
  template <typename BeginHook, typename... Args>
  void Begin(BeginHook begin, Args&&... args) {
    begin(&record_, args...);
    begun_ = true;
  }
  void End() {
    if (begun_) hooks_->end(&record_);
    begun_ = false;
  }

 private:
  const PoolTraceHooks* hooks_;
  TaskTraceRecord record_;
  bool begun_ = false;
};

}  // namespace base

#endif  // BASE_TASKS_POOL_TRACE_HOOKS_H_
