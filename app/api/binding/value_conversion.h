// Conversion between Value trees (base/values/value.h) and script values, both ways: how API
// methods take and return free-form data.
//
//   v8::Local<v8::Value> options = app::ToScriptValue(isolate, settings);
//   base::ValueDictionary record;
//   if (!app::ToValueDictionary(isolate, argument, &record)) return cursor->ThrowError();
//
// Value to script: none is null, numbers are numbers, strings keep their bytes (NULs included),
// lists are arrays, dictionaries are plain objects (marked with a private property) whose keys are
// taken whole and defined as own data properties ("__proto__" included), and binaries become the
// runtime's buffers (or, with binaryAsArrayBuffer, what the context's hidden buffer class makes of
// an array buffer, else a Uint8Array).
//
// Script to Value: null and externals are none, undefined gives no value, 32-bit integers are
// integers and other numbers doubles (NaN and the infinities 0.0), a Date is the text of its
// toISOString, buffer views are binaries of exactly the viewed bytes, arrays are lists (holes
// skipped; elements that give no value become none), other objects dictionaries (members that
// give no value are left out). Cycles become none; nesting deeper than 100 levels gives no value.
// No script exception leaves a conversion: throwing getters and setters are logged and skipped.
// Engine-thread only, inside a handle scope.

#ifndef APP_API_BINDING_VALUE_CONVERSION_H_
#define APP_API_BINDING_VALUE_CONVERSION_H_

#include <memory>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "base/values/value.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace app {

struct ValueConverterOptions {
  // A RegExp converts to its text instead of as an object.
  bool regExpAsText = false;
  // A function converts as an object (its properties) instead of giving no value.
  bool functionsAsObjects = false;
  // A binary becomes an array-buffer-backed value instead of the runtime's buffer copy.
  bool binaryAsArrayBuffer = false;
  // An object member that converts to none is left out.
  bool dropNoneMembers = false;
};

// The deepest nesting converted from script; the root is level 1.
inline constexpr int kMaxScriptValueDepth = 100;

// The script value of `value` in `context`; empty only for a binary too large for the engine.
v8::Local<v8::Value> ValueToScriptValue(const ValueConverterOptions& options,
                                        const base::Value& value, v8::Local<v8::Context> context);

// The Value of a script value in `context`; null for no value.
std::unique_ptr<base::Value> ScriptValueToValue(const ValueConverterOptions& options,
                                                v8::Local<v8::Value> value,
                                                v8::Local<v8::Context> context);

// Sets the private marker that objects made from dictionaries carry (invisible to scripts) on
// `object`, in the isolate's current context.
void MarkAsPlainObject(v8::Isolate* isolate, v8::Local<v8::Object> object);

// Default options in the isolate's current context.
v8::Local<v8::Value> ToScriptValue(v8::Isolate* isolate, const base::Value& value);
// True when the script value converts to a dictionary (a list): its entries replace the
// output's. Otherwise false, and the output is untouched.
bool ToValueDictionary(v8::Isolate* isolate, v8::Local<v8::Value> value,
                       base::ValueDictionary* out);
bool ToValueList(v8::Isolate* isolate, v8::Local<v8::Value> value, base::ValueList* out);

// A Value of type none.
std::unique_ptr<base::Value> CreateNoneValue();

}  // namespace app

#endif  // APP_API_BINDING_VALUE_CONVERSION_H_
