/*
 * Makes private symbols, reads values stored under them, and hands a stored script value back only
 * to callers in the world it belongs to.
 */
#include "engine/bindings/core/private_script_property.h"

#include "base/check/check.h"
#include "engine/bindings/core/script_string_cache.h"

namespace engine {

v8::Local<v8::Private> CreatePrivateSymbol(v8::Isolate* isolate, const char* name) {
  return v8::Private::New(isolate, EngineStringFromText(isolate, name != nullptr ? name : ""));
}

v8::Local<v8::Private> CreateRegisteredPrivateSymbol(v8::Isolate* isolate, const char* name) {
  return v8::Private::ForApi(isolate, EngineStringFromText(isolate, name != nullptr ? name : ""));
}

v8::Local<v8::Value> PrivatePropertyKey::GetFrom(v8::Local<v8::Object> object) const {
  if (object.IsEmpty()) return {};
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  bool present = false;
  // Presence is asked first because reading an absent private property yields undefined, which
  // could not be told apart from a stored undefined.
  KILN_CHECK(object->HasPrivate(context, symbol_).To(&present), "a private lookup failed");
  if (!present) return {};
  v8::Local<v8::Value> value;
  KILN_CHECK(object->GetPrivate(context, symbol_).ToLocal(&value), "a private read failed");
  return value;
}

void ReturnWorldScopedValue(const v8::FunctionCallbackInfo<v8::Value>& info,
                            const ContextualScriptValue& stored) {
  v8::Isolate* isolate = info.GetIsolate();
  ScriptContextState* owner = stored.state();
  ScriptContextState* caller = ScriptContextState::FromContext(isolate->GetCurrentContext());
  // The null test must come first, as an empty value has no state to take a world from. Worlds are
  // compared by address rather than contexts, so two contexts of one world share the value.
  if (owner == nullptr || &owner->world() != &caller->world()) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> value = stored.ToLocal(isolate);
  if (value.IsEmpty()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(value);
}

}  // namespace engine
