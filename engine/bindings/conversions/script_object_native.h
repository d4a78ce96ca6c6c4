// Engine objects for script objects: the native side of an interface argument that may be a
// wrapper or a plain script object (ToNativeOfInterface), a small engine object standing for any
// script object (WrapScriptObjectAsNative), and the holder that keeps a script object alive from
// a wrapper (AttachScriptObjectHolder).
//
//   Resolver* resolver = engine::ToNativeOfInterface<Resolver, ScriptResolver>(state, info[0]);
//   engine::WrappedScriptObject* native = engine::WrapScriptObjectAsNative(isolate, value, state);
//   v8::Local<v8::Object> back = native->script_object(isolate);
//
// A held script object lives as long as the wrapper it is attached to: it is stored under the
// instance's holder key, a private property of the wrapper. The holder's own handle is a traced
// handle with no say of its own once the script engine's collector is joined to the engine heap
// (until then the instance's tracer keeps every traced handle).
// Everything runs in the instance's thread, inside a handle scope.

#ifndef ENGINE_BINDINGS_CONVERSIONS_SCRIPT_OBJECT_NATIVE_H_
#define ENGINE_BINDINGS_CONVERSIONS_SCRIPT_OBJECT_NATIVE_H_

#include <v8.h>

#include <type_traits>

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

// The handle of a script object that a wrapper keeps alive. It is a traced handle, so that an
// engine object can hold it without releasing anything into the script engine when it dies.
class ScriptObjectHolder {
 public:
  // The held object; empty when none was attached (or it is gone with its wrapper).
  v8::Local<v8::Object> Get(v8::Isolate* isolate) const { return object_.Get(isolate); }
  bool IsEmpty() const { return object_.IsEmpty(); }

 private:
  friend void AttachScriptObjectHolder(ScriptObjectHolder*, v8::Isolate*, v8::Local<v8::Object>,
                                       v8::Local<v8::Value>, ScriptContextState*);
  v8::TracedReference<v8::Object> object_;
};

// Stores `script_object` on `wrapper` under the instance's holder key (in `state`'s context) and
// lets `holder` reach it. A value that is not an object leaves the holder empty.
void AttachScriptObjectHolder(ScriptObjectHolder* holder, v8::Isolate* isolate,
                              v8::Local<v8::Object> wrapper, v8::Local<v8::Value> script_object,
                              ScriptContextState* state);

// A small engine object that stands for a script object.
class WrappedScriptObject final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  v8::Local<v8::Object> script_object(v8::Isolate* isolate) const { return holder_.Get(isolate); }
  ScriptObjectHolder* holder() { return &holder_; }

 private:
  ScriptObjectHolder holder_;
};

// Null for an empty, null or undefined value; otherwise a new WrappedScriptObject whose wrapper
// (made in `state`'s context and world) keeps the value alive, or null when no wrapper can be
// made.
WrappedScriptObject* WrapScriptObjectAsNative(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                              ScriptContextState* state);

// The native object of an interface argument: a wrapper of Native's interface gives its native
// object; another script object gives a new Holder (a collected subclass of Native built from the
// context state and the object, which implements the interface through the script object);
// anything else null.
template <typename Native, typename Holder>
Native* ToNativeOfInterface(ScriptContextState* state, v8::Local<v8::Value> value) {
  static_assert(std::is_base_of_v<WrappableObject, Native> && std::is_base_of_v<Native, Holder>,
                "the holder implements the interface");
  if (value.IsEmpty() || !value->IsObject()) return nullptr;
  if (EngineInstanceData::From(state->isolate())->HasInstance(&Native::kWrapperTypeRecord, value)) {
    return static_cast<Native*>(NativeOfWrapper(value.As<v8::Object>()));
  }
  return MakeGarbageCollected<Holder>(state, value.As<v8::Object>());
}

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONVERSIONS_SCRIPT_OBJECT_NATIVE_H_
