// Input events between their script form and the page widget's records: plain objects such as
// {type: 'buttonDown', x: 10, y: 20, button: 'right', modifiers: ['shift']} become mouse, wheel
// or key records (runtime_base/ui/input_event_records.h), and a key record becomes an object.
//
//   runtime_base::MouseEventRecord mouse = runtime_base::MakeMouseEventRecord();
//   if (!app::ScriptObjectToMouseRecord(isolate, value, &mouse)) return;   // not a mouse event
//   v8::Local<v8::Object> object = app::KeyRecordToScriptObject(isolate, key);
//
// Conversions from script values never throw: they answer false for a value that is no object,
// is a function, lacks a required property or holds a required one of the wrong type, leaving
// what they already wrote in the record; optional properties of the wrong type are skipped.
// Names are matched without regard to ASCII case. Engine thread only, inside a handle scope with
// an entered context.

#ifndef APP_API_PAGE_INPUT_EVENT_CONVERSION_H_
#define APP_API_PAGE_INPUT_EVENT_CONVERSION_H_

#include <stdint.h>

#include <vector>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "runtime_base/ui/input_event_records.h"

namespace app {

// The kind named by the object's `type`, or -1 (no object, a function, no `type`, a name in no
// table).
int32_t ReadInputEventKind(v8::Isolate* isolate, v8::Local<v8::Value> value);

// The bits of an array of modifier names, one per element (0 for an unknown name or an element
// that is no string); false for a value that is not an array.
bool ReadModifierList(v8::Isolate* isolate, v8::Local<v8::Value> value, std::vector<int32_t>* bits);

// The kind, the modifiers (the OR of a `modifiers` array; anything else leaves them) and the
// time stamp.
bool ReadInputEventHeader(v8::Isolate* isolate, v8::Local<v8::Value> value,
                          runtime_base::InputEventHeader* header);

// The header, the required `x` and `y` (rounded down), `button` (left unless `middle` or
// `right`), `screenX` and `screenY` (0 when missing, rounded down), and the optional integers
// `movementX`, `movementY` and `clickCount`.
bool ScriptObjectToMouseRecord(v8::Isolate* isolate, v8::Local<v8::Value> value,
                               runtime_base::MouseEventRecord* record);

// The mouse fields, then the optional deltas, ticks, accelerations and `preciseDeltas`; a
// boolean `scrollable` that is false clears the precise flag and the control modifier.
bool ScriptObjectToWheelRecord(v8::Isolate* isolate, v8::Local<v8::Value> value,
                               runtime_base::WheelEventRecord* record);

// The header, then the record's codes, value and texts from the required string `keyName`.
bool ScriptObjectToKeyRecord(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             runtime_base::KeyEventRecord* record);

// A new object: `type` (for key presses and releases only), `key`, `code`, `isRepeat`, and the
// modifier flags `shift`, `control`, `alt`, `meta`, in that order.
v8::Local<v8::Object> KeyRecordToScriptObject(v8::Isolate* isolate,
                                              const runtime_base::KeyEventRecord& record);

}  // namespace app

#endif  // APP_API_PAGE_INPUT_EVENT_CONVERSION_H_
