// TaskContextScope: names the work in progress (a task's source file, a trace event) on the
// calling thread's context tracker (base/threads/thread_context_tracker.h) for the length of a
// scope.
//
//   base::TaskContextScope context("file.cc");   // pushed while context tracking is on
//   ...                                          // popped at the end of the block
//
// Scopes live on the stack of the thread that opened them and close in reverse order on that
// thread. While context tracking is off a scope costs one global read at each end.

#ifndef BASE_THREADS_TASK_CONTEXT_SCOPE_H_
#define BASE_THREADS_TASK_CONTEXT_SCOPE_H_

#include "base/threads/thread_context_tracker.h"

namespace base {

// Names the work in progress on the thread's context tracker while context tracking is on. A push
// beyond 16 names is silently dropped, but the scope still pops at its end.
class TaskContextScope {
 public:
  // Optimization: the mode is tested inline, so that with tracking off a scope makes no call.
  explicit TaskContextScope(const char* name) : name_(name) {
    if (GetContextTrackingMode() != ContextTrackingMode::kOff) Push(this, name);
  }
  TaskContextScope(const TaskContextScope&) = delete;
  TaskContextScope& operator=(const TaskContextScope&) = delete;
  ~TaskContextScope() {
    if (GetContextTrackingMode() != ContextTrackingMode::kOff) Pop();
  }

  static void Push(TaskContextScope* scope, const char* name);
  static void Pop();

  const char* name() const { return name_; }

 private:
  const char* name_ = nullptr;
};

}  // namespace base

#endif  // BASE_THREADS_TASK_CONTEXT_SCOPE_H_
