// ReleaseBindingsOf: what an engine instance's teardown releases of the bindings.
//
//   app::ReleaseBindingsOf(isolate);   // before the isolate is disposed of, on its thread
//
// Deletes the native objects still attached to wrappers and the function-template data the
// collector has not released, and drops the instance's cached templates, so nothing outlives
// the instance and a later instance at the same address starts clean. Run with the isolate
// entered and no script running.

#ifndef APP_API_BINDING_BINDING_TEARDOWN_H_
#define APP_API_BINDING_BINDING_TEARDOWN_H_

#include <v8-isolate.h>

#include "app/api/binding/bound_function_data.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_exposed_object.h"

namespace app {

inline void ReleaseBindingsOf(v8::Isolate* isolate) {
  DeleteScriptExposedObjectsOf(isolate);
  DeleteBoundFunctionDataOf(isolate);
  ForgetCachedTemplatesOf(isolate);
}

}  // namespace app

#endif  // APP_API_BINDING_BINDING_TEARDOWN_H_
