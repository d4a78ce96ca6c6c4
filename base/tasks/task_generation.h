// The process-wide task generation: a number that changes for every task the task runners run,
// so that a value computed once per task can tell a new task from the current one.
//
//   if (generation_ != base::CurrentTaskGeneration()) Recompute();
//
// Any thread may read it; RunAnnotatedTask advances it before each task.

#ifndef BASE_TASKS_TASK_GENERATION_H_
#define BASE_TASKS_TASK_GENERATION_H_

#include <stdint.h>

#include <atomic>

namespace base {

namespace internal {
inline std::atomic<uint32_t> g_task_generation{0};
}  // namespace internal

inline uint32_t CurrentTaskGeneration() {
  return internal::g_task_generation.load(std::memory_order_relaxed);
}
// Called as a task starts (and by tests that stand for one).
inline void AdvanceTaskGeneration() {
  internal::g_task_generation.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace base

#endif  // BASE_TASKS_TASK_GENERATION_H_
