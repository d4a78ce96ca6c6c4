#include "base/tasks/task_activity_hooks.h"

#include <atomic>

namespace base {

namespace {

std::atomic<const TaskActivityHooks*> g_hooks{nullptr};

}  // namespace

void InstallTaskActivityHooks(const TaskActivityHooks* hooks) {
  g_hooks.store(hooks, std::memory_order_release);
}

const TaskActivityHooks* GetTaskActivityHooks() { return g_hooks.load(std::memory_order_acquire); }

}  // namespace base
