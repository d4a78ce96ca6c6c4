// The callbacks a menu makes from its script delegate's functions: boolean queries about a
// command, the accelerator query, and the execute call.
//
//   app::BooleanQueryCallback checked;
//   if (app::ScriptFunctionToBooleanQuery(isolate, function, &checked)) {
//     bool on = checked.Run(7);         // true only when the function returned true
//   }
//
// Each callback binds the isolate and a ScriptFunctionHolder, and calls the function with itself
// as receiver in the function's own context, through CallScriptFunction (an exception goes to the
// script runtime's handling and the call answers as if the function returned nothing). A holder
// whose function was let go answers false, undefined, or does nothing. Callbacks may be copied
// and dropped on any thread but run only on the engine thread that made them, inside a handle
// scope for the accelerator query (its answer lives in the caller's scope).

#ifndef APP_API_MISC_MENU_DELEGATE_CALLBACKS_H_
#define APP_API_MISC_MENU_DELEGATE_CALLBACKS_H_

#include <stdint.h>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "app/api/binding/script_function_holder.h"
#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"

namespace app {

using BooleanQueryCallback = base::Callback<bool(int32_t)>;
using AcceleratorQueryCallback = base::Callback<v8::Local<v8::Value>(int32_t, bool)>;
using ExecuteCommandCallback = base::Callback<void(v8::Local<v8::Object>, int32_t)>;

// False (and `out` untouched) when the value is no function.
bool ScriptFunctionToBooleanQuery(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                  BooleanQueryCallback* out);
bool ScriptFunctionToAcceleratorCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                         AcceleratorQueryCallback* out);
bool ScriptFunctionToExecuteCallback(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                     ExecuteCommandCallback* out);

// The routines the callbacks bind. The boolean query passes the command id and answers true only
// for the engine's true; the accelerator query passes the command id and the flag and answers the
// function's value (undefined without a function); execute passes the modifiers object, then the
// command id.
bool CallBooleanQueryFunction(v8::Isolate* isolate,
                              const base::RefPtr<ScriptFunctionHolder>& holder, int32_t command_id);
v8::Local<v8::Value> CallAcceleratorFunction(v8::Isolate* isolate,
                                             const base::RefPtr<ScriptFunctionHolder>& holder,
                                             int32_t command_id, bool flag);
void CallExecuteFunction(v8::Isolate* isolate, const base::RefPtr<ScriptFunctionHolder>& holder,
                         v8::Local<v8::Object> modifiers, int32_t command_id);

}  // namespace app

#endif  // APP_API_MISC_MENU_DELEGATE_CALLBACKS_H_
