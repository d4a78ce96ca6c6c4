// The wrapper type record of DOMRectReadOnly; its bindings fill in its operations.

#include "engine/dom/names/dom_rect_read_only.h"

#include <utility>

#include "engine/bindings/support/wrapper_type_record.h"

namespace engine {

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord DomRectReadOnly::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "DOMRectReadOnly", kWrapperClassIdOther << 1};

v8::Local<v8::Object> DomRectReadOnly::ToJson(v8::Isolate* isolate) const {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  const std::pair<const char*, double> members[] = {
      {"x", x_},      {"y", y_},          {"width", width_},    {"height", height_},
      {"top", top()}, {"right", right()}, {"bottom", bottom()}, {"left", left()}};
  for (const auto& [name, value] : members) {
    v8::Local<v8::String> key;
    if (!v8::String::NewFromUtf8(isolate, name).ToLocal(&key) ||
        !object->CreateDataProperty(context, key, v8::Number::New(isolate, value))
             .FromMaybe(false)) {
      return {};
    }
  }
  return scope.Escape(object);
}

}  // namespace engine
