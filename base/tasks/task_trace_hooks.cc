#include "base/tasks/task_trace_hooks.h"

#include <atomic>

namespace base {

namespace {

std::atomic<const TaskTraceHooks*> g_hooks{nullptr};

}  // namespace

void InstallTaskTraceHooks(const TaskTraceHooks* hooks) {
  g_hooks.store(hooks, std::memory_order_release);
}

const TaskTraceHooks* GetTaskTraceHooks() { return g_hooks.load(std::memory_order_acquire); }

}  // namespace base
