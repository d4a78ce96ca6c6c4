// CallScriptFunctionGuarded: the engine's guarded call of a script function, refused while
// script is forbidden on the main thread or the call nesting is 44 deep.
//
//   v8::Local<v8::Value> result;
//   if (!engine::CallScriptFunctionGuarded(&result, function, nullptr, receiver, 0, nullptr,
//                                          isolate)) { /* threw or refused */ }
//
// A refused or throwing call gives an empty result; the exception stays with the caller's
// try-catch scope. Runs in the current context on the instance's thread. Engine start-up adds the
// blame, trace and instrumentation scopes of the full form; the execution context is not read yet.

#ifndef ENGINE_BINDINGS_SCRIPT_CALL_H_
#define ENGINE_BINDINGS_SCRIPT_CALL_H_

#include <v8.h>

namespace engine {

inline constexpr int kMaxScriptCallDepth = 44;

bool CallScriptFunctionGuarded(v8::Local<v8::Value>* result, v8::Local<v8::Function> function,
                               const void* execution_context, v8::Local<v8::Value> receiver,
                               int argc, v8::Local<v8::Value>* argv, v8::Isolate* isolate);

// The current nesting depth of guarded calls on this thread.
int ScriptCallDepth();

}  // namespace engine

#endif  // ENGINE_BINDINGS_SCRIPT_CALL_H_
