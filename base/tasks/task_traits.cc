/*
 * Gives default traits the running pool task's priority, found through a per-thread slot.
 */
#include "base/tasks/task_traits.h"

#include "base/tasks/internal/lazy_thread_slot.h"

namespace base {

namespace {
constinit internal::LazyThreadSlot g_current_task_priority_slot;
}  // namespace

TaskTraits::TaskTraits() : priority(CurrentTaskPriorityOr(kUserVisiblePriority)) {}

ThreadSlot* GetCurrentTaskPrioritySlot() { return g_current_task_priority_slot.Get(); }

int32_t CurrentTaskPriorityOr(int32_t otherwise) {
  // The slot holds an address, so priority 0 stays distinct from an empty slot's null.
  const auto* priority = static_cast<const int32_t*>(GetCurrentTaskPrioritySlot()->Get());
  return priority != nullptr ? *priority : otherwise;
}

}  // namespace base
