/*
 * Turns messages from the script engine into calls of the installed hooks. Each listener looks up
 * the state of the current context, drops the message when that is unusable, and passes the rest
 * to ReportMessage, which finds the owner and then splits by level: an error becomes an
 * UncaughtErrorReport, everything else a console message. Only the main-thread listener asks for
 * separate console text, and only the worker listener guards against reentry, with a flag kept in
 * the engine instance's data.
 */
#include "engine/bindings/callbacks/script_error_reporting.h"

#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/string_concatenation.h"

namespace engine {

namespace {

// Not owned: the structure must stay alive until another pointer, or null, is installed.
const ScriptMessageHooks* g_hooks = nullptr;

constexpr char kUncaughtPrefix[] = "Uncaught ";

int32_t StatusOf(v8::Local<v8::Message> message) {
  // Tested first, so a message that is both opaque and shared counts as opaque.
  if (message->IsOpaque()) return kScriptOpaque;
  if (message->IsSharedCrossOrigin()) return kScriptSharedAcrossOrigins;
  return kScriptNotSharedAcrossOrigins;
}

RefString TextOf(v8::Isolate* isolate, v8::Local<v8::Message> message) {
  v8::Local<v8::String> text = message->Get();
  if (text.IsEmpty()) return RefString();
  return ScriptStringToNativeString(isolate, text, kCopyString);
}

RefString WithPrefix(const RefString& text) {
  RefString joined;
  MakeConcatenatedString(CStringPart{kUncaughtPrefix} + text, &joined);
  return joined;
}

// The shared part of both listeners once the context state is known usable.
void ReportMessage(v8::Isolate* isolate, v8::Local<v8::Message> message,
                   v8::Local<v8::Value> exception, ScriptContextState* state,
                   bool replace_console) {
  // Needed although ReportConsoleMessage tests it too: the error branch below reads the hooks
  // directly.
  if (g_hooks == nullptr) return;
  ExecutionContext* owner = ResolveScriptContextOwner(state->GetContext());
  if (owner == nullptr) return;
  std::unique_ptr<ScriptSourceLocation> location =
      ScriptSourceLocation::FromMessage(isolate, message, owner);

  if (message->ErrorLevel() != v8::Isolate::kMessageError) {
    ReportConsoleMessage(owner, kConsoleSourceScript,
                         ConsoleLevelOfMessageLevel(message->ErrorLevel()),
                         TextOf(isolate, message), std::move(location));
    return;
  }
  if (g_hooks->report_error_event == nullptr) return;
  UncaughtErrorReport report;
  report.status = StatusOf(message);
  report.message = TextOf(isolate, message);
  report.location = std::move(location);
  report.world = &state->world();
  report.exception = exception;
  if (replace_console) {
    RefString dom_text = ExtractMessageForConsole(isolate, exception);
    // Empty text means no DOM exception, or one without a message; console_message then stays null
    // and the engine's text stands.
    if (dom_text.Length() != 0) report.console_message = WithPrefix(dom_text);
  }
  // The report lives in this stack frame and its exception is a local handle, so a hook that
  // queues the event must take what it needs before it returns.
  g_hooks->report_error_event(owner, state, &report);
}

// Whether `state` still has its context and per-context data.
bool IsUsableState(ScriptContextState* state) {
  return state != nullptr && !state->GetContext().IsEmpty() && state->per_context_data() != nullptr;
}

}  // namespace

void SetScriptMessageHooks(const ScriptMessageHooks* hooks) { g_hooks = hooks; }

void ReportConsoleMessage(ExecutionContext* owner, int32_t source, int32_t level,
                          const RefString& text, std::unique_ptr<ScriptSourceLocation> location) {
  if (owner == nullptr || g_hooks == nullptr || g_hooks->add_console_message == nullptr) return;
  g_hooks->add_console_message(owner, source, level, text, std::move(location));
}

int32_t ConsoleLevelOfMessageLevel(int32_t level) {
  switch (level) {
    case v8::Isolate::kMessageLog:
    case v8::Isolate::kMessageInfo:
    // ReportMessage sends errors to the event hook instead of asking for their level, so this case
    // matters only to other callers.
    case v8::Isolate::kMessageError:
      return kConsoleInfo;
    case v8::Isolate::kMessageDebug:
      return kConsoleVerbose;
    case v8::Isolate::kMessageWarning:
      return kConsoleWarning;
    default:
      return kConsoleError;
  }
}

void HandleMainThreadMessage(v8::Local<v8::Message> message, v8::Local<v8::Value> exception) {
  v8::Isolate* isolate = message->GetIsolate();
  // Serves only as a test: the report goes to the state of the current context, which can be a
  // different one.
  v8::Local<v8::Context> context = isolate->GetEnteredOrMicrotaskContext();
  if (context.IsEmpty()) return;
  v8::HandleScope scope(isolate);
  ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
  if (!IsUsableState(state)) return;
  ReportMessage(isolate, message, exception, state, /*replace_console=*/true);
}

void HandleWorkerMessage(v8::Local<v8::Message> message, v8::Local<v8::Value> exception) {
  v8::Isolate* isolate = message->GetIsolate();
  EngineInstanceData* data = EngineInstanceData::From(isolate);
  if (data->reporting_exception()) return;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (context.IsEmpty()) return;
  ScriptContextState* state = ScriptContextState::FromContext(context);
  if (!IsUsableState(state)) return;
  // Set after the last early return, so the line that clears the flag below is not skipped.
  data->set_reporting_exception(true);
  // Only an error raised while execution is terminating is dropped; a warning at that moment is
  // still passed on.
  if (message->ErrorLevel() != v8::Isolate::kMessageError || !isolate->IsExecutionTerminating()) {
    ReportMessage(isolate, message, exception, state, /*replace_console=*/false);
  }
  data->set_reporting_exception(false);
}

RefString ExtractMessageForConsole(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  // These tests must pass before the static cast to DomException below, which checks nothing
  // itself.
  if (value.IsEmpty() || !IsWrapperObject(isolate, value) ||
      !EngineInstanceData::From(isolate)->HasInstance(&DomException::kWrapperTypeRecord, value)) {
    return RefString();
  }
  auto* exception = static_cast<DomException*>(NativeOfWrapper(value.As<v8::Object>()));
  if (exception == nullptr) return RefString();
  if (exception->unsanitized_message().Length() == 0 && exception->message().Length() == 0) {
    return RefString();
  }
  return exception->ToConsoleTextUnsanitized();
}

}  // namespace engine
