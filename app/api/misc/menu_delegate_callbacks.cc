#include "app/api/misc/menu_delegate_callbacks.h"

#include <v8-context.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include "app/api/binding/script_function_call.h"
#include "base/callback/bind.h"

namespace app {
namespace {

base::RefPtr<ScriptFunctionHolder> HoldFunction(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (value.IsEmpty() || !value->IsFunction()) return nullptr;
  return ScriptFunctionHolder::Create(isolate, value.As<v8::Function>());
}

// Calls the held function with itself as receiver inside its creation context; an empty handle
// when there is no function to call.
v8::Local<v8::Value> CallInOwnContext(v8::Isolate* isolate,
                                      const base::RefPtr<ScriptFunctionHolder>& holder, int argc,
                                      v8::Local<v8::Value>* argv) {
  if (holder == nullptr) return {};
  v8::Local<v8::Function> function = holder->Get();
  v8::Local<v8::Context> context;
  if (function.IsEmpty() || !function->GetCreationContext().ToLocal(&context)) return {};
  v8::Context::Scope context_scope(context);
  return CallScriptFunction(isolate, function, function, argc, argv);
}

}  // namespace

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
  v8::Local<v8::Value> argv[] = {v8::Integer::New(isolate, command_id)};
  v8::Local<v8::Value> result = CallInOwnContext(isolate, holder, 1, argv);
  return !result.IsEmpty() && result->IsTrue();
}

v8::Local<v8::Value> CallAcceleratorFunction(v8::Isolate* isolate,
                                             const base::RefPtr<ScriptFunctionHolder>& holder,
                                             int32_t command_id, bool flag) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Value> argv[] = {v8::Integer::New(isolate, command_id),
                                 v8::Boolean::New(isolate, flag)};
  v8::Local<v8::Value> result = CallInOwnContext(isolate, holder, 2, argv);
  if (result.IsEmpty()) result = v8::Undefined(isolate);
  return scope.Escape(result);
}

void CallExecuteFunction(v8::Isolate* isolate, const base::RefPtr<ScriptFunctionHolder>& holder,
                         v8::Local<v8::Object> modifiers, int32_t command_id) {
  v8::HandleScope scope(isolate);
  v8::Local<v8::Value> argv[] = {modifiers, v8::Integer::New(isolate, command_id)};
  CallInOwnContext(isolate, holder, 2, argv);
}

}  // namespace app
