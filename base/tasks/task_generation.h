// The task generation: a number, kept per thread, that changes for every task the task runners
// run on that thread, so that a value computed once per task can tell a new task from the current
// one.
//
//   if (generation_ != base::CurrentTaskGeneration()) Recompute();
//
// Each thread reads its own: tasks that other threads start meanwhile leave it as it is, so a
// value computed during a task stays current until the thread's next task. RunAnnotatedTask
// advances it before each task.

#ifndef BASE_TASKS_TASK_GENERATION_H_
#define BASE_TASKS_TASK_GENERATION_H_

#include <stdint.h>

namespace base {

namespace internal {
inline constinit thread_local uint32_t t_task_generation = 0;
}  // namespace internal

inline uint32_t CurrentTaskGeneration() { return internal::t_task_generation; }
// Called as a task starts (and by tests that stand for one).
inline void AdvanceTaskGeneration() { ++internal::t_task_generation; }

}  // namespace base

#endif  // BASE_TASKS_TASK_GENERATION_H_
