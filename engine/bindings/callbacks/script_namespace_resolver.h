// ScriptNamespaceResolver: the namespace resolver of path queries implemented by a script object
// (one that is not a native resolver): its lookupNamespaceURI method, or the object itself when
// it is callable.
//
//   auto* resolver = engine::CreateScriptNamespaceResolver(state, object);
//   engine::RefString uri = resolver->LookupNamespaceUri(prefix);   // null when none
//
// An object with neither logs one console error through the execution context's console
// (ScriptMessageHooks) and resolves nothing. Exceptions thrown by the script are reported as
// uncaught. Collected on the engine heap of the context's thread, where every call runs.

#ifndef ENGINE_BINDINGS_CALLBACKS_SCRIPT_NAMESPACE_RESOLVER_H_
#define ENGINE_BINDINGS_CALLBACKS_SCRIPT_NAMESPACE_RESOLVER_H_

#include <v8.h>

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/traced_script_handle.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class ScriptNamespaceResolver final {
 public:
  ScriptNamespaceResolver(ScriptContextState* state, v8::Local<v8::Object> object);

  // The namespace URI of `prefix` (a null prefix is passed as the empty string), or the null
  // string when the object gives none.
  RefString LookupNamespaceUri(const RefString& prefix);

  void Trace(runtime_base::GcTracer* tracer) const { object_.Trace(tracer); }

 private:
  PlainRefPointer<ScriptContextState> state_;
  v8::Isolate* isolate_;
  TracedScriptHandle object_{this};
};

ScriptNamespaceResolver* CreateScriptNamespaceResolver(ScriptContextState* state,
                                                       v8::Local<v8::Object> object);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CALLBACKS_SCRIPT_NAMESPACE_RESOLVER_H_
