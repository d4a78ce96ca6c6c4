// Engine exception values: the native errors of codes 1000 to 1004, the script value of any error
// code (a DOM exception wrapper with its companion error for codes 1 to 36), the thrown type
// error of the bindings, and iterator result objects.
//
//   v8::Local<v8::Value> error = engine::CreateScriptErrorValue(isolate, 9, message, {});
//   v8::Local<v8::Object> step = engine::CreateIteratorResultObject(isolate, false, value);
//
// Everything runs in the current context of the instance's thread. While execution is
// terminating no value is made (the results are empty).

#ifndef ENGINE_BINDINGS_CONVERSIONS_SCRIPT_ERROR_VALUE_H_
#define ENGINE_BINDINGS_CONVERSIONS_SCRIPT_ERROR_VALUE_H_

#include <stdint.h>
#include <v8.h>

#include "engine/heap/ref_string.h"

namespace engine {

// The native error of `code` (1000 error, 1001 type error, 1002 range error, 1003 syntax error,
// 1004 reference error) with `message` (a null message is the empty string).
v8::Local<v8::Value> MakeNativeEngineError(v8::Isolate* isolate, int32_t code,
                                           const RefString& message);

// The exception value of `code`: a native error for 1000 to 1004, else a DOM exception wrapper
// whose companion plain error (kept under the instance's companion key) gives it a stack
// property. Empty while execution is terminating.
v8::Local<v8::Value> CreateScriptErrorValue(v8::Isolate* isolate, int32_t code,
                                            const RefString& message,
                                            const RefString& unsanitized_message);

// Gives the DOM exception `wrapper` a companion plain error with `message`, kept under the
// instance's companion key, whose stack (of the current place) its stack property reads and sets.
void GiveErrorCompanionStack(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                             const RefString& message);

// Makes the type error of `message` and throws it, unless execution is terminating (then
// nothing is made or thrown).
void ThrowScriptTypeError(v8::Isolate* isolate, const RefString& message);

// {done, value} in the current context (value undefined when empty).
v8::Local<v8::Object> CreateIteratorResultObject(v8::Isolate* isolate, bool done,
                                                 v8::Local<v8::Value> value);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONVERSIONS_SCRIPT_ERROR_VALUE_H_
