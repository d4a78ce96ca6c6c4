/*
 * Holds the value-level ends of a bound call. On the way in, overload resolution picks a
 * ParameterFromValue by the parameter's stored type; it only answers true or false, while
 * ConvertParameter moves the cursor and throws. On the way out, a WriteResult picked by the result
 * type fills the return slot, which reads as undefined when nothing is set. Since C++ types alone
 * make the choice, a new overload can redirect existing bindings without a change where they are
 * made.
 */
#include "app/api/binding/bound_method_dispatch.h"

#include <v8-container.h>
#include <v8-context.h>
#include <v8-primitive.h>

#include "app/api/binding/value_conversion.h"

namespace app {

bool ParameterFromValue(v8::Isolate*, v8::Local<v8::Value> value, std::string* out) {
  return ScriptValueToUtf8String(value, out);
}

bool ParameterFromValue(v8::Isolate*, v8::Local<v8::Value> value, std::u16string* out) {
  return ScriptValueToWideString(value, out);
}

bool ParameterFromValue(v8::Isolate*, v8::Local<v8::Value> value, base::FilePath* out) {
  return ScriptValueToFilePath(value, out);
}

bool ParameterFromValue(v8::Isolate*, v8::Local<v8::Value> value, int32_t* out) {
  // The engine tests the value, not how it was written: 3.0 passes, while 3.5 and 2147483648 are
  // refused instead of being rounded or wrapped.
  if (value.IsEmpty() || !value->IsInt32()) return false;
  *out = value.As<v8::Int32>()->Value();
  return true;
}

bool ParameterFromValue(v8::Isolate*, v8::Local<v8::Value> value, uint32_t* out) {
  // Here 4294967295 passes and -1 is refused, so a negative number never wraps into a large
  // unsigned one.
  if (value.IsEmpty() || !value->IsUint32()) return false;
  *out = value.As<v8::Uint32>()->Value();
  return true;
}

bool ParameterFromValue(v8::Isolate*, v8::Local<v8::Value> value, bool* out) {
  if (value.IsEmpty() || !value->IsBoolean()) return false;
  *out = value.As<v8::Boolean>()->Value();
  return true;
}

bool ParameterFromValue(v8::Isolate*, v8::Local<v8::Value> value, TwoValuedChoice* out) {
  if (value.IsEmpty() || !value->IsBoolean()) return false;
  // The reverse of a plain cast from bool, which would give 1 for true.
  out->value = value.As<v8::Boolean>()->Value() ? kChoiceForTrue : kChoiceForFalse;
  return true;
}

bool ParameterFromValue(v8::Isolate*, v8::Local<v8::Value> value, double* out) {
  // NaN and the infinities are numbers to the engine, so they pass and reach the native function.
  if (!value->IsNumber()) return false;
  *out = value.As<v8::Number>()->Value();
  return true;
}

bool ParameterFromValue(v8::Isolate*, v8::Local<v8::Value> value, std::vector<std::string>* out) {
  return ScriptArrayToStringVector(value, out);
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        runtime_base::ParsedUrl* out) {
  return ScriptValueToParsedUrl(isolate, value, out);
}

bool ParameterFromValue(v8::Isolate*, v8::Local<v8::Value> value, v8::Local<v8::Value>* out) {
  *out = value;
  // Undefined is accepted as well, so an argument of this type is refused only when it is missing.
  return true;
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, ScriptDictionary* out) {
  // Takes the helper that has no cursor, because ConvertParameter does the HasNext check and the
  // Advance around this call.
  return ObjectArgumentToDictionary(isolate, value, out);
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        base::RefPtr<ScriptFunctionHolder>* out) {
  // The cast only changes the handle's type and converts nothing, so the function test has to come
  // first.
  if (value.IsEmpty() || !value->IsFunction()) return false;
  *out = ScriptFunctionHolder::Create(isolate, value.As<v8::Function>());
  return true;
}

bool ParameterFromValue(v8::Isolate*, v8::Local<v8::Value> value, NullableWideString* out) {
  // The struct gives overload resolution a type apart from std::u16string, whose own overload
  // refuses null.
  return ScriptValueToWideStringOrEmpty(value, &out->text);
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        base::ValueDictionary* out) {
  return ToValueDictionary(isolate, value, out);
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, base::ValueList* out) {
  return ToValueList(isolate, value, out);
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, NativeReference* out) {
  return UnwrapNativeArgument(isolate, value, out);
}

// The header's template for base::Callback<void(Args...)> can match these callback types too, but
// a non-template overload wins the tie, so this one and those below are called for their types.
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        BooleanScriptCallback* out) {
  return HoldScriptFunctionAsBooleanCallback(isolate, value, out);
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        ValueScriptCallback* out) {
  return HoldScriptFunctionAsValueCallback(isolate, value, out);
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, TextScriptCallback* out) {
  return HoldScriptFunctionAsTextCallback(isolate, value, out);
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        IntegerScriptCallback* out) {
  return HoldScriptFunctionAsIntegerCallback(isolate, value, out);
}

