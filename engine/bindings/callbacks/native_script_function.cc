/*
 * Wraps a native object in a script function and routes the function's calls back to it.
 * ToScriptFunction stores the object's address as the function's data and registers the pair with
 * the world; Invoke later reads that address back, calls the object and hands on its result.
 */
#include "engine/bindings/callbacks/native_script_function.h"

#include "base/check/check.h"
#include "engine/bindings/core/world_object_holder.h"

namespace engine {

void NativeScriptFunction::Invoke(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  auto* object = static_cast<NativeScriptFunction*>(info.Data().As<v8::External>()->Value());
  v8::Local<v8::Value> argument =
      info.Length() > 0 ? info[0] : v8::Undefined(isolate).As<v8::Value>();
  ContextualScriptValue result = object->Call(ContextualScriptValue(object->state(), argument));
  // An empty result has no state, so it must leave before the world comparison dereferences it.
  if (result.state() == nullptr) return;
  v8::Local<v8::Context> current = isolate->GetCurrentContext();
  KILN_CHECK(current.IsEmpty() ||
                 &ScriptContextState::FromContext(current)->world() == &result.state()->world(),
             "a script function returned a value of another world");
  v8::Local<v8::Value> value = result.ToLocal(isolate);
  if (!value.IsEmpty()) info.GetReturnValue().Set(value);
}

v8::Local<v8::Function> NativeScriptFunction::ToScriptFunction(NativeScriptFunction* object) {
  ScriptContextState* state = object->state();
  v8::Isolate* isolate = state->isolate();
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = state->GetContext();
  KILN_CHECK(!context.IsEmpty(), "a script function needs a live context");
  v8::Local<v8::Function> function;
  KILN_CHECK(
      v8::Function::New(context, &NativeScriptFunction::Invoke, v8::External::New(isolate, object),
                        0, v8::ConstructorBehavior::kThrow)
          .ToLocal(&function),
      "the script engine could not make a function");
  // The external is a bare address that the collector does not trace, so the object must be
  // registered before the function is handed out.
  state->world().RegisterObjectHolder(isolate, object, function);
  return scope.Escape(function);
}

}  // namespace engine
