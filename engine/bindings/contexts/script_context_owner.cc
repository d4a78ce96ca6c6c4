/*
 * Finds the execution context behind a script context by asking which kind of global it has, and
 * picks the engine instance for an execution context. Both answers depend on state set from
 * outside, a borrowed hook table and the registered main instance, which start out null.
 */
#include "engine/bindings/contexts/script_context_owner.h"

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/wrappable_object.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {
namespace {

const ScriptContextOwnerHooks* g_hooks = nullptr;
v8::Isolate* g_main_engine_instance = nullptr;

}  // namespace

void SetScriptContextOwnerHooks(const ScriptContextOwnerHooks* hooks) { g_hooks = hooks; }

ExecutionContext* ResolveScriptContextOwner(v8::Local<v8::Context> context) {
  if (context.IsEmpty() || g_hooks == nullptr) return nullptr;
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  if (g_hooks->window_owner != nullptr) {
    // The window is tried before the further kinds, and a match ends the search even if
    // window_owner answers null.
    if (WrappableObject* window = ToWindowObject(isolate, global)) {
      return g_hooks->window_owner(window);
    }
  }
  EngineInstanceData* data = EngineInstanceData::From(isolate);
  for (const GlobalOwnerKind& kind : g_hooks->further_globals) {
    // With both entries filled the array's end stops the loop instead. An entry with a record must
    // also have its owner_of.
    if (kind.record == nullptr) break;
    v8::Local<v8::Object> holder = data->FindHolder(kind.record, global);
    if (!holder.IsEmpty()) return kind.owner_of(NativeOfWrapper(holder));
  }
  return nullptr;
}

ExecutionContext* CurrentScriptContextOwner(v8::Isolate* isolate) {
  return ResolveScriptContextOwner(isolate->GetCurrentContext());
}

v8::Isolate* EngineInstanceOf(const ExecutionContext* context) {
  // A null context, or a missing is_document hook, counts as no document.
  if (context != nullptr && g_hooks != nullptr && g_hooks->is_document != nullptr &&
      g_hooks->is_document(context)) {
    return g_main_engine_instance;
  }
  return runtime_base::CurrentScriptIsolateIfAny();
}

v8::Isolate* MainEngineInstance() { return g_main_engine_instance; }

void SetMainEngineInstance(v8::Isolate* isolate) { g_main_engine_instance = isolate; }

}  // namespace engine
