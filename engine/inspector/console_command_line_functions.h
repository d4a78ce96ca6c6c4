// The console's own command-line functions: when the script engine's debugger evaluates a console
// expression it builds a command-line scope object and lets the debugger host add functions to
// it. The host adds three functions over event listeners (list a target's listeners by type,
// start and stop printing a target's events to the console) and, on the main thread, three
// queries over the document (the first element matching a selector, all of them, the result of a
// path expression).
//
//   // in the host, for each command-line scope object:
//   v8::Local<v8::External> host = v8::External::New(isolate, this);
//   engine::InstallEventListenerConsoleFunctions(context, command_line, host);
//   engine::InstallDocumentQueryConsoleFunctions(context, command_line, host);
//
//   // then, in the console:   listEventListeners(document.body).click[0].listener
//   //                          watchEvents(window, "key");   queryAll("p", document.body)
//
// Each function is a native script function of length 0 that cannot be used as a constructor;
// its data is fixed at installation (the host as an external value, or the monitoring function)
// and its toString gives a fixed description instead of source text. Properties are defined
// without running script and without leaving an exception behind. Wrong or missing arguments
// give undefined; selector and path syntax errors are thrown as script exceptions. Runs on the
// thread of the engine instance, during console evaluation; no locking.

#ifndef ENGINE_INSPECTOR_CONSOLE_COMMAND_LINE_FUNCTIONS_H_
#define ENGINE_INSPECTOR_CONSOLE_COMMAND_LINE_FUNCTIONS_H_

#include <stdint.h>
#include <v8.h>

#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class EventTarget;
class Node;

// The names the functions are installed under, their descriptions (what toString gives) and the
// interface name binding errors of the queries carry.
inline constexpr char kListEventListenersFunctionName[] = "listEventListeners";
inline constexpr char kWatchEventsFunctionName[] = "watchEvents";
inline constexpr char kUnwatchEventsFunctionName[] = "unwatchEvents";
inline constexpr char kQueryFirstFunctionName[] = "queryFirst";
inline constexpr char kQueryAllFunctionName[] = "queryAll";
inline constexpr char kQueryPathFunctionName[] = "queryPath";
inline constexpr char kConsoleQueryInterfaceName[] = "ConsoleCommandLine";

// The script that makes the monitoring function: a function of one parameter, registered as the
// listener of watched events, that prints each event it receives to the console.
inline constexpr char kMonitoringScript[] = "(function(e) { console.log(e.type, e); })";

// The event type groups of monitoring: a group name in the type list stands for its types.
inline constexpr char kMouseEventGroup[] = "mouse";
inline constexpr char kKeyEventGroup[] = "key";
inline constexpr char kTouchEventGroup[] = "touch";
inline constexpr char kPointerEventGroup[] = "pointer";
inline constexpr char kControlEventGroup[] = "control";

// Defines on `object`, under `name`, a function of `callback` with `data` (length 0, not
// constructible) whose toString returns `description`. Nothing when the function cannot be made.
void InstallConsoleFunction(v8::Local<v8::Context> context, v8::Local<v8::Object> object,
                            const char* name, v8::FunctionCallback callback,
                            v8::Local<v8::Value> data, const char* description);

// Returns the call's data value (the toString of the installed functions).
void ReturnDataValue(const v8::FunctionCallbackInfo<v8::Value>& info);

// Define a data property of `object` with script forbidden (an attempt throws) and exceptions
// caught (none is left pending). The engine's answer: nothing, false or true.
v8::Maybe<bool> SetPropertyWithoutSideEffects(v8::Local<v8::Context> context,
                                              v8::Local<v8::Object> object, v8::Local<v8::Name> key,
                                              v8::Local<v8::Value> value);
v8::Maybe<bool> SetIndexedPropertyWithoutSideEffects(v8::Local<v8::Context> context,
                                                     v8::Local<v8::Object> object, uint32_t index,
                                                     v8::Local<v8::Value> value);

// The installations. The listener functions: the listing (data `host`, an external value of the
// ScriptDebuggerHost or of null), then the monitoring function made from kMonitoringScript in
// `context` (once per context: later installations reuse it, so that stopping in one console
// evaluation finds what an earlier one started), then starting and stopping with it as data. The
// queries: the first match, all matches, the path result (data `host`). Each stops quietly when
// the engine cannot make what it needs.
void InstallEventListenerConsoleFunctions(v8::Local<v8::Context> context,
                                          v8::Local<v8::Object> command_line,
                                          v8::Local<v8::Value> host);
void InstallDocumentQueryConsoleFunctions(v8::Local<v8::Context> context,
                                          v8::Local<v8::Object> command_line,
                                          v8::Local<v8::Value> host);

// The callbacks.
// listEventListeners(target): an object with one array per event type of the target (in its type
// order), each element {listener, useCapture, passive, once, type}; undefined without argument.
void ListEventListenersFunction(const v8::FunctionCallbackInfo<v8::Value>& info);
// watchEvents(target[, types]) and unwatchEvents(target[, types]): add or remove the monitoring
// function (the call's data) as a bubbling listener of each type.
void MonitorEventsFunction(const v8::FunctionCallbackInfo<v8::Value>& info);
void UnmonitorEventsFunction(const v8::FunctionCallbackInfo<v8::Value>& info);
// queryFirst(selector[, root]), queryAll(selector[, root]), queryPath(expression[, root]): over
// `root` (a node wrapper) or the current document; a root that holds no children gives undefined.
void QuerySelectorFunction(const v8::FunctionCallbackInfo<v8::Value>& info);
void QuerySelectorAllFunction(const v8::FunctionCallbackInfo<v8::Value>& info);
void EvaluatePathFunction(const v8::FunctionCallbackInfo<v8::Value>& info);

// The steps they share.
// The event types a monitoring call names: the second argument when it is a string, the strings
// of it when it is an array, the default list when there is only the target (nothing otherwise);
// then each group name replaced by its group's types. A type may come more than once.
RefStringVector NormalizeMonitoredEventTypes(const v8::FunctionCallbackInfo<v8::Value>& info);
// The event target (or window) behind the first argument, or null.
EventTarget* MonitoredEventTarget(const v8::FunctionCallbackInfo<v8::Value>& info);
// Starts (`enabled`) or stops the monitoring of the call's target for its types.
void SetEventMonitoring(const v8::FunctionCallbackInfo<v8::Value>& info, bool enabled);
// The node behind the second argument, else the current context's document, else null.
Node* QueryRootNode(const v8::FunctionCallbackInfo<v8::Value>& info);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_CONSOLE_COMMAND_LINE_FUNCTIONS_H_
