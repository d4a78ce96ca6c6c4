// Script value conversions: script values to booleans, integers by mode, numbers and strings,
// and native results back to script values, following the Web IDL conversions (the differences
// are named with each operation).
//
//   engine::BindingErrorState errors(isolate, engine::kOperationContext, "Widget", "resize");
//   int32_t width = engine::ToInt32Fast(isolate, info[0], errors, engine::kClampConversion);
//   if (errors.HadError()) return;
//   engine::RefString title = engine::ConvertToRefString(isolate, info[1], errors);
//
// Conversions never throw natively: a failure is recorded in the caller's error state and a
// neutral value returned (false, 0, the null string); an exception raised by script during a
// conversion (valueOf, toString) is recorded as a rethrow. Runs in the current context on the
// instance's thread.

#ifndef ENGINE_BINDINGS_CONVERSIONS_SCRIPT_VALUE_CONVERSION_H_
#define ENGINE_BINDINGS_CONVERSIONS_SCRIPT_VALUE_CONVERSION_H_

#include <stdint.h>
#include <v8.h>

#include <type_traits>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/heap/ref_string.h"

namespace engine {

class WrappableObject;

// Integer conversion modes.
enum IntegerConversionMode : int32_t {
  kWrapConversion = 0,   // modulo the type's size
  kEnforceRange = 1,     // out of range or not finite: a type error
  kClampConversion = 2,  // to the nearest bound, truncating toward zero
};

inline bool IsUndefinedOrNull(v8::Local<v8::Value> value) {
  return value.IsEmpty() || value->IsNullOrUndefined();
}

bool ConvertToBoolean(v8::Isolate* isolate, v8::Local<v8::Value> value, BindingErrorState& errors);
int32_t ConvertToInt32(v8::Isolate* isolate, v8::Local<v8::Value> value, IntegerConversionMode mode,
                       BindingErrorState& errors);
uint32_t ConvertToUnsigned32(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             IntegerConversionMode mode, BindingErrorState& errors);
int64_t ConvertToInt64(v8::Isolate* isolate, v8::Local<v8::Value> value, IntegerConversionMode mode,
                       BindingErrorState& errors);
uint64_t ConvertToUnsigned64(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             IntegerConversionMode mode, BindingErrorState& errors);
uint8_t ConvertToUnsigned8(v8::Isolate* isolate, v8::Local<v8::Value> value,
                           IntegerConversionMode mode, BindingErrorState& errors);
uint16_t ConvertToUnsigned16(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             IntegerConversionMode mode, BindingErrorState& errors);
// Wrap only; the mode is accepted and ignored.
int16_t ConvertToInt16(v8::Isolate* isolate, v8::Local<v8::Value> value, IntegerConversionMode mode,
                       BindingErrorState& errors);
double EnforceIntegerRange(double x, double minimum, double maximum, const char* type_name,
                           BindingErrorState& errors);
double ConvertToNumberSlow(v8::Isolate* isolate, v8::Local<v8::Value> value,
                           BindingErrorState& errors);
float ConvertToRestrictedFloat(v8::Isolate* isolate, v8::Local<v8::Value> value,
                               BindingErrorState& errors);
double ConvertToRestrictedDouble(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                 BindingErrorState& errors);
uint64_t DoubleToUnsigned64Modulo(double x);

inline bool ToBooleanFast(v8::Isolate* isolate, v8::Local<v8::Value> value,
                          BindingErrorState& errors) {
  if (value->IsBoolean()) return value.As<v8::Boolean>()->Value();
  return ConvertToBoolean(isolate, value, errors);
}
inline int32_t ToInt32Fast(v8::Isolate* isolate, v8::Local<v8::Value> value,
                           BindingErrorState& errors, IntegerConversionMode mode) {
  if (value->IsInt32()) return value.As<v8::Int32>()->Value();
  return ConvertToInt32(isolate, value, mode, errors);
}
inline int64_t ToInt64Fast(v8::Isolate* isolate, v8::Local<v8::Value> value,
                           BindingErrorState& errors) {
  if (value->IsInt32()) return value.As<v8::Int32>()->Value();
  return ConvertToInt64(isolate, value, kWrapConversion, errors);
}
inline uint64_t ToUnsigned64Fast(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                 BindingErrorState& errors) {
  if (value->IsUint32()) return value.As<v8::Uint32>()->Value();
  if (value->IsInt32())
    return static_cast<uint64_t>(static_cast<int64_t>(value.As<v8::Int32>()->Value()));
  return ConvertToUnsigned64(isolate, value, kWrapConversion, errors);
}
inline double ToNumberFast(v8::Isolate* isolate, v8::Local<v8::Value> value,
                           BindingErrorState& errors) {
  if (value->IsNumber()) return value.As<v8::Number>()->Value();
  return ConvertToNumberSlow(isolate, value, errors);
}

// Strings. Null results mean failure (the error state says why).
bool IsLatin1String(const RefString& string);
bool HasUnpairedSurrogate(const RefString& string);
RefString ReplaceUnpairedSurrogates(const RefString& string);
RefString ConvertToByteString(v8::Isolate* isolate, v8::Local<v8::Value> value,
                              BindingErrorState& errors);
RefString ConvertToUsvString(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             BindingErrorState& errors);

// One string argument's conversion: small integers become text without the engine's string
// conversion; other non-strings need ConvertFully.
struct ScriptStringConverter {
  v8::Local<v8::Value> value;
  ScriptStringMode mode = kExternalizeString;
  RefString result;

