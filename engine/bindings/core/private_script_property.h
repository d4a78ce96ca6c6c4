// Private script properties: hidden per-object values under private symbols, which scripts can
// neither see nor reach; and the getter of a value that a native object keeps for the one world
// that stored it.
//
//   v8::Local<v8::Private> key = engine::CreateRegisteredPrivateSymbol(isolate, "Widget#cache");
//   object->SetPrivate(context, key, value).Check();
//   v8::Local<v8::Value> back = engine::PrivatePropertyKey(key, isolate).GetFrom(object);
//
// Registered symbols of equal names are one symbol for the engine instance; plain ones are new
// each time. Everything runs on the engine instance's thread, in its current context.

#ifndef ENGINE_BINDINGS_CORE_PRIVATE_SCRIPT_PROPERTY_H_
#define ENGINE_BINDINGS_CORE_PRIVATE_SCRIPT_PROPERTY_H_

#include <v8.h>

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/wrappable_object.h"

namespace engine {

// A new private symbol described by `name` (null or "" give the empty description).
v8::Local<v8::Private> CreatePrivateSymbol(v8::Isolate* isolate, const char* name);
// The engine instance's private symbol of `name`: the same symbol for every equal name.
v8::Local<v8::Private> CreateRegisteredPrivateSymbol(v8::Isolate* isolate, const char* name);

class PrivatePropertyKey {
 public:
  PrivatePropertyKey(v8::Local<v8::Private> symbol, v8::Isolate* isolate)
      : symbol_(symbol), isolate_(isolate) {}

  // The value of the property on `object`; empty for an empty object or one without it. A lookup
  // the engine fails is a broken invariant of the bindings (a fatal trap).
  v8::Local<v8::Value> GetFrom(v8::Local<v8::Object> object) const;
  v8::Local<v8::Private> symbol() const { return symbol_; }

 private:
  v8::Local<v8::Private> symbol_;
  v8::Isolate* isolate_;
};

// The getter of an attribute whose script value the native keeps for the world that stored it
// (a ContextualScriptValue, which knows its context and so its world): that value for a caller
// in the same world, null in every other world and when nothing is stored.
void ReturnWorldScopedValue(const v8::FunctionCallbackInfo<v8::Value>& info,
                            const ContextualScriptValue& stored);

template <typename Native, const ContextualScriptValue& (Native::*kValue)() const>
void WorldScopedValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const auto* native = static_cast<const Native*>(NativeOfWrapper(info.Holder()));
  ReturnWorldScopedValue(info, (native->*kValue)());
}

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_PRIVATE_SCRIPT_PROPERTY_H_
