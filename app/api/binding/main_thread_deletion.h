// DeleteOnMainThread: deletes an object on the main host thread (thread 0), from any thread.
//
//   app::DeleteOnMainThread(std::move(holder));   // on thread 6: deleted later on thread 0
//
// On the main thread the object is deleted at once and nothing is posted. On any other thread a
// task that deletes it is posted to thread 0; when thread 0 is not registered (it has stopped),
// the post is refused and the object is deleted on the caller, so it never leaks. For objects
// whose destruction touches main-thread state: script handles, engine objects, windows.

#ifndef APP_API_BINDING_MAIN_THREAD_DELETION_H_
#define APP_API_BINDING_MAIN_THREAD_DELETION_H_

#include <memory>
#include <utility>

#include "base/callback/bind.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

template <typename T>
void DeleteOnMainThread(std::unique_ptr<T> object) {
  if (object == nullptr) return;
  if (runtime_base::IsOnHostThread(runtime_base::kHostThreadMain)) {
    object.reset();
    return;
  }
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadMain, KILN_FROM_HERE,
      base::BindOnce([](std::unique_ptr<T> doomed) { doomed.reset(); }, std::move(object)));
}

}  // namespace app

#endif  // APP_API_BINDING_MAIN_THREAD_DELETION_H_
