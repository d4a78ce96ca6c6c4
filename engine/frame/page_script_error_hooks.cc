#include "engine/frame/page_script_error_hooks.h"

#include <utility>

#include "engine/bindings/script_error_reporting.h"
#include "engine/frame/internal/window_script_message.h"

namespace engine {
namespace {

// The exception last put on a console, until another listener of it asks.
v8::Global<v8::Value>& LastReported() {
  static v8::Global<v8::Value>* const value = new v8::Global<v8::Value>();
  return *value;
}

void ReportErrorEvent(ExecutionContext* owner, ScriptContextState*, UncaughtErrorReport* report) {
  // A DOM exception's console text names the exception; any other keeps the engine's text, which
  // already says it was uncaught.
  const RefString& text =
      report->console_message.Length() != 0 ? report->console_message : report->message;
  if (!AddWindowScriptMessage(owner, kConsoleError, text, report->location.get())) return;
  if (!report->exception.IsEmpty()) {
    LastReported().Reset(v8::Isolate::GetCurrent(), report->exception);
  }
}

void AddScriptConsoleMessage(ExecutionContext* owner, int32_t, int32_t level, const RefString& text,
                             std::unique_ptr<ScriptSourceLocation> location) {
  (void)AddWindowScriptMessage(owner, level, text, location.get());
}

const ScriptMessageHooks kHooks = {&ReportErrorEvent, &AddScriptConsoleMessage};

}  // namespace

void InstallPageScriptErrorHooks() { SetScriptMessageHooks(&kHooks); }

void UninstallPageScriptErrorHooks() {
  SetScriptMessageHooks(nullptr);
  LastReported().Reset();
}

bool TakeReportedPageScriptError(v8::Isolate* isolate, v8::Local<v8::Value> exception) {
  if (LastReported().IsEmpty()) return false;
  v8::Local<v8::Value> last = LastReported().Get(isolate);
  LastReported().Reset();
  return !exception.IsEmpty() && last->StrictEquals(exception);
}

}  // namespace engine