// Chosen for every NoArgumentScriptCallback parameter, whatever member it belongs to, despite the
// name of the helper it calls.
bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        NoArgumentScriptCallback* out) {
  return ScriptFunctionToWillShowCallback(isolate, value, out);
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        TwoValueScriptCallback* out) {
  return HoldScriptFunctionAsCallback(isolate, value, out);
}

// The slot is passed by value, but the copy still refers to the call's one return slot, so Set
// reaches the script.
void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate*, bool value) { slot.Set(value); }

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate*, int32_t value) { slot.Set(value); }

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate*, uint32_t value) { slot.Set(value); }

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate*, double value) { slot.Set(value); }

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate*, int64_t value) {
  // Script numbers are doubles: 9007199254740993 (2^53 + 1) arrives as 9007199254740992.
  slot.Set(static_cast<double>(value));
}

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 const runtime_base::ParsedUrl& value) {
  slot.Set(MakeScriptString(isolate, value.text()));
}

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate, const std::string& value) {
  slot.Set(MakeScriptString(isolate, value));
}

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 const std::u16string& value) {
  v8::Local<v8::String> text = MakeScriptWideString(isolate, value);
  // With no string made, the slot is left alone and the script sees undefined.
  if (!text.IsEmpty()) slot.Set(text);
}

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate*, v8::Local<v8::Value> value) {
  slot.Set(value);
}

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 const std::vector<std::string>& value) {
  slot.Set(StringVectorToScriptArray(isolate, value));
}

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 const std::vector<ScriptDictionary>& value) {
  // Elements are stored through the current context, so one must be entered, as it is during an
  // engine callback.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(value.size()));
  for (size_t i = 0; i < value.size(); ++i) {
    // An empty view still takes its index: {a, empty, b} becomes [a, undefined, b], so script
    // positions match the native ones. The casts give both arms of the conditional one type.
    v8::Local<v8::Value> object = value[i].IsEmpty() ? v8::Undefined(isolate).As<v8::Value>()
                                                     : value[i].GetHandle().As<v8::Value>();
    // Nothing means that the store failed with an exception. Returning before slot.Set hands the
    // script that exception and no half-filled array.
    if (array->Set(context, static_cast<uint32_t>(i), object).IsNothing()) return;
  }
  slot.Set(array);
}

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 const std::vector<v8::Local<v8::Object>>& value) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(value.size()));
  for (size_t i = 0; i < value.size(); ++i) {
    v8::Local<v8::Value> element = value[i];
    // An empty handle is no value the engine can store, so undefined stands in and later elements
    // keep their indexes.
    if (element.IsEmpty()) element = v8::Undefined(isolate);
    if (array->Set(context, static_cast<uint32_t>(i), element).IsNothing()) return;
  }
  slot.Set(array);
}

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 const std::vector<v8::Local<v8::Value>>& value) {
  // A copy is needed because the input is const: empty handles are replaced in place, and
  // Array::New takes a non-const element pointer. Building the array in one call leaves no store
  // per element that could fail.
  std::vector<v8::Local<v8::Value>> elements = value;
  for (v8::Local<v8::Value>& element : elements) {
    if (element.IsEmpty()) element = v8::Undefined(isolate);
  }
  slot.Set(v8::Array::New(isolate, elements.data(), elements.size()));
}

void WriteResult(v8::ReturnValue<v8::Value> slot, v8::Isolate* isolate,
                 const std::vector<int32_t>& value) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(value.size()));
  for (size_t i = 0; i < value.size(); ++i) {
    if (array->Set(context, static_cast<uint32_t>(i), v8::Integer::New(isolate, value[i]))
            .IsNothing()) {
      // Gives up the whole result, as in the overloads above, and leaves the slot unset.
      return;
    }
  }
  slot.Set(array);
}

v8::Local<v8::Array> StringVectorToScriptArray(v8::Isolate* isolate,
                                               const std::vector<std::string>& texts) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(texts.size()));
  for (size_t i = 0; i < texts.size(); ++i) {
    if (array->Set(context, static_cast<uint32_t>(i), MakeScriptString(isolate, texts[i]))
            .IsNothing()) {
      // Unlike the WriteResult loops, a failed store only ends the filling. The array is still
      // returned at its full length, with the elements from this index on left as holes and the
      // exception pending.
      break;
    }
  }
  return array;
}

void MarkWithoutNative(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // In a call without `new`, This() is whatever receiver the script supplied, so its fields are
  // left alone. The count test keeps the write below off an object that has no field 0.
  if (!info.IsConstructCall() || info.This()->InternalFieldCount() < 1) return;
  // Null in field 0 is what HolderLacksNative looks for, so holder-mode members called on this
  // object throw the released-object error before any conversion.
  info.This()->SetAlignedPointerInInternalField(0, nullptr);
}

}  // namespace app
