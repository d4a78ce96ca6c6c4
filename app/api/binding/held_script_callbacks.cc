#include "app/api/binding/held_script_callbacks.h"

#include <v8-context.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include <v8-container.h>
#include <v8-primitive.h>

#include <array>
#include <type_traits>
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_function_call.h"
#include "app/api/binding/value_conversion.h"

#include "base/callback/bind.h"

namespace app {

namespace {

base::RefPtr<ScriptFunctionHolder> HoldFunction(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (value.IsEmpty() || !value->IsFunction()) return nullptr;
  return ScriptFunctionHolder::Create(isolate, value.As<v8::Function>());
}

// Calls the held function with itself as receiver inside the function's context; `make_arguments`
// builds the arguments there. The result lives in the caller's handle scope; empty when there is
// no function to call.
template <typename MakeArguments>
v8::Local<v8::Value> CallInOwnContext(v8::Isolate* isolate,
                                      const base::RefPtr<ScriptFunctionHolder>& holder,
                                      MakeArguments make_arguments) {
  if (holder == nullptr) return {};
  v8::Local<v8::Function> function = holder->Get();
  v8::Local<v8::Context> context;
  if (function.IsEmpty() || !function->GetCreationContext().ToLocal(&context)) return {};
  v8::Context::Scope context_scope(context);
  auto arguments = make_arguments();
  return CallScriptFunction(isolate, function, function, static_cast<int>(arguments.size()),
                            arguments.data());
}

}  // namespace

v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, int32_t value) {
  return v8::Integer::New(isolate, value);
}

v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, bool value) {
  return v8::Boolean::New(isolate, value);
}

v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, float value) {
  return v8::Number::New(isolate, static_cast<double>(value));
}

v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, uint64_t value) {
  // Through the signed value, so a count past 2^63 is raised back by 2^64 as a double.
  const int64_t as_signed = static_cast<int64_t>(value);
  double number = static_cast<double>(as_signed);
  if (as_signed < 0) number += 18446744073709551616.0;
  return v8::Number::New(isolate, number);
}

v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, const std::u16string& value) {
  return MakeScriptWideString(isolate, value);
}

namespace {

template <typename Container>
v8::Local<v8::Value> TextsToScriptArray(v8::Isolate* isolate, const Container& texts) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(texts.size()));
  uint32_t index = 0;
  for (const auto& text : texts) {
    v8::Local<v8::Value> element;
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(text)>, std::string>) {
      element = MakeScriptString(isolate, text);
    } else {
      element = MakeScriptWideString(isolate, text);
    }
    if (array->Set(context, index++, element).IsNothing()) break;
  }
  return array;
}

}  // namespace

v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate,
                                    const std::vector<std::u16string>& value) {
  return TextsToScriptArray(isolate, value);
}

v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, const std::set<std::string>& value) {
  return TextsToScriptArray(isolate, value);
}

v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, const base::Value& value) {
  v8::Local<v8::Value> converted = ToScriptValue(isolate, value);
  if (converted.IsEmpty()) return v8::Null(isolate);
  return converted;
}

v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  return value.IsEmpty() ? v8::Undefined(isolate).As<v8::Value>() : value;
}

v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, const GeometrySize& value) {
  return SizeToScriptObject(isolate, value);
}

bool HoldScriptFunctionAsBooleanCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                         BooleanScriptCallback* out) {
  return ConvertFunctionArgument(isolate, value, out);
}

bool HoldScriptFunctionAsValueCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                       ValueScriptCallback* out) {
  base::RefPtr<ScriptFunctionHolder> holder = HoldFunction(isolate, value);
  if (holder == nullptr) return false;
  *out = base::BindRepeating(&InvokeHeldScriptFunctionWithValue, isolate, holder);
  return true;
}

bool ScriptFunctionToWillShowCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                      NoArgumentScriptCallback* out) {
  return ConvertFunctionArgument(isolate, value, out);
}

bool HoldScriptFunctionAsTextCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                      TextScriptCallback* out) {
  base::RefPtr<ScriptFunctionHolder> holder = HoldFunction(isolate, value);
  if (holder == nullptr) return false;
  *out = base::BindRepeating(
      [](v8::Isolate* isolate, const base::RefPtr<ScriptFunctionHolder>& holder, std::string text) {
        InvokeHeldScriptFunctionWithText(isolate, holder, text);
      },
      isolate, holder);
  return true;
}

bool HoldScriptFunctionAsIntegerCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                         IntegerScriptCallback* out) {
  return ConvertFunctionArgument(isolate, value, out);
}

