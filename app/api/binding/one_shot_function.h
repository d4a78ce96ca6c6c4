// WrapCallbackAsScriptFunction: hands a native callback to script as a function that runs it at
// most once, for example the answer function given to an event listener.
//
//   v8::Local<v8::Function> reply = app::WrapCallbackAsScriptFunction(
//       context, base::BindOnce(&Request::Answer, weak_request));  // Answer(ArgumentCursor*)
//   EmitEvent(object, "request", reply);
//
// The callback gets the call's ArgumentCursor (or, in the choice form, the boolean it reads) and
// reads the script's arguments itself; its result is discarded. A second call throws an error of
// kind B and runs nothing. The callback is released right after its run; a function that script
// drops uncalled releases it when the collector frees the function (or with the engine instance).
// Engine-thread only.
//
// InstallCommonTemplateMembers adds to a class's prototype template the members every
// script-exposed class has: destroy() deletes the native object at once (the wrapper becomes an
// empty shell; a second call does nothing) and isDestroyed() tells whether it is gone. A class
// that names the two differently gives its names.

#ifndef APP_API_BINDING_ONE_SHOT_FUNCTION_H_
#define APP_API_BINDING_ONE_SHOT_FUNCTION_H_

#include <string_view>

#include <v8-context.h>
#include <v8-function.h>
#include <v8-local-handle.h>
#include <v8-template.h>

#include "app/api/binding/argument_cursor.h"
#include "base/callback/callback.h"

namespace app {

// The error of a second call.
inline constexpr std::string_view kCalledTwiceMessage = "The callback may only be called once";

// Empty when the engine refuses to make the function (the callback is then released).
v8::Local<v8::Function> WrapCallbackAsScriptFunction(
    v8::Local<v8::Context> context, base::Callback<void(ArgumentCursor*)> callback);
// The same for a callback of a two-valued choice: the function reads one boolean argument (true
// is choice 0, false choice 1) and runs the callback with it. Any other argument throws the
// argument error and leaves the function uncalled, so the script may still answer.
v8::Local<v8::Function> WrapCallbackAsScriptFunction(
    v8::Local<v8::Context> context, base::Callback<void(TwoValuedChoice)> callback);

void InstallCommonTemplateMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype);
void InstallCommonTemplateMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype,
                                  const char* destroy_name, const char* is_destroyed_name);

}  // namespace app

#endif  // APP_API_BINDING_ONE_SHOT_FUNCTION_H_
