/*
 * Holds the out-of-line halves of a scope, which find the calling thread's tracker and push or pop
 * the name there.
 */
#include "base/threads/task_context_scope.h"

#include "base/threads/thread_context_tracker.h"

namespace base {

void TaskContextScope::Push(TaskContextScope* scope, const char* name) {
  scope->name_ = name;
  // Tested again here because Push is public and can be called without the constructor's inline
  // test.
  if (GetContextTrackingMode() == ContextTrackingMode::kOff) return;
  if (ThreadContextTracker* tracker = GetThreadContextTracker()) tracker->PushTaskName(name);
}

void TaskContextScope::Pop() {
  if (GetContextTrackingMode() == ContextTrackingMode::kOff) return;
  if (ThreadContextTracker* tracker = GetThreadContextTracker()) tracker->PopTaskName();
}

}  // namespace base
