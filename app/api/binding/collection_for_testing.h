// CollectAllGarbageForTesting: a full collection of an engine instance on request, for tests that
// check what dies with its wrapper.
//
//   {
//     v8::HandleScope scope(isolate);
//     ... make a wrapper and drop it ...
//   }
//   app::CollectAllGarbageForTesting(isolate);   // both weak passes have run on return
//
// No engine flag is set for it: it asks the engine for the collection it makes under memory
// pressure, which runs the second weak pass before returning. Only tests call it, on the
// isolate's thread, with no handle left to what should die.

#ifndef APP_API_BINDING_COLLECTION_FOR_TESTING_H_
#define APP_API_BINDING_COLLECTION_FOR_TESTING_H_

#include <v8-isolate.h>

namespace app {

inline void CollectAllGarbageForTesting(v8::Isolate* isolate) { isolate->LowMemoryNotification(); }

}  // namespace app

#endif  // APP_API_BINDING_COLLECTION_FOR_TESTING_H_
