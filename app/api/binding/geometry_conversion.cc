/*
 * Converts geometry values to script objects and back. Writers start from NewMarkedObject and add
 * properties in a fixed order; the display writer nests the rectangle and size writers. Readers
 * first pass the value through ReadableObject, then fill a local value property by property, and
 * copy it to the output only when every read succeeded. Two kinds of number reading are used:
 * GetNumberAsInt32 converts any number, while the dictionary's GetInteger refuses one that is not
 * a 32-bit integer.
 */
#include "app/api/binding/geometry_conversion.h"

#include <v8-context.h>
#include <v8-primitive.h>

#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/saturated_rect.h"
#include "app/api/binding/value_conversion.h"

namespace app {

namespace {

// A view over the value when it is an object and not a function.
bool ReadableObject(v8::Isolate* isolate, v8::Local<v8::Value> value, ScriptDictionary* out) {
  // The empty handle is ruled out first, so the conversion is given only real values.
  return !value.IsEmpty() && ObjectArgumentToDictionary(isolate, value, out);
}

// A number property converted to a 32-bit integer by the engine.
bool GetNumberAsInt32(const ScriptDictionary& dictionary, std::string_view key, int32_t* out) {
  v8::Local<v8::Value> value;
  // The type test keeps the engine from coercing: the string '1' is refused instead of becoming 1.
  if (!dictionary.GetValue(key, &value) || !value->IsNumber()) return false;
  // Out-of-range numbers wrap modulo 2^32 instead of failing: 1e10 becomes 1410065408. NaN and the
  // infinities become 0.
  return value->Int32Value(dictionary.isolate()->GetCurrentContext()).To(out);
}

ScriptDictionary NewMarkedObject(v8::Isolate* isolate) {
  ScriptDictionary object = ScriptDictionary::Create(isolate);
  MarkAsPlainObject(isolate, object.GetHandle());
  return object;
}

}  // namespace

v8::Local<v8::Object> PointToScriptObject(v8::Isolate* isolate, GeometryPoint point) {
  ScriptDictionary object = NewMarkedObject(isolate);
  object.SetInteger("x", point.x);
  object.SetInteger("y", point.y);
  return object.GetHandle();
}

v8::Local<v8::Object> SizeToScriptObject(v8::Isolate* isolate, GeometrySize size) {
  ScriptDictionary object = NewMarkedObject(isolate);
  object.SetInteger("width", size.width);
  object.SetInteger("height", size.height);
  return object.GetHandle();
}

v8::Local<v8::Object> RectToScriptObject(v8::Isolate* isolate, GeometryRect rect) {
  ScriptDictionary object = NewMarkedObject(isolate);
  object.SetInteger("x", rect.x);
  object.SetInteger("y", rect.y);
  object.SetInteger("width", rect.width);
  object.SetInteger("height", rect.height);
  return object.GetHandle();
}

bool TouchSupportToScriptValue(ScriptDictionary* dictionary, std::string_view name,
                               int32_t touch_support) {
  // Any code other than the two named ones, including the record's default 0, reads as "unknown".
  const char* text = touch_support == kTouchSupported     ? "supported"
                     : touch_support == kTouchUnsupported ? "unsupported"
                                                          : "unknown";
  return dictionary->SetString(name, text);
}

v8::Local<v8::Object> DisplayRecordToScriptObject(v8::Isolate* isolate,
                                                  const DisplayRecord& display) {
  ScriptDictionary object = NewMarkedObject(isolate);
  // The 64-bit id goes out as a double, which is exact only up to 2^53; larger ids may be rounded.
  object.SetValue("id", v8::Number::New(isolate, static_cast<double>(display.id)));
  object.SetValue("area", RectToScriptObject(isolate, display.area));
  object.SetValue("usableArea", RectToScriptObject(isolate, display.usable_area));
  // Both sizes come from the record's own fields and are not computed from the rectangles, so
  // whoever fills the record has to keep them in agreement.
  object.SetValue("size", SizeToScriptObject(isolate, display.area_size));
  object.SetValue("usableSize", SizeToScriptObject(isolate, display.usable_size));
  object.SetValue("pixelScale", v8::Number::New(isolate, display.scale));
  object.SetInteger("angle", display.rotation_degrees);
  TouchSupportToScriptValue(&object, "touchInput", display.touch_support);
  return object.GetHandle();
}

bool ScriptObjectToPoint(v8::Isolate* isolate, v8::Local<v8::Value> value, GeometryPoint* out) {
  ScriptDictionary object;
  GeometryPoint point;
  // The order matters: ReadableObject binds `object`, and the property reads after it run only if
  // that succeeded. A good x with a bad y changes only the local point.
  if (!ReadableObject(isolate, value, &object) || !GetNumberAsInt32(object, "x", &point.x) ||
      !GetNumberAsInt32(object, "y", &point.y)) {
    return false;
  }
  *out = point;
  return true;
}

bool ScriptObjectToSize(v8::Isolate* isolate, v8::Local<v8::Value> value, GeometrySize* out) {
  ScriptDictionary object;
  GeometrySize size;
  // Wrapping happens before the negative check below, so a width of 3000000000 first becomes
  // -1294967296 and then 0.
  if (!ReadableObject(isolate, value, &object) || !GetNumberAsInt32(object, "width", &size.width) ||
      !GetNumberAsInt32(object, "height", &size.height)) {
    return false;
  }
  *out = {size.width < 0 ? 0 : size.width, size.height < 0 ? 0 : size.height};
  return true;
}

bool ScriptObjectToRect(v8::Isolate* isolate, v8::Local<v8::Value> value, GeometryRect* out) {
  ScriptDictionary object;
  GeometryRect rect;
  // The position is converted but the size is strict: x of 1.5 reads as 1, while a width of 3.5
  // refuses the whole rectangle.
  if (!ReadableObject(isolate, value, &object) || !GetNumberAsInt32(object, "x", &rect.x) ||
      !GetNumberAsInt32(object, "y", &rect.y) || !object.GetInteger("width", &rect.width) ||
      !object.GetInteger("height", &rect.height)) {
    return false;
  }
  // Limits the size and keeps the origin: x 2147483000 with width 1000 would end past 2147483647,
  // so the width becomes 647.
  SaturatedRect saturated = MakeSaturatedRect(rect.x, rect.y, rect.width, rect.height);
  *out = {saturated.x, saturated.y, saturated.width, saturated.height};
  return true;
}

bool ScriptObjectToFloatPoint(v8::Isolate* isolate, v8::Local<v8::Value> value,
                              GeometryFloatPoint* out) {
  ScriptDictionary object;
  GeometryFloatPoint point;
  if (!ReadableObject(isolate, value, &object) || !object.GetFloat("x", &point.x) ||
      !object.GetFloat("y", &point.y)) {
    return false;
  }
  *out = point;
  return true;
}

bool ScriptDictionaryToPoint(v8::Isolate* isolate, v8::Local<v8::Value> value, GeometryPoint* out) {
  ScriptDictionary object;
  GeometryPoint point;
  if (!ReadableObject(isolate, value, &object) || !object.GetInteger("x", &point.x) ||
      !object.GetInteger("y", &point.y)) {
    return false;
  }
  *out = point;
  return true;
}

bool ScriptDictionaryToSize(v8::Isolate* isolate, v8::Local<v8::Value> value, GeometrySize* out) {
  ScriptDictionary object;
  GeometrySize size;
  // Unlike ScriptObjectToSize, this refuses fractions and keeps negatives: a width of -3 stays -3.
  if (!ReadableObject(isolate, value, &object) || !object.GetInteger("width", &size.width) ||
      !object.GetInteger("height", &size.height)) {
    return false;
  }
  *out = size;
  return true;
}

}  // namespace app
