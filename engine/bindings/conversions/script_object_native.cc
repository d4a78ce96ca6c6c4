/*
 * Gives a script value a native engine object that can be passed around in its place.
 * WrapScriptObjectAsNative allocates the object, makes its wrapper in the state's context, then
 * has AttachScriptObjectHolder tie the script object to that wrapper. The wrapper's private
 * property is what keeps the script object alive, while the holder is just the native side's way
 * to reach it, so both have to be set together.
 */
#include "engine/bindings/conversions/script_object_native.h"

#include "base/check/check.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_world.h"

namespace engine {
namespace {

// Callback handed to FindOrCreateInterfaceTemplate to fill in the template; the setup is the same
// for every world, hence the unnamed parameter.
void InstallWrappedScriptObject(v8::Isolate* isolate, const ScriptWorld&,
                                v8::Local<v8::FunctionTemplate> interface_template) {
  SetUpInterfaceTemplate(isolate, interface_template, "WrappedScriptObject", {}, 2);
}

v8::Local<v8::FunctionTemplate> WrappedScriptObjectTemplate(v8::Isolate* isolate,
                                                            const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &WrappedScriptObject::kWrapperTypeRecord,
                                       &InstallWrappedScriptObject);
}

}  // namespace

const WrapperTypeRecord WrappedScriptObject::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &WrappedScriptObjectTemplate,
    nullptr,
    nullptr,
    nullptr,
    "WrappedScriptObject",
    (kWrapperClassIdOther << 1) | kWrapperNotExposedOnWindow};

void AttachScriptObjectHolder(ScriptObjectHolder* holder, v8::Isolate* isolate,
                              v8::Local<v8::Object> wrapper, v8::Local<v8::Value> script_object,
                              ScriptContextState* state) {
  // Primitives can't be held: the function returns without reporting anything, and the holder
  // stays as it was.
  if (script_object.IsEmpty() || !script_object->IsObject()) return;
  v8::Local<v8::Context> context = state->GetContext();
  if (context.IsEmpty()) return;
  v8::Local<v8::Private> key = EngineInstanceData::From(isolate)->ObjectHolderKey();
  // Check() aborts if the store fails, so the holder below is not pointed at an object that the
  // wrapper doesn't keep.
  wrapper->SetPrivate(context, key, script_object).Check();
  holder->object_.Reset(isolate, script_object.As<v8::Object>());
}

WrappedScriptObject* WrapScriptObjectAsNative(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                              ScriptContextState* state) {
  if (IsUndefinedOrNull(value)) return nullptr;
  v8::Local<v8::Context> context = state->GetContext();
  if (context.IsEmpty()) return nullptr;
  // The local handles made here end with this scope; the result is a plain pointer to a collected
  // object, so it needs no escaping.
  v8::HandleScope scope(isolate);
  v8::Context::Scope enter(context);
  auto* native = MakeGarbageCollected<WrappedScriptObject>();
  v8::Local<v8::Value> wrapper = WrapNative(native, context->Global(), isolate);
  if (wrapper.IsEmpty() || !wrapper->IsObject()) return nullptr;
  // The value may still be a primitive here. For 5 the attach does nothing and the caller gets a
  // native object with an empty holder.
  AttachScriptObjectHolder(native->holder(), isolate, wrapper.As<v8::Object>(), value, state);
  return native;
}

}  // namespace engine
