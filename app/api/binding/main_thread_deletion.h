// DeleteOnMainThread for the binding layer: deletes an owned object on the main host thread
// (thread 0), from any thread; the one definition is runtime_base's
// (runtime_base/threads/main_thread_deletion.h).
//
//   app::DeleteOnMainThread(std::move(holder));   // on thread 6: deleted later on thread 0
//
// On the main thread the object is deleted at once and nothing is posted. On any other thread a
// task that deletes it is posted to thread 0; when thread 0 is not registered (it has stopped),
// the object is deleted on the caller, so it never leaks.

#ifndef APP_API_BINDING_MAIN_THREAD_DELETION_H_
#define APP_API_BINDING_MAIN_THREAD_DELETION_H_

#include "runtime_base/threads/main_thread_deletion.h"

namespace app {

using runtime_base::DeleteOnMainThread;

}  // namespace app

#endif  // APP_API_BINDING_MAIN_THREAD_DELETION_H_
