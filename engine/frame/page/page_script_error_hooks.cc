#include "engine/frame/page/page_script_error_hooks.h"

#include <utility>

#include "engine/bindings/callbacks/rejected_promise_tracker.h"
#include "engine/bindings/callbacks/script_error_reporting.h"
#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/events/error_event_creation.h"
#include "engine/dom/events/promise_rejection_event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/workers/worker_global_scope.h"
#include "engine/frame/internal/window_script_message.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/string_concatenation.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// The exception last put on a console, until another listener of it asks. Each thread keeps its
// own: a worker's exceptions belong to its own engine instance.
v8::Global<v8::Value>& LastReported() {
  static thread_local v8::Global<v8::Value>* const value = new v8::Global<v8::Value>();
  return *value;
}

// The window of a document's execution context, or null.
WindowObject* WindowOfOwner(ExecutionContext* owner) {
  if (owner == nullptr || !owner->IsDocument()) return nullptr;
  return WindowOfDocument(*static_cast<Document*>(owner));
}

// Whether `file` is the address of the document itself: its inline scripts and handler
// attributes are never another origin's, even where its origin can request nothing (a file's),
// so their errors keep their details.
bool IsDocumentsOwnScript(ExecutionContext* owner, const RefString& file) {
  return owner != nullptr && owner->IsDocument() && file.Length() != 0 &&
         RefStringToUtf8(file) == static_cast<Document*>(owner)->url();
}

// True while an error event is being dispatched at a window: an error thrown by one of its
// listeners goes to the console at once, never to another error event. Per thread, as workers
// dispatch their own.
thread_local bool g_in_error_dispatch = false;

// The error event of `report` in the entered `context`: the sanitised one for scripts whose
// details the owner must not see.
ErrorEvent* MakeReportedErrorEvent(ExecutionContext* owner, v8::Isolate* isolate,
                                   v8::Local<v8::Context> context, UncaughtErrorReport* report) {
  RefString file = report->location != nullptr ? report->location->url() : RefString();
  if (!IsDocumentsOwnScript(owner, file) &&
      owner->MustHideScriptErrorDetails(file, report->status)) {
    return CreateSanitizedErrorEvent(report->world);
  }
  ErrorEvent* event = CreateErrorEvent(
      report->message, report->location != nullptr ? report->location->Clone() : nullptr,
      report->world);
  AttachExceptionToEventWrapper(isolate, event, context->Global(), report->exception);
  return event;
}

// An uncaught error of a worker's script (a listener's, a callback's) goes to the worker's scope,
// which passes an unhandled one on to the page that made the worker. False for other owners.
bool ReportErrorAtWorkerScope(ExecutionContext* owner, ScriptContextState* state,
                              UncaughtErrorReport* report) {
  if (owner == nullptr || owner->IsDocument() || owner->ErrorEventTarget() == nullptr ||
      state == nullptr) {
    return false;
  }
  v8::Isolate* isolate = state->isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = state->GetContext();
  if (context.IsEmpty()) return false;
  v8::Context::Scope enter(context);
  owner->ReportErrorEvent(MakeReportedErrorEvent(owner, isolate, context, report), report->status);
  return true;
}

// Dispatches the error event of `report` at the owner's window; true when a listener canceled it
// (a handler answered true, or called preventDefault). Errors of scripts whose details the owner
// must not see make the sanitised event.
bool DispatchErrorEventAtWindow(ExecutionContext* owner, ScriptContextState* state,
                                UncaughtErrorReport* report, ErrorEvent** dispatched) {
  WindowObject* window = WindowOfOwner(owner);
  if (window == nullptr || state == nullptr || g_in_error_dispatch) return false;
  v8::Isolate* isolate = state->isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = state->GetContext();
  if (context.IsEmpty()) return false;
  v8::Context::Scope enter(context);
  ErrorEvent* event = MakeReportedErrorEvent(owner, isolate, context, report);
  g_in_error_dispatch = true;
  window->DispatchTrustedEvent(event);
  g_in_error_dispatch = false;
  *dispatched = event;
  return (event->flags() & kEventCanceled) != 0;
}

void ReportErrorEvent(ExecutionContext* owner, ScriptContextState* state,
                      UncaughtErrorReport* report) {
  if (ReportErrorAtWorkerScope(owner, state, report)) return;
  // The window hears it first; a listener that cancels the event keeps it off the console.
  ErrorEvent* event = nullptr;
  bool canceled = DispatchErrorEventAtWindow(owner, state, report, &event);
  if (!report->exception.IsEmpty()) {
    LastReported().Reset(v8::Isolate::GetCurrent(), report->exception);
  }
  if (canceled) return;
  // A DOM exception's console text names the exception; any other keeps the engine's text, which
  // already says it was uncaught.
  const RefString& text =
      report->console_message.Length() != 0 ? report->console_message : report->message;
  if (!AddWindowScriptMessage(owner, kConsoleError, text, report->location.get())) {
    LastReported().Reset();
  }
  // An attached script debugger hears of it too, with the thrown value the event holds.
  if (event == nullptr || state == nullptr) return;
  EngineDebuggerLink* debugger = EngineDebuggerLink::From(state->isolate());
  if (debugger == nullptr) return;
  v8::HandleScope scope(state->isolate());
  v8::Local<v8::Context> context = state->GetContext();
  if (context.IsEmpty()) return;
  v8::Context::Scope enter(context);
  debugger->ErrorEventReported(owner, event);
}