  bool Prepare();
  bool ConvertFully(v8::Isolate* isolate, BindingErrorState& errors);
};

// The DOMString conversion.
RefString ConvertToRefString(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             BindingErrorState& errors);

// The array-like length of `value` (false for non-objects and a length of undefined or null).
bool GetArrayLikeLength(v8::Isolate* isolate, v8::Local<v8::Value> value, uint32_t* length,
                        BindingErrorState& errors);

bool IsValidEnumValue(const RefString& value, const char* const* allowed, size_t count,
                      const char* enumeration_name, BindingErrorState& errors);

// IsValidEnumValue for each value in order, stopping at the first invalid one.
bool AreValidEnumValues(const std::vector<RefString>& values, const char* const* allowed,
                        size_t count, const char* enumeration_name, BindingErrorState& errors);

// The iterator of `object` from its iterator method, or empty.
v8::Local<v8::Object> GetIteratorFromMethod(v8::Isolate* isolate, v8::Local<v8::Object> object,
                                            BindingErrorState& errors);
// The items of a script sequence (any iterable object), in order, through its iterator; false
// after recording the error when `value` is no iterable object or the iteration throws.
bool ConvertToScriptValueSequence(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                  std::vector<v8::Local<v8::Value>>* items,
                                  BindingErrorState& errors);
v8::Local<v8::Value> ParseJsonToScriptValue(v8::Isolate* isolate, const RefString& text,
                                            BindingErrorState& errors);
v8::Local<v8::Object> FreezeScriptObject(v8::Isolate* isolate, v8::Local<v8::Object> object);

// Native results.
void SetReturnDouble(v8::ReturnValue<v8::Value> result, double value);
void SetReturnUnsigned32(v8::ReturnValue<v8::Value> result, uint32_t value);
void SetReturnString(v8::ReturnValue<v8::Value> result, const RefString& value);
void SetReturnNullableString(v8::ReturnValue<v8::Value> result, const RefString& value);
// Native sequences as script arrays. The array is made in the creation context of
// `creation_context` (the current one when empty); the result is empty when a store fails.

// The objects' wrappers (the existing one, else the object's own wrap path; null for null
// elements, undefined when no wrapper can be made).
v8::Local<v8::Value> NativeSequenceToScriptArray(v8::Isolate* isolate,
                                                 const std::vector<WrappableObject*>& objects,
                                                 v8::Local<v8::Object> creation_context);
template <typename T>
v8::Local<v8::Value> NativeSequenceToScriptArray(v8::Isolate* isolate,
                                                 const std::vector<T*>& objects,
                                                 v8::Local<v8::Object> creation_context) {
  static_assert(std::is_base_of_v<WrappableObject, T>, "elements are wrappable engine objects");
  return NativeSequenceToScriptArray(
      isolate, std::vector<WrappableObject*>(objects.begin(), objects.end()), creation_context);
}
// Script strings (through the instance's string cache; a null string gives the empty string).
v8::Local<v8::Value> NativeSequenceToScriptArray(v8::Isolate* isolate,
                                                 const std::vector<RefString>& strings,
                                                 v8::Local<v8::Object> creation_context);
// Arrays of strings; an inner array that cannot be made is stored as undefined.
v8::Local<v8::Value> NativeSequenceToScriptArray(v8::Isolate* isolate,
                                                 const std::vector<std::vector<RefString>>& lists,
                                                 v8::Local<v8::Object> creation_context);
v8::Local<v8::Value> NativeSequenceToScriptArray(v8::Isolate* isolate,
                                                 const std::vector<float>& numbers,
                                                 v8::Local<v8::Object> creation_context);
v8::Local<v8::Value> NativeSequenceToScriptArray(v8::Isolate* isolate,
                                                 const std::vector<double>& numbers,
                                                 v8::Local<v8::Object> creation_context);

// An element that is an engine object or a string, by its tag.
struct ObjectOrString {
  enum Tag : int32_t { kNull = 0, kObject = 1, kString = 2 };
  Tag tag = kNull;
  WrappableObject* object = nullptr;
  RefString string;
};
// Null, the object's wrapper (null for a null object) or the string, by tag.
v8::Local<v8::Value> NativeSequenceToScriptArray(v8::Isolate* isolate,
                                                 const std::vector<ObjectOrString>& elements,
                                                 v8::Local<v8::Object> creation_context);
// The held values (each read in the current context, which must be of the value's world); null
// for an element that holds none.
v8::Local<v8::Value> NativeSequenceToScriptArray(v8::Isolate* isolate,
                                                 const std::vector<ContextualScriptValue>& values,
                                                 v8::Local<v8::Object> creation_context);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONVERSIONS_SCRIPT_VALUE_CONVERSION_H_
