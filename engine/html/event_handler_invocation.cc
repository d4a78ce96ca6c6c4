/*
 * Calls an event handler's script function and turns its answer into a cancelled event or nothing.
 * RunEventHandlerFunction wraps the current target and the event, fills the argument array for the
 * form, makes the guarded call and lets HandlerResultCancels judge the result. An empty handle
 * from the wrapping or from the call ends the run with false, before any cancelling.
 */
#include "engine/html/event_handler_invocation.h"

#include <string.h>

#include "engine/bindings/callbacks/current_event_scope.h"
#include "engine/bindings/callbacks/script_event_listener.h"
#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/events/error_event_creation.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_target.h"

namespace engine {
namespace {

// Matches the text of the interface name before the cast; for any other event it gives null, and
// the caller keeps to the one-argument call.
ErrorEvent* AsErrorEvent(Event* event) {
  return strcmp(event->InterfaceName(), "ErrorEvent") == 0 ? static_cast<ErrorEvent*>(event)
                                                           : nullptr;
}

v8::Local<v8::Value> TextValue(v8::Isolate* isolate, const RefString& text) {
  return RefStringToEngineString(isolate, RefStringSpan::FromRefString(text));
}

// The five arguments of the error form: message, source, line, column and the thrown value.
void ErrorArguments(v8::Isolate* isolate, ErrorEvent* error, v8::Local<v8::Value>* argv) {
  argv[0] = TextValue(isolate, error->message());
  argv[1] = TextValue(isolate, error->position().file_name);
  argv[2] = v8::Integer::NewFromUnsigned(isolate, error->position().line);
  argv[3] = v8::Integer::NewFromUnsigned(isolate, error->position().column);
  argv[4] = ExceptionOfEventWrapper(isolate, error);
  // A missing value and a thrown undefined look the same to the handler: both arrive as null.
  if (argv[4].IsEmpty() || argv[4]->IsUndefined()) argv[4] = v8::Null(isolate);
}

}  // namespace

bool HandlerResultCancels(EventHandlerForm form, const Event& event, v8::Local<v8::Value> result) {
  // Tested first because IsTrue and IsFalse need a real value. Both are strict and convert
  // nothing: 1 is not true here, nor 0 false.
  if (result.IsEmpty()) return false;
  const bool error_form =
      form == kErrorEventHandlerForm && strcmp(event.InterfaceName(), "ErrorEvent") == 0;
  return error_form ? result->IsTrue() : result->IsFalse();
}

bool RunEventHandlerFunction(v8::Local<v8::Context> context, v8::Local<v8::Function> function,
                             Event* event, EventHandlerForm form) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Value> receiver = WrapNative(event->CurrentTarget(), global, isolate);
  v8::Local<v8::Value> event_wrapper = WrapNative(event, global, isolate);
  if (receiver.IsEmpty() || event_wrapper.IsEmpty()) return false;

  // The error form hands an error event over as its parts, and only to a handler of the world
  // the error arose in: another world's error says nothing to it.
  ErrorEvent* error = form == kErrorEventHandlerForm ? AsErrorEvent(event) : nullptr;
  v8::Local<v8::Value> argv[5];
  int argc = 1;
  argv[0] = event_wrapper;
  if (error != nullptr) {
    ScriptContextState* state = ScriptContextState::FromContext(context);
    // Worlds are compared by address, and only when both are known: an error without a world, or a
    // context without a state, goes through to the handler.
    if (error->world() != nullptr && state != nullptr && error->world() != &state->world()) {
      return false;
    }
    // Overwrites argv[0], so the message takes the place of the event's wrapper.
    ErrorArguments(isolate, error, argv);
    argc = 5;
  }

  // Verbose: what the handler throws is reported as the page's uncaught errors are.
  v8::TryCatch try_catch(isolate);
  try_catch.SetVerbose(true);
  v8::Local<v8::Value> result;
  {
    // Lasts to the closing brace, so the scope has ended when the result is judged below.
    CurrentEventScope current(context, event_wrapper);
    ExecutionContext* owner = ResolveScriptContextOwner(context);
    if (!CallScriptFunctionGuarded(&result, function, owner, receiver, argc, argv, isolate)) {
      NoticeListenerException(try_catch, event, owner);
      return false;
    }
    if (result.IsEmpty()) return false;
  }
  if (HandlerResultCancels(form, *event, result)) event->PreventDefault();
  return true;
}

}  // namespace engine