void AddScriptConsoleMessage(ExecutionContext* owner, int32_t, int32_t level, const RefString& text,
                             std::unique_ptr<ScriptSourceLocation> location) {
  (void)AddWindowScriptMessage(owner, level, text, location.get());
}

// A rejection still unhandled when the tracker looks at it is an "unhandledrejection" event at
// the window (a worker's scope for its own scripts); unless a listener canceled it, it goes on the
// console as "Uncaught (in promise) " and the reason, with the place the reason was made. A handler
// added after that is a "rejectionhandled" event there.
int32_t ReportRejection(ExecutionContext* owner, ScriptContextState* state, const char* type,
                        v8::Local<v8::Promise> promise, v8::Local<v8::Value> reason,
                        bool cancelable) {
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  int32_t answer = kRejectionEventNoTarget;
  // A document's events go to its window; another context's (a worker's) to its own target.
  EventTarget* target = WindowOfOwner(owner);
  if (target == nullptr && owner != nullptr && !owner->IsDocument()) {
    target = owner->ErrorEventTarget();
  }
  if (target != nullptr && !context.IsEmpty()) {
    if (PromiseRejectionEvent* event =
            CreatePromiseRejectionEvent(context, type, promise, reason, cancelable)) {
      target->DispatchTrustedEvent(event);
      answer = (event->flags() & kEventCanceled) != 0 ? kRejectionEventCancelled
                                                      : kRejectionEventNotCancelled;
    }
  }
  // Only the first report of a rejection is told; a handler added later withdraws nothing.
  if (!cancelable || answer == kRejectionEventCancelled) return answer;
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::String> detail;
  // A DOM exception's text is its name and message, which the engine's own text of the value
  // leaves out.
  RefString reason_text = ExtractMessageForConsole(isolate, reason);
  const bool dom_exception = reason_text.Length() != 0;
  if (!dom_exception && !reason.IsEmpty() && reason->ToDetailString(context).ToLocal(&detail)) {
    reason_text = ScriptStringToNativeString(isolate, detail, kCopyString);
  }
  RefString text;
  MakeConcatenatedString(CStringPart{"Uncaught (in promise) "} + reason_text, &text);
  std::unique_ptr<ScriptSourceLocation> location;
  // A DOM exception's place is its companion error's, made where it was thrown.
  v8::Local<v8::Value> source = reason;
  v8::Local<v8::Value> companion;
  if (dom_exception && !context.IsEmpty() &&
      reason.As<v8::Object>()
          ->GetPrivate(context, EngineInstanceData::From(isolate)->ErrorCompanionKey())
          .ToLocal(&companion) &&
      companion->IsObject()) {
    source = companion;
  }
  v8::Local<v8::Message> place =
      source.IsEmpty() ? v8::Local<v8::Message>() : v8::Exception::CreateMessage(isolate, source);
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
  return !IsDocumentsOwnScript(owner, resource_name) &&
         owner->MustHideScriptErrorDetails(resource_name, access_status);
}

// A document's address stands for the place of what its scripts report with no script on the
// stack (a reaction's rejection whose reason carries no place of its own).
RefString DocumentUrlOf(const ExecutionContext* owner) {
  RefString url;
  if (owner == nullptr || !owner->IsDocument()) return url;
  const std::string& text = static_cast<const Document*>(owner)->url();
  MakeRefStringFromUtf8(&url, text.data(), text.size());
  return url;
}

const ScriptMessageHooks kHooks = {&ReportErrorEvent, &AddScriptConsoleMessage};
const SourceLocationOwnerHooks kLocationHooks = {&DocumentUrlOf, nullptr};
// A worker's scope keeps its own tracker; documents share the main thread's.
RejectedPromiseTracker* OwnTrackerOf(ExecutionContext* owner) {
  WorkerGlobalScope* scope = WorkerGlobalScope::From(owner);
  return scope != nullptr ? scope->RejectedPromises() : nullptr;
}

const RejectionEventHooks kRejectionHooks = {&ReportRejection, &HidesRejectionDetails,
                                             &OwnTrackerOf};

}  // namespace

void InstallPageScriptErrorHooks() {
  SetScriptMessageHooks(&kHooks);
  SetRejectionEventHooks(&kRejectionHooks);
  SetSourceLocationOwnerHooks(&kLocationHooks);
}

void UninstallPageScriptErrorHooks() {
  SetSourceLocationOwnerHooks(nullptr);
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
