/*
 * Makes the script values that iteration hands out, and the index list for enumerating indexed
 * properties. The static type of a key or value picks the overload, and the union overload
 * forwards to the string or object one. An empty handle means failure, on which ForEach and Next
 * stop.
 */
#include "engine/bindings/conversions/iterable_interface.h"

#include "engine/bindings/core/script_string_cache.h"

namespace engine {

v8::Local<v8::Value> IterationValueToScript(v8::Local<v8::Context> context,
                                            const RefString& value) {
  v8::Isolate* isolate = context->GetIsolate();
  if (value.IsEmpty()) return v8::String::Empty(isolate);
  return RefStringToEngineString(isolate, RefStringSpan::FromRefString(value));
}

v8::Local<v8::Value> IterationValueToScript(v8::Local<v8::Context> context,
                                            WrappableObject* value) {
  v8::Isolate* isolate = context->GetIsolate();
  if (value == nullptr) return v8::Null(isolate);
  // Reusing the existing wrapper keeps script identity: the same native object compares equal on
  // each pass.
  v8::Local<v8::Object> existing = FindWrapperOfNative(value, isolate);
  if (!existing.IsEmpty()) return existing;
  return value->Wrap(isolate, context->Global());
}

v8::Local<v8::Value> IterationValueToScript(v8::Local<v8::Context> context,
                                            const ObjectOrString& value) {
  switch (value.tag) {
    case ObjectOrString::kNull:
      return v8::Null(context->GetIsolate());
    case ObjectOrString::kObject:
      return IterationValueToScript(context, value.object);
    case ObjectOrString::kString:
      return IterationValueToScript(context, value.string);
  }
  // Reached only with a tag outside the three cases; callers take the empty handle as a failed
  // conversion.
  return {};
}

v8::Local<v8::Value> IterationValueToScript(v8::Local<v8::Context> context,
                                            const std::vector<RefString>& value) {
  return NativeSequenceToScriptArray(context->GetIsolate(), value, context->Global());
}

void SetIndexedPropertyList(const v8::PropertyCallbackInfo<v8::Array>& info, int32_t length) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // A negative length also skips the loop, so -1 gives an empty list, while 3 gives [0, 1, 2].
  v8::Local<v8::Array> indices = v8::Array::New(isolate, length < 0 ? 0 : length);
  for (int32_t i = 0; i < length; ++i) {
    if (!indices
             ->Set(context, static_cast<uint32_t>(i),
                   v8::Integer::NewFromUnsigned(isolate, static_cast<uint32_t>(i)))
             .FromMaybe(false))
      return;
  }
  info.GetReturnValue().Set(indices);
}

}  // namespace engine
