// Guarded script calls: every way engine code hands control to script (calling a function,
// running a compiled classic script, constructing from a script function) and the internal family
// that runs the engine's own fixed scripts.
//
//   v8::Local<v8::Value> result;
//   if (!engine::CallScriptFunctionGuarded(&result, function, context_owner, receiver, 0, nullptr,
//                                          isolate)) { /* threw or refused */ }
//   v8::MaybeLocal<v8::Value> value = engine::RunCompiledScript(isolate, script, context_owner);
//
// Guarded entries refuse to call when 44 calls are open already (a stack-overflow range error;
// while that error is being raised a further refusal gives undefined and no second error) and,
// on the main thread, while script is forbidden (a script-forbidden error); other threads ignore
// the forbidden count. They open a microtask scope of the run kind, so the engine runs microtasks
// when the outermost one closes, and the blame scope that ScriptCallHooks installs, left on every
// path. A guarded entry made while its execution context is telling its lifecycle observers of
// something is a broken invariant (observers must not run script from their notifications).
// Internal entries check none of this, run no microtasks and are let through the engine
// instance's call-entry check while script is forbidden. A refused or throwing call gives an
// empty result; the exception stays with the caller's try-catch scope. Broken invariants (a call
// during a collection, a constructor that is not a function) end the process. Everything runs in
// the current context on the instance's thread.

#ifndef ENGINE_BINDINGS_CONTEXTS_SCRIPT_CALL_H_
#define ENGINE_BINDINGS_CONTEXTS_SCRIPT_CALL_H_

#include <stdint.h>
#include <v8.h>

namespace engine {

class ExecutionContext;

inline constexpr int kMaxScriptCallDepth = 44;

inline constexpr char kScriptCallTraceCategory[] = "kiln.engine";
inline constexpr char kScriptFunctionCallEvent[] = "FunctionCall";
inline constexpr char kScriptRunEvent[] = "EvaluateScript";
inline constexpr char kScriptConstructorCallEvent[] = "ConstructorCall";

// Kinds of instrumentation scopes around guarded calls.
inline constexpr int32_t kInstrumentCallFunction = 0;
inline constexpr int32_t kInstrumentExecuteScript = 1;

// The scopes the frame layer opens around a guarded call: the blame scope for the owner's frame
// (the blame context of its document's frame), around the whole entry; and the instrumentation
// scope, around the script's own run only (inside the microtask scope), given its kind, the
// context, the function called (empty for a script run) and the depth before the call. Each
// `enter` answers a token that its `leave` gets back; null hooks do nothing.
struct ScriptCallHooks {
  void* (*enter_blame)(const ExecutionContext* execution_context) = nullptr;
  void (*leave_blame)(void* token) = nullptr;
  void* (*enter_instrumentation)(int32_t kind, const ExecutionContext* execution_context,
                                 v8::Local<v8::Function> function, int depth) = nullptr;
  void (*leave_instrumentation)(void* token) = nullptr;
};
// Installs `hooks` (null restores the defaults); set once at start-up, or by tests.
void SetScriptCallHooks(const ScriptCallHooks* hooks);

// An observer of guarded function calls (and constructions), beside the scopes above: told just
// before the function runs and just after it returned or threw, with the context, the function
// and the depth before the call (0 for a call from outside script). A call's end goes to the
// observer that saw its start.
struct ScriptFunctionCallObserver {
  void (*will_call)(const ExecutionContext* execution_context, v8::Local<v8::Function> function,
                    int depth) = nullptr;
  void (*did_call)(const ExecutionContext* execution_context, v8::Local<v8::Function> function,
                   int depth) = nullptr;
};
// Installs `observer` (null: none); the inspection layer sets it while a page is inspected.
void SetScriptFunctionCallObserver(const ScriptFunctionCallObserver* observer);

bool CallScriptFunctionGuarded(v8::Local<v8::Value>* result, v8::Local<v8::Function> function,
                               const ExecutionContext* execution_context,
                               v8::Local<v8::Value> receiver, int argc, v8::Local<v8::Value>* argv,
                               v8::Isolate* isolate);

// Runs a compiled classic script under the same rules (no collection check).
v8::MaybeLocal<v8::Value> RunCompiledScript(v8::Isolate* isolate, v8::Local<v8::Script> script,
                                            const ExecutionContext* execution_context);

// Constructs from `constructor` with no arguments under the same rules (no blame scope); a value
// that is not a function is a broken invariant.
v8::MaybeLocal<v8::Value> CallAsConstructorGuarded(v8::Isolate* isolate,
                                                   v8::Local<v8::Value> constructor,
                                                   const ExecutionContext* execution_context);

// The internal family: at any depth and while script is forbidden, without running microtasks.
v8::MaybeLocal<v8::Value> CallInternalScriptFunction(v8::Local<v8::Function> function,
                                                     v8::Local<v8::Value> receiver, int argc,
                                                     v8::Local<v8::Value>* argv,
                                                     v8::Isolate* isolate);
v8::MaybeLocal<v8::Value> RunCompiledInternalScript(v8::Isolate* isolate,
                                                    v8::Local<v8::Script> script);
v8::MaybeLocal<v8::Value> CompileAndRunInternalScript(v8::Isolate* isolate, const char* source,
                                                      const char* file_name, int32_t line,
                                                      int32_t column);

// Throws `value` as an exception of a script with `origin` (so that a verbose try-catch reports
// it as that script's uncaught exception).
void ThrowValueWithScriptOrigin(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                const v8::ScriptOrigin& origin);

// Throws the stack-overflow range error; while one is being raised, does nothing and answers
// undefined. Otherwise the result is empty with the error pending.
v8::MaybeLocal<v8::Value> ThrowScriptStackOverflow(v8::Isolate* isolate);

// The current nesting depth of guarded calls on this thread.
int ScriptCallDepth();

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONTEXTS_SCRIPT_CALL_H_
