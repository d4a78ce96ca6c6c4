// RunEventHandlerFunction: how the function of an event handler runs for an event, the same for
// a handler content attribute's compiled text (onclick="...") and for a function script stored
// in a handler property (window.onload = ...).
//
//   v8::Context::Scope in_context(context);
//   engine::RunEventHandlerFunction(context, function, event, engine::kEventHandlerForm);
//
// The function is called with the wrapper of the event's current target as `this` and the
// event's wrapper as its one argument. The error form (window.onerror, and the body's onerror
// attribute) called for an ErrorEvent takes five arguments instead: the event's message, its
// source URL, line and column, and the thrown value kept on the event's wrapper (null when there
// is none); an error event recorded in another script world than the handler's is not handed to
// it. While the function runs, the window's current event (window.event) is the event.
//
// An exception the function throws is reported as the page's uncaught errors are (console and
// the window's error event), told to the event's target, and never reaches the dispatching code.
// The result then decides: the boolean false cancels the event (for the error form with an
// ErrorEvent, the boolean true); any other value, 0 and the text "false" among them, leaves it
// alone.
//
// The caller has entered `context`, a context of the handler's world, and holds a handle scope.
// Main thread.

#ifndef ENGINE_HTML_EVENT_HANDLER_INVOCATION_H_
#define ENGINE_HTML_EVENT_HANDLER_INVOCATION_H_

#include <stdint.h>
#include <v8.h>

namespace engine {

class Event;

enum EventHandlerForm : int32_t {
  kEventHandlerForm = 0,
  kErrorEventHandlerForm = 1,
};

// The names of the five parameters of a compiled error-form handler, in order.
inline constexpr const char* kErrorHandlerParameterNames[] = {"event", "source", "lineno", "colno",
                                                              "error"};

// Whether a handler of `form` cancels the event it was called for when it answers `result`.
bool HandlerResultCancels(EventHandlerForm form, const Event& event, v8::Local<v8::Value> result);

// Runs `function` for `event` by the rules above; false when it did not run to a result (nothing
// to call it with, a refused call, or an exception, which is reported).
bool RunEventHandlerFunction(v8::Local<v8::Context> context, v8::Local<v8::Function> function,
                             Event* event, EventHandlerForm form);

}  // namespace engine

#endif  // ENGINE_HTML_EVENT_HANDLER_INVOCATION_H_
