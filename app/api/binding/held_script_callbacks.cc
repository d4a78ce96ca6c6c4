#include "app/api/binding/held_script_callbacks.h"

#include <v8-context.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include <array>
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

}  // namespace

bool HoldScriptFunctionAsBooleanCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                         BooleanScriptCallback* out) {
  base::RefPtr<ScriptFunctionHolder> holder = HoldFunction(isolate, value);
  if (holder == nullptr) return false;
  *out = base::BindRepeating(&InvokeHeldScriptFunctionWithBoolean, isolate, holder);
  return true;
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
  base::RefPtr<ScriptFunctionHolder> holder = HoldFunction(isolate, value);
  if (holder == nullptr) return false;
  *out = base::BindRepeating(&InvokeHeldScriptFunctionWithoutArguments, isolate, holder);
  return true;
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
  base::RefPtr<ScriptFunctionHolder> holder = HoldFunction(isolate, value);
  if (holder == nullptr) return false;
  *out = base::BindRepeating(&InvokeHeldScriptFunctionWithInteger, isolate, holder);
  return true;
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
  RunHeldScriptFunction(isolate, holder, [&] {
    return std::array<v8::Local<v8::Value>, 1>{v8::Integer::New(isolate, number)};
  });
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
  RunHeldScriptFunction(isolate, holder, [] { return std::array<v8::Local<v8::Value>, 0>{}; });
}

void InvokeHeldScriptFunctionWithBoolean(v8::Isolate* isolate,
                                         const base::RefPtr<ScriptFunctionHolder>& holder,
                                         bool flag) {
  RunHeldScriptFunction(isolate, holder, [&] {
    return std::array<v8::Local<v8::Value>, 1>{v8::Boolean::New(isolate, flag)};
  });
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
