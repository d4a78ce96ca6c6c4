// Iterable interfaces over (key, value) pairs: KeyValueIterable::ForEach calls a script callback
// once per pair, IterableIterator::Next turns the next pair into an iterator result object, and
// IndexedPropertyEnumerator answers the engine's request for an object's indexed properties.
//
//   class HeaderList : public engine::WrappableObject,
//                      public engine::KeyValueIterable<engine::RefString, engine::RefString> {
//     IterationCursor<RefString, RefString>* StartIteration(...) override;
//   };
//   list->ForEach(state, wrapper, callback, this_value, errors);   // (value, key, object)
//
// Keys and values are RefStrings (the null string gives the empty string), engine objects (their
// wrapper; null gives null), ObjectOrString unions or vectors of strings. forEach stops after the
// pair whose callback (or conversion) threw, with the exception rethrown into the error state; no
// further pair is fetched. Result objects get `done` before `value`. Main thread only.

#ifndef ENGINE_BINDINGS_CONVERSIONS_ITERABLE_INTERFACE_H_
#define ENGINE_BINDINGS_CONVERSIONS_ITERABLE_INTERFACE_H_

#include <stdint.h>
#include <v8.h>

#include <vector>

#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_value.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/ref_string.h"

namespace engine {

// Script forms of keys and values, made in `context`.
v8::Local<v8::Value> IterationValueToScript(v8::Local<v8::Context> context, const RefString& value);
v8::Local<v8::Value> IterationValueToScript(v8::Local<v8::Context> context, WrappableObject* value);
v8::Local<v8::Value> IterationValueToScript(v8::Local<v8::Context> context,
                                            const ObjectOrString& value);
v8::Local<v8::Value> IterationValueToScript(v8::Local<v8::Context> context,
                                            const std::vector<RefString>& value);

template <typename Key, typename Value>
class IterationCursor {
 public:
  virtual ~IterationCursor() = default;
  // Stores the next pair and answers true; false at the end or after recording an error.
  virtual bool FetchNextItem(ScriptContextState* state, Key* key, Value* value,
                             BindingErrorState& errors) = 0;
  virtual void Trace(GcTracer*) const {}
};

template <typename Key, typename Value>
class KeyValueIterable {
 public:
  virtual ~KeyValueIterable() = default;
  // A new cursor before the first pair.
  virtual IterationCursor<Key, Value>* StartIteration(ScriptContextState* state,
                                                      BindingErrorState& errors) = 0;

  void ForEach(ScriptContextState* state, const ContextualScriptValue& wrapper,
               const ContextualScriptValue& callback, const ContextualScriptValue& this_value,
               BindingErrorState& errors);
};

enum class IterationKind { kKeys, kValues, kEntries };

template <typename Key, typename Value>
class IterableIterator {
 public:
  IterableIterator(IterationCursor<Key, Value>* source, IterationKind kind)
      : source_(source), kind_(kind) {}
  virtual ~IterableIterator() = default;

  // Fills `out` with the next result object: {done: false, value} with the key, the value or
  // [key, value], or {done: true, value: undefined} at the end.
  void Next(ContextualScriptValue* out, ScriptContextState* state, BindingErrorState& errors);

  virtual void Trace(GcTracer* tracer) const { TraceGcElement(tracer, source_); }

 private:
  IterationCursor<Key, Value>* source_;
  IterationKind kind_;
};

template <typename Key, typename Value>
void KeyValueIterable<Key, Value>::ForEach(ScriptContextState* state,
                                           const ContextualScriptValue& wrapper,
                                           const ContextualScriptValue& callback,
                                           const ContextualScriptValue& this_value,
                                           BindingErrorState& errors) {
  IterationCursor<Key, Value>* source = StartIteration(state, errors);
  if (source == nullptr) return;
  v8::Isolate* isolate = state->isolate();
  v8::Local<v8::Context> context = state->GetContext();
  if (context.IsEmpty()) return;
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> function = callback.ToLocal(isolate);
  v8::Local<v8::Value> receiver = this_value.ToLocal(isolate);
  v8::Local<v8::Value> object = wrapper.ToLocal(isolate);
  if (function.IsEmpty() || !function->IsFunction()) return;
  if (receiver.IsEmpty()) receiver = v8::Undefined(isolate);
  Key key{};
  Value value{};
  if (!source->FetchNextItem(state, &key, &value, errors)) return;
  while (true) {
    v8::Local<v8::Value> argv[3] = {IterationValueToScript(context, value),
                                    IterationValueToScript(context, key), object};
    if (argv[0].IsEmpty() || argv[1].IsEmpty()) {
      if (try_catch.HasCaught()) errors.RethrowValue(try_catch.Exception());
      return;
    }
    v8::Local<v8::Value> result;
    if (!CallScriptFunctionGuarded(&result, function.As<v8::Function>(),
                                   ResolveScriptContextOwner(context), receiver, 3, argv,
                                   isolate) ||
        result.IsEmpty()) {
      if (try_catch.HasCaught()) errors.RethrowValue(try_catch.Exception());
      return;
    }
    key = Key{};
    value = Value{};
    if (!source->FetchNextItem(state, &key, &value, errors)) return;
  }
}

template <typename Key, typename Value>
void IterableIterator<Key, Value>::Next(ContextualScriptValue* out, ScriptContextState* state,
                                        BindingErrorState& errors) {
  v8::Isolate* isolate = state->isolate();
  v8::Local<v8::Context> context = state->GetContext();
  if (context.IsEmpty()) return;
  v8::Context::Scope enter(context);
  Key key{};
  Value value{};
  v8::Local<v8::Object> result;
  if (source_->FetchNextItem(state, &key, &value, errors)) {
    v8::Local<v8::Value> step;
    switch (kind_) {
      case IterationKind::kKeys:
        step = IterationValueToScript(context, key);
        break;
      case IterationKind::kValues:
        step = IterationValueToScript(context, value);
        break;
      case IterationKind::kEntries: {
        v8::Local<v8::Value> pair[2] = {IterationValueToScript(context, key),
                                        IterationValueToScript(context, value)};
        if (pair[0].IsEmpty() || pair[1].IsEmpty()) return;
        step = v8::Array::New(isolate, pair, 2);
        break;
      }
    }
    if (step.IsEmpty()) return;
    result = CreateIteratorResultObject(isolate, false, step);
  } else {
    if (errors.HadError()) return;
    result = CreateIteratorResultObject(isolate, true, {});
  }
  if (!result.IsEmpty()) *out = ContextualScriptValue(state, result);
}

// The indices 0 to length - 1 of a wrapper's native object as the engine's indexed property list;
// a failed store leaves the default result.
void SetIndexedPropertyList(const v8::PropertyCallbackInfo<v8::Array>& info, int32_t length);

// The enumerator callback of an interface whose native length comes from `kLength`.
template <typename Native, int32_t (*kLength)(const Native*)>
void IndexedPropertyEnumerator(const v8::PropertyCallbackInfo<v8::Array>& info) {
  const auto* native = static_cast<const Native*>(NativeOfWrapper(info.Holder()));
  SetIndexedPropertyList(info, kLength(native));
}

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONVERSIONS_ITERABLE_INTERFACE_H_
