#include "base/tasks/task_activity_hooks.h"

#include <atomic>

namespace base {

constinit std::atomic<const TaskActivityHooks*> internal::g_task_activity_hooks{nullptr};

void InstallTaskActivityHooks(const TaskActivityHooks* hooks) {
  internal::g_task_activity_hooks.store(hooks, std::memory_order_release);
}

}  // namespace base
