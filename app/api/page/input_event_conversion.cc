#include "app/api/page/input_event_conversion.h"

#include <cmath>
#include <string>

#include <v8-container.h>
#include <v8-context.h>
#include <v8-primitive.h>

#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "runtime_base/ui/key_codes.h"

namespace app {
namespace {

// The object's dictionary view; the empty view for values that are no object or are functions.
ScriptDictionary EventObject(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (value.IsEmpty() || !value->IsObject() || value->IsFunction()) return {};
  return ScriptDictionary(isolate, value.As<v8::Object>());
}

// A number rounded down to a whole number, as the records keep positions.
float FloorToFloat(double value) { return static_cast<float>(std::floor(value)); }

}  // namespace

int32_t ReadInputEventKind(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  ScriptDictionary event = EventObject(isolate, value);
  std::string type;
  if (event.IsEmpty() || !event.GetString("type", &type)) return -1;
  int32_t kind = -1;
  runtime_base::ParseInputEventKind(type, &kind);
  return kind;
}

bool ReadModifierList(v8::Isolate* isolate, v8::Local<v8::Value> value,
                      std::vector<int32_t>* bits) {
  if (value.IsEmpty() || !value->IsArray()) return false;
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  bits->clear();
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    std::string name;
    if (!array->Get(context, i).ToLocal(&element) || !ScriptValueToUtf8String(element, &name)) {
      bits->push_back(0);
      continue;
    }
    bits->push_back(runtime_base::ParseModifierName(name));
  }
  return true;
}

bool ReadInputEventHeader(v8::Isolate* isolate, v8::Local<v8::Value> value,
                          runtime_base::InputEventHeader* header) {
  const int32_t kind = ReadInputEventKind(isolate, value);
  if (kind < 0) return false;
  header->kind = kind;
  ScriptDictionary event = EventObject(isolate, value);
  v8::Local<v8::Value> list;
  std::vector<int32_t> bits;
  if (event.GetValue("modifiers", &list) && ReadModifierList(isolate, list, &bits)) {
    int32_t modifiers = 0;
    for (int32_t bit : bits) modifiers |= bit;
    header->modifiers = modifiers;
  }
  header->time_stamp = runtime_base::CurrentInputTimeStamp();
  return true;
}

bool ScriptObjectToMouseRecord(v8::Isolate* isolate, v8::Local<v8::Value> value,
                               runtime_base::MouseEventRecord* record) {
  if (!ReadInputEventHeader(isolate, value, &record->header)) return false;
  ScriptDictionary event = EventObject(isolate, value);
  double x = 0;
  double y = 0;
  if (!event.GetDouble("x", &x) || !event.GetDouble("y", &y)) return false;
  record->x = FloorToFloat(x);
  record->y = FloorToFloat(y);
  std::string button;
  record->button = runtime_base::kMouseButtonLeft;
  if (event.GetString("button", &button)) runtime_base::ParseMouseButton(button, &record->button);
  double screen_x = 0;
  double screen_y = 0;
  event.GetDouble("screenX", &screen_x);
  event.GetDouble("screenY", &screen_y);
  record->screen_x = FloorToFloat(screen_x);
  record->screen_y = FloorToFloat(screen_y);
  event.GetInteger("movementX", &record->movement_x);
  event.GetInteger("movementY", &record->movement_y);
  event.GetInteger("clickCount", &record->click_count);
  return true;
}

bool ScriptObjectToWheelRecord(v8::Isolate* isolate, v8::Local<v8::Value> value,
                               runtime_base::WheelEventRecord* record) {
  if (!ScriptObjectToMouseRecord(isolate, value, &record->mouse)) return false;
  ScriptDictionary event = EventObject(isolate, value);
  event.GetFloat("deltaX", &record->delta_x);
  event.GetFloat("deltaY", &record->delta_y);
  event.GetFloat("ticksX", &record->ticks_x);
  event.GetFloat("ticksY", &record->ticks_y);
  event.GetFloat("accelerationX", &record->acceleration_x);
  event.GetFloat("accelerationY", &record->acceleration_y);
  event.GetBoolean("preciseDeltas", &record->precise_deltas);
  bool scrollable = true;
  if (event.GetBoolean("scrollable", &scrollable) && !scrollable) {
    record->precise_deltas = false;
    record->mouse.header.modifiers &= ~runtime_base::kModifierControl;
  }
  return true;
}

bool ScriptObjectToKeyRecord(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             runtime_base::KeyEventRecord* record) {
  if (!ReadInputEventHeader(isolate, value, &record->header)) return false;
  ScriptDictionary event = EventObject(isolate, value);
  std::string key_name;
  if (!event.GetString("keyName", &key_name)) return false;
  runtime_base::FillKeyFromName(key_name, record);
  return true;
}

v8::Local<v8::Object> KeyRecordToScriptObject(v8::Isolate* isolate,
                                              const runtime_base::KeyEventRecord& record) {
  ScriptDictionary object(isolate, v8::Object::New(isolate));
  const int32_t kind = record.header.kind;
  if (kind == runtime_base::kInputRawKeyDown || kind == runtime_base::kInputKeyRelease) {
    object.SetString("type", std::string(runtime_base::InputEventKindName(kind)));
  }
  object.SetString("key", runtime_base::KeyValueText(record.key_value));
  object.SetString("code", std::string(runtime_base::PhysicalKeyName(record.physical_key)));
  const int32_t modifiers = record.header.modifiers;
  object.SetBoolean("isRepeat", (modifiers & runtime_base::kModifierRepeat) != 0);
  for (int32_t bit : {runtime_base::kModifierShift, runtime_base::kModifierControl,
                      runtime_base::kModifierAlt, runtime_base::kModifierMeta}) {
    object.SetBoolean(runtime_base::ModifierName(bit), (modifiers & bit) != 0);
  }
  return object.GetHandle();
}

}  // namespace app
