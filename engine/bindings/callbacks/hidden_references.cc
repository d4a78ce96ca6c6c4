/*
 * Both storage places share two array helpers: the callers fetch whatever the wrapper holds in a
 * field or under a key, then append to it or delete from it. An add creates the array lazily and
 * ties it to the wrapper through the `make` callback before the first element goes in. Replacing a
 * listener is a removal followed by an add on the same field.
 */
#include "engine/bindings/callbacks/hidden_references.h"

#include "base/check/check.h"
#include "engine/bindings/callbacks/script_event_listener.h"

namespace engine {
namespace {

v8::Local<v8::Value> FieldValue(v8::Local<v8::Object> wrapper, int field) {
  return wrapper->GetInternalField(field);
}

v8::Local<v8::Value> PrivateValue(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                                  v8::Local<v8::Private> key) {
  v8::Local<v8::Value> held;
  // A failed lookup gives an empty handle, which AppendToArray treats like a missing array and
  // DeleteFromArray ignores.
  if (!wrapper->GetPrivate(isolate->GetCurrentContext(), key).ToLocal(&held)) return {};
  return held;
}

// Appends to the array `held` (made by `make` when there is none yet).
template <typename MakeArray>
bool AppendToArray(v8::Isolate* isolate, v8::Local<v8::Value> held, v8::Local<v8::Value> value,
                   MakeArray make) {
  v8::Local<v8::Array> array;
  if (held.IsEmpty() || held->IsNullOrUndefined()) {
    array = v8::Array::New(isolate);
    if (!make(array)) return false;
  } else if (held->IsArray()) {
    array = held.As<v8::Array>();
  } else {
    // Some other value sits here: it is left in place and the add fails.
    return false;
  }
  // Writes one past the end, so holes are not refilled: with length 2 and index 1 deleted, the
  // next value goes to index 2.
  return array->Set(isolate->GetCurrentContext(), array->Length(), value).FromMaybe(false);
}

void DeleteFromArray(v8::Isolate* isolate, v8::Local<v8::Value> held, v8::Local<v8::Value> value) {
  if (held.IsEmpty() || !held->IsArray()) return;
  v8::Local<v8::Array> array = held.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Testing before the decrement keeps the unsigned index in range: length 2 visits 1 then 0, and
  // length 0 visits nothing.
  for (uint32_t i = array->Length(); i-- > 0;) {
    v8::Local<v8::Value> element;
    if (!array->Get(context, i).ToLocal(&element)) return;
    if (!element->StrictEquals(value)) continue;
    KILN_CHECK(array->Delete(context, i).FromMaybe(false),
               "a hidden reference could not be deleted");
    return;
  }
}

}  // namespace

bool AddHiddenReference(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                        v8::Local<v8::Value> value, int field) {
  return AppendToArray(isolate, FieldValue(wrapper, field), value, [&](v8::Local<v8::Array> made) {
    wrapper->SetInternalField(field, made);
    return true;
  });
}

void RemoveHiddenReference(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                           v8::Local<v8::Value> value, int field) {
  DeleteFromArray(isolate, FieldValue(wrapper, field), value);
}

bool AddHiddenReference(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                        v8::Local<v8::Value> value, v8::Local<v8::Private> key) {
  return AppendToArray(
      isolate, PrivateValue(isolate, wrapper, key), value, [&](v8::Local<v8::Array> made) {
        return wrapper->SetPrivate(isolate->GetCurrentContext(), key, made).FromMaybe(false);
      });
}

void RemoveHiddenReference(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                           v8::Local<v8::Value> value, v8::Local<v8::Private> key) {
  DeleteFromArray(isolate, PrivateValue(isolate, wrapper, key), value);
}

void ReplaceHiddenReference(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                            ScriptEventListener* old_listener, v8::Local<v8::Value> value,
                            int field) {
  // Replacing f, held alone at index 0, by g leaves a hole at 0 and g at index 1, length 2.
  if (old_listener != nullptr) {
    v8::Local<v8::Object> old = old_listener->GetListenerObject();
    if (!old.IsEmpty()) RemoveHiddenReference(isolate, wrapper, old, field);
  }
  if (!value.IsEmpty() && value->IsFunction()) AddHiddenReference(isolate, wrapper, value, field);
}

}  // namespace engine
