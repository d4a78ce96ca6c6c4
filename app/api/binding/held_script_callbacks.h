// Native callbacks made from script functions, for API methods that report back later: one of a
// boolean argument, one of a Value and a script value, one of two script values, and one without
// arguments (a menu's will-show callback, an answer that carries nothing); and the questions a menu
// asks its script delegate: a boolean query about a command, the accelerator query and the execute
// call. Further members of the family are made by ConvertFunctionArgument for any callback of
// native arguments that ScriptArgument converts: two Values, an ordered set of texts (an array),
// a wide text, a float with an unsigned 64-bit count, one script value, a size, and the dialogs'
// completions (index and check state; success and paths; success and one path).
//
//   app::BooleanScriptCallback done;
//   if (!app::HoldScriptFunctionAsBooleanCallback(isolate, argument, &done)) {
//     return cursor->ThrowError();                                    // not a function
//   }
//   ... later, on the engine thread:
//   done.Run(true);                                                   // calls the function(true)
//
// The callback binds the isolate and a ScriptFunctionHolder (one reference of its own). Running it
// calls the function with itself as receiver, inside a handle scope and the function's context,
// through CallScriptFunction; the result is dropped, except by the queries: a boolean query is
// true only when the function returned the engine's true (an exception answers false), and the
// accelerator query answers the function's value in the caller's handle scope (undefined when
// there is no function to call, the engine's false when it threw). A holder whose function was let
// go makes the callback do nothing. Callbacks may be copied and dropped on any thread but run only
// on the engine thread that made them.

#ifndef APP_API_BINDING_HELD_SCRIPT_CALLBACKS_H_
#define APP_API_BINDING_HELD_SCRIPT_CALLBACKS_H_

#include <stdint.h>

#include <array>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <v8-context.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "app/api/binding/geometry_conversion.h"
#include "app/api/binding/script_function_call.h"
#include "app/api/binding/script_function_holder.h"
#include "base/callback/bind.h"
#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/values/value.h"

namespace app {

using BooleanScriptCallback = base::Callback<void(bool)>;
using ValueScriptCallback = base::Callback<void(const base::Value&, v8::Local<v8::Value>)>;
using NoArgumentScriptCallback = base::Callback<void()>;
using TextScriptCallback = base::Callback<void(std::string)>;
using IntegerScriptCallback = base::Callback<void(int32_t)>;
// A menu delegate's questions: (command id) -> checked, enabled or visible; (command id, flag) ->
// the accelerator's script value; (modifiers object, command id) runs the command.
using BooleanQueryCallback = base::Callback<bool(int32_t)>;
using AcceleratorQueryCallback = base::Callback<v8::Local<v8::Value>(int32_t, bool)>;
using ExecuteCommandCallback = base::Callback<void(v8::Local<v8::Object>, int32_t)>;
// Runs with two script values of the engine thread's current handle scope.
using TwoValueScriptCallback = base::Callback<void(v8::Local<v8::Value>, v8::Local<v8::Value>)>;

// The dialogs' completions, and the other signatures made by ConvertFunctionArgument.
using MessageBoxDoneCallback = base::Callback<void(int32_t, bool)>;
using OpenDialogDoneCallback = base::Callback<void(bool, const std::vector<std::u16string>&)>;
using SaveDialogDoneCallback = base::Callback<void(bool, const std::u16string&)>;
using TwoValuesDoneCallback = base::Callback<void(const base::Value&, const base::Value&)>;
using TextSetScriptCallback = base::Callback<void(const std::set<std::string>&)>;
using WideTextScriptCallback = base::Callback<void(const std::u16string&)>;
using BufferUsageScriptCallback = base::Callback<void(float, uint64_t)>;
// A page's script-run completion (its first result) and an embedded page's new size.
using ScriptValueDoneCallback = base::Callback<void(v8::Local<v8::Value>)>;
using SizeScriptCallback = base::Callback<void(const GeometrySize&)>;

// The script value each native callback argument becomes, in the isolate's current context: an
// integer; true or false; a float widened to a double; an unsigned 64-bit count as a number
// (through its signed value, raised by 2^64 when that is negative, so every count stays
// non-negative); a UTF-16 string; an array of UTF-16 strings or, for an ordered set, of UTF-8
// strings in the set's order; a Value by ToScriptValue (null when it has no script form); a
// script value as it is; a size as {width, height}.
v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, int32_t value);
v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, bool value);
v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, float value);
v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, uint64_t value);
v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, const std::u16string& value);
v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, const std::vector<std::u16string>& value);
v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, const std::set<std::string>& value);
v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, const base::Value& value);
v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, v8::Local<v8::Value> value);
v8::Local<v8::Value> ScriptArgument(v8::Isolate* isolate, const GeometrySize& value);