bool ScriptFunctionToBooleanQuery(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                  BooleanQueryCallback* out) {
  base::RefPtr<ScriptFunctionHolder> holder = HoldFunction(isolate, value);
  if (holder == nullptr) return false;
  *out = base::BindRepeating(&CallBooleanQueryFunction, isolate, holder);
  return true;
}

bool ScriptFunctionToAcceleratorCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                         AcceleratorQueryCallback* out) {
  base::RefPtr<ScriptFunctionHolder> holder = HoldFunction(isolate, value);
  if (holder == nullptr) return false;
  *out = base::BindRepeating(&CallAcceleratorFunction, isolate, holder);
  return true;
}

bool ScriptFunctionToExecuteCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                     ExecuteCommandCallback* out) {
  base::RefPtr<ScriptFunctionHolder> holder = HoldFunction(isolate, value);
  if (holder == nullptr) return false;
  *out = base::BindRepeating(&CallExecuteFunction, isolate, holder);
  return true;
}

bool CallBooleanQueryFunction(v8::Isolate* isolate,
                              const base::RefPtr<ScriptFunctionHolder>& holder,
                              int32_t command_id) {
  v8::HandleScope scope(isolate);
  v8::Local<v8::Value> result = CallInOwnContext(isolate, holder, [&] {
    return std::array<v8::Local<v8::Value>, 1>{v8::Integer::New(isolate, command_id)};
  });
  return !result.IsEmpty() && result->IsTrue();
}

v8::Local<v8::Value> CallAcceleratorFunction(v8::Isolate* isolate,
                                             const base::RefPtr<ScriptFunctionHolder>& holder,
                                             int32_t command_id, bool flag) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Value> result = CallInOwnContext(isolate, holder, [&] {
    return std::array<v8::Local<v8::Value>, 2>{v8::Integer::New(isolate, command_id),
                                               v8::Boolean::New(isolate, flag)};
  });
  if (result.IsEmpty()) result = v8::Undefined(isolate);
  return scope.Escape(result);
}

void CallExecuteFunction(v8::Isolate* isolate, const base::RefPtr<ScriptFunctionHolder>& holder,
                         v8::Local<v8::Object> modifiers, int32_t command_id) {
  RunHeldScriptFunction(isolate, holder, [&] {
    return std::array<v8::Local<v8::Value>, 2>{modifiers, v8::Integer::New(isolate, command_id)};
  });
}

void InvokeHeldScriptFunctionWithText(v8::Isolate* isolate,
                                      const base::RefPtr<ScriptFunctionHolder>& holder,
                                      const std::string& text) {
  RunHeldScriptFunction(isolate, holder, [&] {
    return std::array<v8::Local<v8::Value>, 1>{MakeScriptString(isolate, text)};
  });
}

void InvokeHeldScriptFunctionWithInteger(v8::Isolate* isolate,
                                         const base::RefPtr<ScriptFunctionHolder>& holder,
                                         int32_t number) {
  RunScriptFunction(isolate, holder, number);
}

bool HoldScriptFunctionAsCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                  TwoValueScriptCallback* out) {
  base::RefPtr<ScriptFunctionHolder> holder = HoldFunction(isolate, value);
  if (holder == nullptr) return false;
  *out = base::BindRepeating(&InvokeHeldScriptFunction, isolate, holder);
  return true;
}

void InvokeHeldScriptFunction(v8::Isolate* isolate,
                              const base::RefPtr<ScriptFunctionHolder>& holder,
                              v8::Local<v8::Value> first, v8::Local<v8::Value> second) {
  RunHeldScriptFunction(isolate, holder, [&] {
    return std::array<v8::Local<v8::Value>, 2>{first, second};
  });
}

void InvokeHeldScriptFunctionWithoutArguments(v8::Isolate* isolate,
                                              const base::RefPtr<ScriptFunctionHolder>& holder) {
  RunScriptFunction(isolate, holder);
}

void InvokeHeldScriptFunctionWithBoolean(v8::Isolate* isolate,
                                         const base::RefPtr<ScriptFunctionHolder>& holder,
                                         bool flag) {
  RunScriptFunction(isolate, holder, flag);
}

void InvokeHeldScriptFunctionWithValue(v8::Isolate* isolate,
                                       const base::RefPtr<ScriptFunctionHolder>& holder,
                                       const base::Value& value, v8::Local<v8::Value> extra) {
  RunHeldScriptFunction(isolate, holder, [&] {
    v8::Local<v8::Value> converted = ToScriptValue(isolate, value);
    if (converted.IsEmpty()) converted = v8::Null(isolate);
    return std::array<v8::Local<v8::Value>, 2>{converted, extra};
  });
}

}  // namespace app
