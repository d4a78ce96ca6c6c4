#include "engine/bindings/hidden_references.h"

#include "base/check/check.h"
#include "engine/bindings/script_event_listener.h"

namespace engine {
namespace {

v8::Local<v8::Value> FieldValue(v8::Local<v8::Object> wrapper, int field) {
  return wrapper->GetInternalField(field);
}

}  // namespace

bool AddHiddenReference(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                        v8::Local<v8::Value> value, int field) {
  v8::Local<v8::Value> held = FieldValue(wrapper, field);
  v8::Local<v8::Array> array;
  if (held.IsEmpty() || held->IsNullOrUndefined()) {
    array = v8::Array::New(isolate);
    wrapper->SetInternalField(field, array);
  } else if (held->IsArray()) {
    array = held.As<v8::Array>();
  } else {
    return false;
  }
  return array->Set(isolate->GetCurrentContext(), array->Length(), value).FromMaybe(false);
}

void RemoveHiddenReference(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                           v8::Local<v8::Value> value, int field) {
  v8::Local<v8::Value> held = FieldValue(wrapper, field);
  if (held.IsEmpty() || !held->IsArray()) return;
  v8::Local<v8::Array> array = held.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  for (uint32_t i = array->Length(); i-- > 0;) {
    v8::Local<v8::Value> element;
    if (!array->Get(context, i).ToLocal(&element)) return;
    if (!element->StrictEquals(value)) continue;
    KILN_CHECK(array->Delete(context, i).FromMaybe(false),
               "a hidden reference could not be deleted");
    return;
  }
}

void ReplaceHiddenReference(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                            ScriptEventListener* old_listener, v8::Local<v8::Value> value,
                            int field) {
  if (old_listener != nullptr) {
    v8::Local<v8::Object> old = old_listener->GetListenerObject();
    if (!old.IsEmpty()) RemoveHiddenReference(isolate, wrapper, old, field);
  }
  if (!value.IsEmpty() && value->IsFunction()) AddHiddenReference(isolate, wrapper, value, field);
}

}  // namespace engine
