/*
 * Converts script values into the parameter types of window members, and their results back into
 * script values. A converter answers false for a value it refuses, and those that build their
 * result here assign it only after the last check.
 */
#include "app/api/window/window_member_conversion.h"

#include <stdint.h>

#include <v8-container.h>
#include <v8-context.h>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/geometry_conversion.h"
#include "app/api/image/app_image.h"

namespace app {

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, WindowRect* out) {
  // Functions are objects to V8 too, so they need a test of their own.
  if (value.IsEmpty() || !value->IsObject() || value->IsFunction()) return false;
  GeometryRect rect;
  if (!ScriptObjectToRect(isolate, value, &rect)) return false;
  *out = {rect.x, rect.y, rect.width, rect.height};
  return true;
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        PersistentObjectRef* out) {
  return ConvertToPersistentObjectRef(isolate, value, out);
}

// The list is built aside and moved out at the end, so for [a, b, 3] the refused third element
// leaves the caller's list as it was.
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        std::vector<PersistentObjectRef>* out) {
  if (value.IsEmpty() || !value->IsArray()) return false;
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<PersistentObjectRef> refs(array->Length());
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    if (!array->Get(context, i).ToLocal(&element)) return false;
    if (!ConvertToPersistentObjectRef(isolate, element, &refs[i])) return false;
  }
  *out = std::move(refs);
  return true;
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, OptionalAppImage* out) {
  if (value.IsEmpty()) return false;
  // Only null means no image; undefined goes on to the unwrapping like any other value.
  if (value->IsNull()) {
    out->image = nullptr;
    return true;
  }
  AppImage* image = UnwrapScriptObject<AppImage>(isolate, value);
  if (image == nullptr) return false;
  // A bare pointer: nothing here keeps the image alive.
  out->image = image;
  return true;
}

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, const WindowRect& value) {
  slot.Set(RectToScriptObject(isolate, {value.x, value.y, value.width, value.height}));
}

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, WindowSize value) {
  // Naming the vector type selects the overload for integer lists; a bare {width, height} would
  // fit the struct overloads as well.
  WriteResult(slot, isolate, std::vector<int32_t>{value.width, value.height});
}

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, WindowPoint value) {
  WriteResult(slot, isolate, std::vector<int32_t>{value.x, value.y});
}

}  // namespace app
