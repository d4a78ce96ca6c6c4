#include "engine/frame/page_script_error_hooks.h"

#include <utility>

#include "engine/bindings/callbacks/rejected_promise_tracker.h"
#include "engine/bindings/callbacks/script_error_reporting.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/frame/internal/window_script_message.h"
#include "engine/heap/string_concatenation.h"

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

// A rejection still unhandled when the tracker looks at it goes on the console as "Uncaught (in
// promise) " and the reason, with the place the reason was made.
// FIXME: no rejection event is dispatched yet, so no listener can cancel the report.
int32_t ReportRejection(ExecutionContext* owner, ScriptContextState*, const char* type,
                        v8::Local<v8::Promise>, v8::Local<v8::Value> reason, bool cancelable) {
  // Only the first report of a rejection is told; a handler added later withdraws nothing.
  if (!cancelable) return kRejectionEventNoTarget;
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  v8::HandleScope scope(isolate);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> detail;
  RefString reason_text;
  if (!reason.IsEmpty() && reason->ToDetailString(context).ToLocal(&detail)) {
    reason_text = ScriptStringToNativeString(isolate, detail, kCopyString);
  }
  RefString text;
  MakeConcatenatedString(CStringPart{"Uncaught (in promise) "} + reason_text, &text);
  std::unique_ptr<ScriptSourceLocation> location;
  v8::Local<v8::Message> place =
      reason.IsEmpty() ? v8::Local<v8::Message>() : v8::Exception::CreateMessage(isolate, reason);
  if (!place.IsEmpty()) {
    RefString url;
    v8::Local<v8::Value> name = place->GetScriptResourceName();
    if (!name.IsEmpty() && name->IsString()) {
      url = ScriptStringToNativeString(isolate, name.As<v8::String>(), kCopyString);
    }
    location =
        ScriptSourceLocation::Create(url, place->GetLineNumber(context).FromMaybe(0),
                                     place->GetStartColumn(context).FromMaybe(-1) + 1, nullptr, 0);
  }
  (void)AddWindowScriptMessage(owner, kConsoleError, text, location.get());
  return kRejectionEventNotCancelled;
}

bool HidesRejectionDetails(ExecutionContext* owner, const RefString& resource_name,
                           int32_t access_status) {
  return owner->MustHideScriptErrorDetails(resource_name, access_status);
}

const ScriptMessageHooks kHooks = {&ReportErrorEvent, &AddScriptConsoleMessage};
const RejectionEventHooks kRejectionHooks = {&ReportRejection, &HidesRejectionDetails, nullptr};

}  // namespace

void InstallPageScriptErrorHooks() {
  SetScriptMessageHooks(&kHooks);
  SetRejectionEventHooks(&kRejectionHooks);
}

void UninstallPageScriptErrorHooks() {
  SetRejectionEventHooks(nullptr);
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
