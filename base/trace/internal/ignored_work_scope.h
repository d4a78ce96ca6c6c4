// IgnoredWorkScope: while it lives, the calling thread's context tracker ignores what the thread
// allocates (the memory-dump and trace-output work would otherwise profile itself). Nothing while
// context tracking is off. On the stack of one thread.

#ifndef BASE_TRACE_INTERNAL_IGNORED_WORK_SCOPE_H_
#define BASE_TRACE_INTERNAL_IGNORED_WORK_SCOPE_H_

#include "base/threads/thread_context_tracker.h"

namespace base {
namespace internal {

class IgnoredWorkScope {
 public:
  IgnoredWorkScope()
      : tracker_(GetContextTrackingMode() != ContextTrackingMode::kOff ? GetThreadContextTracker()
                                                                        : nullptr) {
    if (tracker_ != nullptr) tracker_->BeginIgnoredWork();
  }
  IgnoredWorkScope(const IgnoredWorkScope&) = delete;
  IgnoredWorkScope& operator=(const IgnoredWorkScope&) = delete;
  ~IgnoredWorkScope() {
    if (tracker_ != nullptr) tracker_->EndIgnoredWork();
  }

 private:
  ThreadContextTracker* tracker_;
};

}  // namespace internal
}  // namespace base

#endif  // BASE_TRACE_INTERNAL_IGNORED_WORK_SCOPE_H_
