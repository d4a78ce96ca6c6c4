/*
 * Checks whether a held script function may still run and calls it. Invoke hands InvokeWith a
 * lambda that makes the receiver and argument; InvokeWith asks CanCall, enters the context, runs
 * the lambda and passes its values to Call.
 */
#include "engine/bindings/callbacks/script_callback_function.h"

#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/wrappable_object.h"

namespace engine {

ScriptCallbackFunction* ScriptCallbackFunction::Create(ScriptContextState* state,
                                                       v8::Local<v8::Value> value) {
  // Other values get a holder even when they are not functions: the number 5 is stored, and Call
  // then answers false.
  if (value.IsEmpty() || value->IsNullOrUndefined()) return nullptr;
  return MakeGarbageCollected<ScriptCallbackFunction>(state, value);
}

ScriptCallbackFunction::ScriptCallbackFunction(ScriptContextState* state,
                                               v8::Local<v8::Value> function)
    : state_(state), function_(this) {
  function_.Set(state->isolate(), function);
}

bool ScriptCallbackFunction::CanCall(v8::Local<v8::Context>* context) const {
  // Each test guards the next: the state must be usable before its context is read, and the
  // context present before its owner is looked up.
  if (function_.IsEmpty()) return false;
  if (!state_->IsUsable()) return false;
  *context = state_->GetContext();
  if (context->IsEmpty()) return false;
  // The execution context behind the stored context must still be running.
  if (ExecutionContext* owner = ResolveScriptContextOwner(*context)) {
    LifecycleNotifier* notifier = LifecycleNotifierOf(owner);
    // A context without an owner, or an owner without a notifier, does not block the call.
    if (notifier != nullptr && (notifier->destroyed() || notifier->paused())) return false;
  }
  return true;
}

bool ScriptCallbackFunction::Call(v8::Local<v8::Context> context, v8::Local<v8::Value> receiver,
                                  int argc, v8::Local<v8::Value>* argv,
                                  v8::Local<v8::Value>* result) {
  v8::Isolate* isolate = state_->isolate();
  SilentBindingErrorState errors(isolate);
  v8::Local<v8::Value> value = function_.Get(isolate);
  if (!value->IsFunction()) return false;
  // Verbose: an exception is reported to the message listeners, not handed to our caller.
  v8::TryCatch try_catch(isolate);
  try_catch.SetVerbose(true);
  if (receiver.IsEmpty()) receiver = v8::Undefined(isolate);
  // Success needs both a completed call and a value, because InvokeWith escapes the result.
  return CallScriptFunctionGuarded(result, value.As<v8::Function>(),
                                   ResolveScriptContextOwner(context), receiver, argc, argv,
                                   isolate) &&
         !result->IsEmpty();
}

bool ScriptCallbackFunction::Invoke(WrappableObject* object, int32_t number) {
  return InvokeWith([&](v8::Local<v8::Context> context, v8::Local<v8::Value>* receiver,
                        v8::Local<v8::Value>* argv) {
    v8::Isolate* isolate = context->GetIsolate();
    *receiver = WrapNative(object, context->Global(), isolate);
    argv[0] = v8::Integer::New(isolate, number);
    // The count must match the argv slots filled, at most kMaxArguments.
    return 1;
  });
}

}  // namespace engine
