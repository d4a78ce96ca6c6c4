// The native owner of a script context (the execution context behind its global: a window's
// document, a worker's scope), and the engine instance of an execution context.
//
//   engine::ExecutionContext* owner = engine::ResolveScriptContextOwner(context);
//   v8::Isolate* isolate = engine::EngineInstanceOf(owner);
//
// This layer knows neither execution contexts nor the globals' interfaces: the document layer
// installs ScriptContextOwnerHooks at start-up, and ExecutionContext stays an opaque type here.
// Until the hooks are installed no context has an owner and no execution context is a document.
// The main engine instance is the one made on the main thread (the starter registers it). Runs on
// the instance's thread; hooks are set once before use.

#ifndef ENGINE_BINDINGS_CONTEXTS_SCRIPT_CONTEXT_OWNER_H_
#define ENGINE_BINDINGS_CONTEXTS_SCRIPT_CONTEXT_OWNER_H_

#include <v8.h>

#include "engine/bindings/support/wrapper_type_record.h"

namespace engine {

class ExecutionContext;
class WrappableObject;

// One kind of global object whose native object leads to an execution context.
struct GlobalOwnerKind {
  // The interface of the global (found in the global's prototype chain); null ends the list.
  const WrapperTypeRecord* record = nullptr;
  ExecutionContext* (*owner_of)(WrappableObject* global) = nullptr;
};

struct ScriptContextOwnerHooks {
  // The execution context of a window (the window interface is the one of WindowProxyHooks).
  ExecutionContext* (*window_owner)(WrappableObject* window) = nullptr;
  // The other global kinds, tried in order after the window: worker global scopes, then a third.
  GlobalOwnerKind further_globals[2];
  // The execution context's document test.
  bool (*is_document)(const ExecutionContext* context) = nullptr;
};

// Installs the hooks (null restores the empty answers).
void SetScriptContextOwnerHooks(const ScriptContextOwnerHooks* hooks);

// The execution context behind `context`'s global: the window's, else that of the first further
// global kind the global is an instance of; null for no context or none of these.
ExecutionContext* ResolveScriptContextOwner(v8::Local<v8::Context> context);
// ResolveScriptContextOwner of the instance's current context.
ExecutionContext* CurrentScriptContextOwner(v8::Isolate* isolate);

// The main engine instance for a document's execution context, else the current instance.
v8::Isolate* EngineInstanceOf(const ExecutionContext* context);

// The engine instance of the main thread (null until one is registered).
v8::Isolate* MainEngineInstance();
// Registers (or, with null, clears) the main thread's engine instance.
void SetMainEngineInstance(v8::Isolate* isolate);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONTEXTS_SCRIPT_CONTEXT_OWNER_H_
