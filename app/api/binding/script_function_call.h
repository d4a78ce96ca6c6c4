// CallScriptFunction: the one way native code calls into script, for events and callbacks.
//
//   v8::Local<v8::Value> args[] = {name, event};
//   v8::Local<v8::Value> result =
//       app::CallScriptFunction(isolate, wrapper, app::kEmitMethodName, 2, args);
//   v8::Local<v8::Value> done = app::CallScriptFunction(isolate, wrapper, function, 0, nullptr);
//   app::EmitScriptEvent(isolate, emitter, u"message", 2, extra);   // emitter._emitNativeEvent(
//                                                                    //     "message", extra...)
//   app::EmitProcessEvent(isolate, process);                        // process: "loaded"
//
// The call runs inside a run-microtasks scope around the script runtime's callback entry with an
// empty asynchronous context, so the runtime's after-callback work (tick queue, microtasks) runs
// as for any other callback and an exception goes to the runtime's uncaught-exception handling.
// In a context without the runtime (a bare engine context) the function is called directly and an
// exception is caught and logged as a warning. The result is the call's value, or the
// engine's false value when the call produced none (missing method, a throw, an empty receiver):
// callers read it as "not handled". Takes the engine lock when the process uses locks.
// Engine-thread only, inside a handle scope.

#ifndef APP_API_BINDING_SCRIPT_FUNCTION_CALL_H_
#define APP_API_BINDING_SCRIPT_FUNCTION_CALL_H_

#include <string_view>

#include <v8-function.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

namespace app {

// The emitting method of every object native code raises events on: wrappers and the process
// object alike.
inline constexpr char kEmitMethodName[] = "_emitNativeEvent";
// The event the process object receives once its environment has loaded.
inline constexpr char kProcessLoadedEventName[] = "loaded";

// Calls the receiver's method named `method` (a UTF-8 C text).
v8::Local<v8::Value> CallScriptFunction(v8::Isolate* isolate, v8::Local<v8::Object> receiver,
                                        const char* method, int argc, v8::Local<v8::Value>* argv);

// Calls `function` with `receiver` as this.
v8::Local<v8::Value> CallScriptFunction(v8::Isolate* isolate, v8::Local<v8::Object> receiver,
                                        v8::Local<v8::Function> function, int argc,
                                        v8::Local<v8::Value>* argv);

// Calls the receiver's emitting method with (name, arguments...): the name becomes an engine
// string of all its UTF-16 units (NULs included), then the `argc` values of `argv` follow in
// order. The answer is CallScriptFunction's.
v8::Local<v8::Value> EmitScriptEvent(v8::Isolate* isolate, v8::Local<v8::Object> receiver,
                                     std::u16string_view name, int argc,
                                     v8::Local<v8::Value>* argv);

// Raises the loaded event on the process object: its emitting method with the one argument
// kProcessLoadedEventName. The answer is CallScriptFunction's.
v8::Local<v8::Value> EmitProcessEvent(v8::Isolate* isolate, v8::Local<v8::Object> process);

}  // namespace app

#endif  // APP_API_BINDING_SCRIPT_FUNCTION_CALL_H_