// Calls the held function with itself as receiver, inside a handle scope and the function's
// context; `make_arguments` builds the arguments there (an array-like of script values). Nothing
// for an empty holder or a function that was let go.
template <typename MakeArguments>
void RunHeldScriptFunction(v8::Isolate* isolate, const base::RefPtr<ScriptFunctionHolder>& holder,
                           MakeArguments make_arguments) {
  if (holder == nullptr) return;
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> function = holder->Get();
  v8::Local<v8::Context> context;
  if (function.IsEmpty() || !function->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope context_scope(context);
  auto arguments = make_arguments();
  CallScriptFunction(isolate, function, function, static_cast<int>(arguments.size()),
                     arguments.data());
}

// Runs a callback of the family: the held function, with itself as receiver in its creation
// context, gets each native argument as ScriptArgument makes it. Nothing for an empty holder or a
// function that was let go; the result and any exception are dropped.
template <typename... Args>
void RunScriptFunction(v8::Isolate* isolate, const base::RefPtr<ScriptFunctionHolder>& holder,
                       const Args&... args) {
  RunHeldScriptFunction(isolate, holder, [&] {
    return std::array<v8::Local<v8::Value>, sizeof...(Args)>{ScriptArgument(isolate, args)...};
  });
}

// Holds `value` as a callback of the family when it is a function: `out` then runs
// RunScriptFunction over a new holder (the callback `out` held before is released) and the answer
// is true. Any other value answers false and leaves `out` as it was.
template <typename... Args>
bool ConvertFunctionArgument(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             base::Callback<void(Args...)>* out) {
  if (value.IsEmpty() || !value->IsFunction()) return false;
  base::RefPtr<ScriptFunctionHolder> holder =
      ScriptFunctionHolder::Create(isolate, value.As<v8::Function>());
  *out = base::BindRepeating(
      [](v8::Isolate* isolate, const base::RefPtr<ScriptFunctionHolder>& holder, Args... args) {
        RunScriptFunction<std::remove_cvref_t<Args>...>(isolate, holder, args...);
      },
      isolate, holder);
  return true;
}

// False (and `out` untouched) when the value is no function.
bool HoldScriptFunctionAsBooleanCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                         BooleanScriptCallback* out);
bool HoldScriptFunctionAsValueCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                       ValueScriptCallback* out);
bool ScriptFunctionToWillShowCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                      NoArgumentScriptCallback* out);
// The function is called with one string (from UTF-8), or one integer.
bool HoldScriptFunctionAsTextCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                      TextScriptCallback* out);
bool HoldScriptFunctionAsIntegerCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                         IntegerScriptCallback* out);
bool ScriptFunctionToBooleanQuery(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                  BooleanQueryCallback* out);
bool ScriptFunctionToAcceleratorCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                         AcceleratorQueryCallback* out);
bool ScriptFunctionToExecuteCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                     ExecuteCommandCallback* out);
// The function is called with the two values; a callback held in `out` before is released.
bool HoldScriptFunctionAsCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                  TwoValueScriptCallback* out);

// The runners the callbacks bind: the engine's true or false; the Value converted with
// ToScriptValue in the isolate's current context, then the script value unchanged.
void InvokeHeldScriptFunctionWithBoolean(v8::Isolate* isolate,
                                         const base::RefPtr<ScriptFunctionHolder>& holder,
                                         bool flag);
void InvokeHeldScriptFunctionWithValue(v8::Isolate* isolate,
                                       const base::RefPtr<ScriptFunctionHolder>& holder,
                                       const base::Value& value, v8::Local<v8::Value> extra);
// No arguments.
void InvokeHeldScriptFunctionWithoutArguments(v8::Isolate* isolate,
                                              const base::RefPtr<ScriptFunctionHolder>& holder);
void InvokeHeldScriptFunctionWithText(v8::Isolate* isolate,
                                      const base::RefPtr<ScriptFunctionHolder>& holder,
                                      const std::string& text);
void InvokeHeldScriptFunction(v8::Isolate* isolate,
                              const base::RefPtr<ScriptFunctionHolder>& holder,
                              v8::Local<v8::Value> first, v8::Local<v8::Value> second);
void InvokeHeldScriptFunctionWithInteger(v8::Isolate* isolate,
                                         const base::RefPtr<ScriptFunctionHolder>& holder,
                                         int32_t number);
// The delegate's: the command id; the command id and the flag; the modifiers and the command id.
bool CallBooleanQueryFunction(v8::Isolate* isolate,
                              const base::RefPtr<ScriptFunctionHolder>& holder, int32_t command_id);
v8::Local<v8::Value> CallAcceleratorFunction(v8::Isolate* isolate,
                                             const base::RefPtr<ScriptFunctionHolder>& holder,
                                             int32_t command_id, bool flag);
void CallExecuteFunction(v8::Isolate* isolate, const base::RefPtr<ScriptFunctionHolder>& holder,
                         v8::Local<v8::Object> modifiers, int32_t command_id);

}  // namespace app

#endif  // APP_API_BINDING_HELD_SCRIPT_CALLBACKS_H_
