// Points, sizes, rectangles and display descriptions as script objects, both ways, so every
// module spells them the same.
//
//   app::GeometryRect bounds;
//   if (!app::ScriptObjectToRect(isolate, argument, &bounds)) return cursor->ThrowError();
//   v8::Local<v8::Object> size = app::SizeToScriptObject(isolate, {bounds.width, bounds.height});
//
// Objects made here are fresh plain objects that carry the plain-object marker (a private
// property, MarkAsPlainObject) set before their visible properties, which are, in this order:
//   point      x, y                       size   width, height
//   rectangle  x, y, width, height        (all integers)
//   display    id (number), area, usableArea (rectangles), size, usableSize (sizes),
//              pixelScale (number), angle (integer degrees), touchInput ("supported",
//              "unsupported" or "unknown")
// Readers take an object that is not a function with every listed property present; otherwise
// they answer false, throw nothing and leave the output untouched. Engine-thread only, inside a
// handle scope and an entered context.

#ifndef APP_API_BINDING_GEOMETRY_CONVERSION_H_
#define APP_API_BINDING_GEOMETRY_CONVERSION_H_

#include <stdint.h>

#include <string_view>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "app/api/binding/script_dictionary.h"

namespace app {

struct GeometryPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const GeometryPoint&, const GeometryPoint&) = default;
};

struct GeometryFloatPoint {
  float x = 0;
  float y = 0;
  friend bool operator==(const GeometryFloatPoint&, const GeometryFloatPoint&) = default;
};

struct GeometrySize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const GeometrySize&, const GeometrySize&) = default;
};

struct GeometryRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const GeometryRect&, const GeometryRect&) = default;
};

// Touch capability codes of a display.
inline constexpr int32_t kTouchSupported = 1;
inline constexpr int32_t kTouchUnsupported = 2;

// One display as the platform's display provider describes it; a value.
struct DisplayRecord {
  int64_t id = 0;
  GeometryRect area;
  GeometrySize area_size;
  GeometryRect usable_area;
  GeometrySize usable_size;
  float scale = 1.0f;
  int32_t touch_support = 0;
  int32_t rotation_degrees = 0;
};

v8::Local<v8::Object> PointToScriptObject(v8::Isolate* isolate, GeometryPoint point);
v8::Local<v8::Object> SizeToScriptObject(v8::Isolate* isolate, GeometrySize size);
v8::Local<v8::Object> RectToScriptObject(v8::Isolate* isolate, GeometryRect rect);
v8::Local<v8::Object> DisplayRecordToScriptObject(v8::Isolate* isolate,
                                                  const DisplayRecord& display);
// Sets `name` to the capability's text; true when the engine reports the set succeeded.
bool TouchSupportToScriptValue(ScriptDictionary* dictionary, std::string_view name,
                               int32_t touch_support);

// x and y must be numbers; each is converted to a 32-bit integer (fractions toward zero).
bool ScriptObjectToPoint(v8::Isolate* isolate, v8::Local<v8::Value> value, GeometryPoint* out);
// width and height as numbers, converted the same way; a negative result becomes 0.
bool ScriptObjectToSize(v8::Isolate* isolate, v8::Local<v8::Value> value, GeometrySize* out);
// x and y numbers (converted), width and height 32-bit integers; the size is then limited so
// that x + width and y + height stay within 32 bits, and a negative size becomes 0.
bool ScriptObjectToRect(v8::Isolate* isolate, v8::Local<v8::Value> value, GeometryRect* out);
// x and y numbers, as floats.
bool ScriptObjectToFloatPoint(v8::Isolate* isolate, v8::Local<v8::Value> value,
                              GeometryFloatPoint* out);
// x and y (width and height) 32-bit integers, taken as they are.
bool ScriptDictionaryToPoint(v8::Isolate* isolate, v8::Local<v8::Value> value, GeometryPoint* out);
bool ScriptDictionaryToSize(v8::Isolate* isolate, v8::Local<v8::Value> value, GeometrySize* out);

}  // namespace app

#endif  // APP_API_BINDING_GEOMETRY_CONVERSION_H_
