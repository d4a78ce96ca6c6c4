// Uncaught script error reporting: the engine's message listeners. An uncaught exception becomes
// an error event at the execution context of the failing script (with the exception attached);
// every other engine message becomes a console message there.
//
//   isolate->AddMessageListenerWithErrorLevel(&engine::HandleMainThreadMessage,
//                                             v8::Isolate::kMessageAll);
//
// The main listener drops messages without an entered, usable context; the worker listener has
// no entered-context test but ignores messages raised while it is already reporting one (an error
// thrown by an error handler is not reported again). Events and console messages belong to the
// document and event layers: they install ScriptMessageHooks at start-up; without them nothing
// is reported. Listeners run on the thread of the engine instance that raised the message.

#ifndef ENGINE_BINDINGS_CALLBACKS_SCRIPT_ERROR_REPORTING_H_
#define ENGINE_BINDINGS_CALLBACKS_SCRIPT_ERROR_REPORTING_H_

#include <stdint.h>
#include <v8.h>

#include <memory>

#include "engine/bindings/contexts/script_source_location.h"
#include "engine/bindings/support/console_source_codes.h"
#include "engine/heap/ref_string.h"

namespace engine {

class ExecutionContext;
class ScriptContextState;
class ScriptWorld;

// Access-control statuses of a failing script.
inline constexpr int32_t kScriptNotSharedAcrossOrigins = 0;
inline constexpr int32_t kScriptSharedAcrossOrigins = 1;
inline constexpr int32_t kScriptOpaque = 2;

// Console message levels (the script source is in console_source_codes.h).
inline constexpr int32_t kConsoleVerbose = 0;
inline constexpr int32_t kConsoleInfo = 1;
inline constexpr int32_t kConsoleWarning = 2;
inline constexpr int32_t kConsoleError = 3;

// What an error event is made from.
struct UncaughtErrorReport {
  RefString message;          // the engine's text (null when it has none)
  RefString console_message;  // set only when it differs from `message`
  std::unique_ptr<ScriptSourceLocation> location;
  ScriptWorld* world = nullptr;
  v8::Local<v8::Value> exception;  // attached to the event's wrapper
  int32_t status = kScriptNotSharedAcrossOrigins;
};

struct ScriptMessageHooks {
  // Makes the error event and reports it through `owner` (dispatch, or queue while another error
  // event is being dispatched; an unhandled one goes to the console).
  void (*report_error_event)(ExecutionContext* owner, ScriptContextState* state,
                             UncaughtErrorReport* report) = nullptr;
  void (*add_console_message)(ExecutionContext* owner, int32_t source, int32_t level,
                              const RefString& text,
                              std::unique_ptr<ScriptSourceLocation> location) = nullptr;
};

// Installs the hooks (null restores the empty answers).
void SetScriptMessageHooks(const ScriptMessageHooks* hooks);

// Adds a console message to `owner`'s console (nothing without an owner or hooks).
void ReportConsoleMessage(ExecutionContext* owner, int32_t source, int32_t level,
                          const RefString& text, std::unique_ptr<ScriptSourceLocation> location);

// The listeners; `exception` is the uncaught value for error messages.
void HandleMainThreadMessage(v8::Local<v8::Message> message, v8::Local<v8::Value> exception);
void HandleWorkerMessage(v8::Local<v8::Message> message, v8::Local<v8::Value> exception);

// The console level of an engine message level (1, 4 and 8: info; 2: verbose; 16: warning;
// anything else: error).
int32_t ConsoleLevelOfMessageLevel(int32_t level);

// The console text of a DOM exception's wrapper (name, separator, message); empty for any other
// value.
RefString ExtractMessageForConsole(v8::Isolate* isolate, v8::Local<v8::Value> value);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CALLBACKS_SCRIPT_ERROR_REPORTING_H_
