// DeleteOnMainThread: runs an object's deletion on the main thread (host thread 0), for objects
// that other threads may hold by counted references, or own, but whose destructors touch
// main-thread state (script handles, engine objects, windows).
//
//   void PageFilter::OnLastRelease() const {
//     runtime_base::DeleteOnMainThread(
//         base::BindOnce([](const PageFilter* filter) { delete filter; }, this));
//   }
//   runtime_base::DeleteOnMainThread(std::move(holder));   // an owned object: the same, deleted
//
// On the main thread the deletion runs at once; on any other thread it is posted to the main
// thread and runs there later. When no main thread is registered (it has stopped, or a test runs
// without host threads) nothing can race with the object any more and the deletion runs on the
// caller. `deletion` is taken over and run exactly once.

#ifndef RUNTIME_BASE_THREADS_MAIN_THREAD_DELETION_H_
#define RUNTIME_BASE_THREADS_MAIN_THREAD_DELETION_H_

#include <memory>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/bound_callback.h"

namespace runtime_base {

void DeleteOnMainThread(base::BoundCallback deletion);

// The same for an owned object (null: nothing happens).
template <typename T>
void DeleteOnMainThread(std::unique_ptr<T> object) {
  if (object == nullptr) return;
  DeleteOnMainThread(
      base::BindOnce([](std::unique_ptr<T> doomed) { doomed.reset(); }, std::move(object)));
}

}  // namespace runtime_base

#endif  // RUNTIME_BASE_THREADS_MAIN_THREAD_DELETION_H_
