/*
 * Publishes the hook table with release order, so an acquiring reader sees its contents filled in.
 */
#include "base/tasks/task_trace_hooks.h"

#include <atomic>

namespace base {

constinit std::atomic<const TaskTraceHooks*> internal::g_task_trace_hooks{nullptr};

void InstallTaskTraceHooks(const TaskTraceHooks* hooks) {
  internal::g_task_trace_hooks.store(hooks, std::memory_order_release);
}

}  // namespace base
