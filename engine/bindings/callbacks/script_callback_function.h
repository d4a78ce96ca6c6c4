// ScriptCallbackFunction: a collected holder of a script function that native code calls back
// later, with the script context it came from.
//
//   ScriptCallbackFunction* callback = engine::ScriptCallbackFunction::Create(state, info[0]);
//   ...                                               // kept by a traced member of its user
//   if (!callback->Invoke(widget, 42)) { /* not called, or it threw */ }
//
// Create answers null for an empty value, undefined and null; callers check that the value is a
// function first. The holder keeps its context state alive by a count and the function by a traced
// handle, so its owner must trace it. Invoke calls the function with the wrapper of a native
// object as receiver and one integer argument in the stored context, and answers false without
// calling when the context is gone or unusable (a detached frame) or its execution context is
// destroyed or paused; an exception the callback throws is reported to the engine's message
// listeners, not propagated, and makes Invoke false. Note: the collector destroys the holder in
// its sweep, after the script engine may already have reclaimed the function's cell, so the
// handle is dropped there, never reset. Main thread only.

#ifndef ENGINE_BINDINGS_CALLBACKS_SCRIPT_CALLBACK_FUNCTION_H_
#define ENGINE_BINDINGS_CALLBACKS_SCRIPT_CALLBACK_FUNCTION_H_

#include <stdint.h>
#include <v8.h>

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/traced_script_handle.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

class WrappableObject;

class ScriptCallbackFunction {
 public:
  // A new holder of `value` for `state`'s context; null for an empty value, undefined or null.
  static ScriptCallbackFunction* Create(ScriptContextState* state, v8::Local<v8::Value> value);

  ScriptCallbackFunction(ScriptContextState* state, v8::Local<v8::Value> function);
  virtual ~ScriptCallbackFunction() = default;
  ScriptCallbackFunction(const ScriptCallbackFunction&) = delete;
  ScriptCallbackFunction& operator=(const ScriptCallbackFunction&) = delete;

  // Calls the function with the wrapper of `object` as receiver and `number` as its argument;
  // true when the call returned a value.
  bool Invoke(WrappableObject* object, int32_t number);
  // The general form: `receiver` and `arguments` are made in the entered context by
  // `make_arguments`, which fills argv (at most kMaxArguments) and answers argc. The result, when
  // wanted, is a local handle of the caller's scope.
  static constexpr int kMaxArguments = 8;
  template <typename MakeArguments>
  bool InvokeWith(MakeArguments make_arguments, v8::Local<v8::Value>* result = nullptr);

  ScriptContextState* state() const { return state_.get(); }
  void Trace(GcTracer* tracer) const { function_.Trace(tracer); }

 private:
  // Steps 1 to 3: the function and the entered-ready context, or false.
  bool CanCall(v8::Local<v8::Context>* context) const;
  bool Call(v8::Local<v8::Context> context, v8::Local<v8::Value> receiver, int argc,
            v8::Local<v8::Value>* argv, v8::Local<v8::Value>* result);

  PlainRefPointer<ScriptContextState> state_;
  TracedScriptHandle function_;
};

template <typename MakeArguments>
bool ScriptCallbackFunction::InvokeWith(MakeArguments make_arguments,
                                        v8::Local<v8::Value>* result) {
  v8::Isolate* isolate = state_->isolate();
  // A caller that wants no result may call from a task that holds no handle scope of its own (an
  // idle or animation-frame callback): the call then gets a scope of its own here. A caller that
  // wants the result holds a scope for it, which the escapable scope below escapes into.
  if (result == nullptr) {
    v8::HandleScope outer(isolate);
    v8::Local<v8::Value> ignored;
    return InvokeWith(make_arguments, &ignored);
  }
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context;
  if (!CanCall(&context)) return false;
  v8::Context::Scope enter(context);
  v8::Local<v8::Value> receiver;
  v8::Local<v8::Value> argv[kMaxArguments];
  int argc = make_arguments(context, &receiver, argv);
  v8::Local<v8::Value> returned;
  if (!Call(context, receiver, argc, argv, &returned)) return false;
  *result = scope.Escape(returned);
  return true;
}

}  // namespace engine

#endif  // ENGINE_BINDINGS_CALLBACKS_SCRIPT_CALLBACK_FUNCTION_H_
