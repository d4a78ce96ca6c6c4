/*
 * Connects the script engine instance of a dedicated worker thread to V8's inspector. The worker
 * thread holds a WorkerThreadDebuggerOwner, which passes session calls, uncaught errors and
 * context changes on to the host. The host hands errors and contexts to its WorkerScriptDebugger
 * together with a Target that stands for the thread, and the Inspector given to that debugger
 * turns them into V8 inspector calls. Session messages skip that path: they go straight to the
 * open session, whose answers leave through SessionChannel.
 */
#include "engine/inspector/worker_thread_script_debugger_host.h"

#include <v8-inspector.h>

#include <utility>

#include "engine/bindings/core/script_context_state.h"
#include "engine/dom/events/error_event_creation.h"
#include "engine/dom/events/event_stand_ins.h"
#include "engine/dom/workers/dedicated_worker_thread.h"
#include "engine/dom/workers/worker_global_scope.h"
#include "engine/dom/workers/worker_script_controller.h"
#include "engine/inspector/engine_script_session.h"

namespace engine {
namespace {

// The result borrows the characters, so the text behind the view must outlive it. Null characters
// or a length of 0 give an empty view. The length counts characters, not bytes: three 16-bit
// characters have length 3, though they take six bytes.
v8_inspector::StringView EngineViewOf(const InspectorStringView& view) {
  if (view.characters == nullptr || view.length == 0) return v8_inspector::StringView();
  if (view.is_8bit) {
    return v8_inspector::StringView(static_cast<const uint8_t*>(view.characters), view.length);
  }
  return v8_inspector::StringView(static_cast<const uint16_t*>(view.characters), view.length);
}

// What the worker thread keeps of its debugger: the host, installed as the instance's debugger
// link while it lives.
class WorkerThreadDebuggerOwner final : public WorkerThreadDebugger {
 public:
  WorkerThreadDebuggerOwner(v8::Isolate* isolate, DedicatedWorkerThread* thread,
                            WorkerGlobalScope* scope)
      : isolate_(isolate),
        host_(std::make_unique<WorkerThreadScriptDebuggerHost>(isolate, thread, scope)) {
    // The link gets a plain pointer while host_ keeps ownership, which is why the destructor has
    // to take it back.
    EngineDebuggerLink::Install(isolate, host_.get());
    // A context made before the first session is announced now.
    WorkerScriptController* controller = scope->script_controller();
    ScriptContextState* state = controller != nullptr ? controller->script_context() : nullptr;
    // A scope with no controller, no context or an unusable one is passed over here; a context
    // made later is announced through ContextCreated.
    if (state != nullptr && state->IsUsable()) host_->WorkerContextCreated(state);
  }
  ~WorkerThreadDebuggerOwner() override {
    // Clears the link just when it still points at this host, so a different one installed in the
    // meantime stays in place.
    if (EngineDebuggerLink::From(isolate_) == host_.get()) {
      EngineDebuggerLink::Install(isolate_, nullptr);
    }
    // Destroyed after the link is cleared, so the link does not point at a dead host.
    host_.reset();
  }

  void OpenSession() override { host_->OpenSession(); }
  void CloseSession() override { host_->CloseSession(); }
  void DispatchSessionMessage(const RefString& message) override {
    host_->DispatchSessionMessage(message);
  }
  void ReportUncaughtError(ErrorEvent* event) override { host_->WorkerErrorReported(event); }
  void ContextCreated(ScriptContextState* context) override {
    host_->WorkerContextCreated(context);
  }
  void ContextWillBeDestroyed(ScriptContextState* context) override {
    host_->WorkerContextWillBeDestroyed(context);
  }

 private:
  // Not owned. The destructor still uses it, so the isolate must outlive this object.
  v8::Isolate* isolate_;
  std::unique_ptr<WorkerThreadScriptDebuggerHost> host_;
};

std::unique_ptr<WorkerThreadDebugger> MakeWorkerThreadDebugger(v8::Isolate* isolate,
                                                               DedicatedWorkerThread* thread,
                                                               WorkerGlobalScope* scope) {
  // The owner's constructor reads the scope without checking it, so missing arguments are turned
  // away here and the caller gets null.
  if (isolate == nullptr || thread == nullptr || scope == nullptr) return nullptr;
  return std::make_unique<WorkerThreadDebuggerOwner>(isolate, thread, scope);
}

}  // namespace

// The worker thread as the worker debugger sees it.
class WorkerThreadScriptDebuggerHost::Target final : public WorkerDebuggerTarget {
 public:
  Target(DedicatedWorkerThread* thread, WorkerGlobalScope* scope)
      : thread_(thread), scope_(scope) {}

  int32_t context_group_id() const override { return kContextGroupId; }
  void ReportConsoleMessage(WorkerConsoleSource, WorkerConsoleLevel, const RefString&,
                            std::unique_ptr<ScriptSourceLocation>) override {}
  RefString GlobalScopeUrl() const override { return scope_->url_text(); }
  // Null until the scope has both a controller and a context, so callers must check, as
  // WorkerErrorReported does.
  ScriptContextState* MainWorldScriptState() const override {
    WorkerScriptController* controller = scope_->script_controller();
    return controller != nullptr ? controller->script_context() : nullptr;
  }
  void RunPausedDebuggerLoop() override { thread_->RunDebuggerPauseLoop(); }
  void set_paused_in_debugger(bool paused) override {
    // Setting the flag needs no action because RunPausedDebuggerLoop starts the loop; clearing it
    // is what asks the loop to end.
    if (!paused) thread_->QuitDebuggerPauseLoop();
  }
  void ClearConsoleMessages() override {}

 private:
  DedicatedWorkerThread* thread_;
  WorkerGlobalScope* scope_;
};

// The script engine's own debugger, as the worker debugger reaches it.
class WorkerThreadScriptDebuggerHost::Inspector final : public WorkerScriptInspector {
 public:
  // Runs while the host is still being constructed, so it may store the pointer but must not call
  // through it.
  explicit Inspector(WorkerThreadScriptDebuggerHost* host) : host_(host) {}

  void ContextCreated(const ContextInfo& info) override {
    if (info.context == nullptr) return;
    // GetContext returns a local handle, so a handle scope must be open first.
    v8::HandleScope handles(info.context->isolate());
    v8::Local<v8::Context> context = info.context->GetContext();
    if (context.IsEmpty()) return;
    v8_inspector::V8ContextInfo engine_info(context, info.context_group_id,
                                            EngineViewOf(info.name));
    // Name and origin are both views into info's text, which must stay alive until contextCreated
    // returns.
    engine_info.origin = EngineViewOf(info.origin);
    host_->debugger()->contextCreated(engine_info);
  }
  void ContextDestroyed(ScriptContextState* state) override {
    if (state == nullptr) return;
    v8::HandleScope handles(state->isolate());
    v8::Local<v8::Context> context = state->GetContext();
    if (!context.IsEmpty()) host_->debugger()->contextDestroyed(context);
  }
  // The stack trace is captured at the time of this call, so it shows what is running then, not
  // necessarily where the error arose. The id V8 returns for the exception is dropped, so nothing
  // here can revoke the report later.
  void ExceptionThrown(ExceptionInfo info) override {
    if (info.context == nullptr) return;
    v8::HandleScope handles(info.context->isolate());
    v8::Local<v8::Context> context = info.context->GetContext();
    if (context.IsEmpty()) return;
    (void)host_->debugger()->exceptionThrown(
        context, EngineViewOf(info.default_message), info.exception, EngineViewOf(info.message),
        EngineViewOf(info.url), static_cast<unsigned>(info.line),
        static_cast<unsigned>(info.column), host_->debugger()->captureStackTrace(true),
        info.script_id);
  }

 private:
  WorkerThreadScriptDebuggerHost* host_;
};

// Where the worker's session speaks: back to the page's thread, for the connected client.
class WorkerThreadScriptDebuggerHost::SessionChannel final : public ScriptDebuggerChannel {
 public:
  explicit SessionChannel(DedicatedWorkerThread* thread) : thread_(thread) {}
  // The call id is not used: replies and notifications take the same route, with their text passed
  // on unchanged.
  void SendScriptReply(int32_t, RefString text) override {
    thread_->SendDebuggerMessageToParent(text);
  }
  void SendScriptNotification(RefString text) override {
    thread_->SendDebuggerMessageToParent(text);
  }
  // Nothing is held back, as both send methods pass their text on at once.
  void FlushNotifications() override {}

 private:
  DedicatedWorkerThread* thread_;
};

// Members are built in the order the header declares them, not the order of this list. The
// inspector must come before the worker debugger, which receives its pointer; destruction in
// reverse order then keeps the inspector and the channel alive longer than their users.
WorkerThreadScriptDebuggerHost::WorkerThreadScriptDebuggerHost(v8::Isolate* isolate,
                                                               DedicatedWorkerThread* thread,
                                                               WorkerGlobalScope* scope)
    : ScriptDebuggerHost(isolate),
      thread_(thread),
      scope_(scope),
      target_(std::make_unique<Target>(thread, scope)),
      inspector_(std::make_unique<Inspector>(this)),
      channel_(std::make_unique<SessionChannel>(thread)),
      worker_debugger_(std::make_unique<WorkerScriptDebugger>(inspector_.get())) {}

WorkerThreadScriptDebuggerHost::~WorkerThreadScriptDebuggerHost() {
  // The session goes before the debugger it is a session of (the base's).
  session_.reset();
}

void WorkerThreadScriptDebuggerHost::InstallForWorkerThreads() {
  SetWorkerThreadDebuggerMaker(&MakeWorkerThreadDebugger);
}

void WorkerThreadScriptDebuggerHost::OpenSession() {
  // Assignment alone would connect the new session before destroying the old one, leaving both on
  // the same channel for a moment. Closing first prevents that.
  session_.reset();
  session_ = Connect(kContextGroupId, channel_.get(), RefString());
}

void WorkerThreadScriptDebuggerHost::CloseSession() {
  // A session closed while the worker waits at its start or is paused lets it go on.
  session_.reset();
  // Called even if no session was open, so the thread must accept it with no loop running.
  thread_->QuitDebuggerPauseLoop();
}

void WorkerThreadScriptDebuggerHost::DispatchSessionMessage(const RefString& message) {
  // Without a session, for example after CloseSession, the message is dropped and no reply is
  // sent.
  if (session_ != nullptr) session_->DispatchMessage(message);
}

void WorkerThreadScriptDebuggerHost::WorkerErrorReported(ErrorEvent* event) {
  ScriptContextState* state = target_->MainWorldScriptState();
  // An error is dropped without a report when there is no event or no usable context to attach it
  // to.
  if (event == nullptr || state == nullptr || !state->IsUsable()) return;
  v8::Isolate* isolate = state->isolate();
  // Stays open to the end of the method, so the handles made below are still valid when the report
  // is handed over.
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> context = state->GetContext();
  if (context.IsEmpty()) return;
  // ExceptionOfEventWrapper is given the isolate but no context; the one entered here is current
  // while it runs.
  v8::Context::Scope entered(context);
  const ErrorEvent::SourcePosition& position = event->position();
  WorkerErrorReport report;
  report.unsanitized_message = event->message();
  report.location = ScriptSourceLocation::Create(position.file_name,
                                                 static_cast<int32_t>(position.line),
                                                 static_cast<int32_t>(position.column), nullptr, 0);
  report.exception = ExceptionOfEventWrapper(isolate, event);
  worker_debugger_->ExceptionThrown(target_.get(), std::move(report));
}

// Reached in two ways: from the owner's constructor for a context that already exists, and from
// ContextCreated for one made later.
void WorkerThreadScriptDebuggerHost::WorkerContextCreated(ScriptContextState* context) {
  if (context != nullptr) worker_debugger_->ContextCreated(target_.get(), context);
}

// Must be called while the context can still be reached: Inspector::ContextDestroyed skips an
// empty handle, and V8 would then not hear that the context is gone.
void WorkerThreadScriptDebuggerHost::WorkerContextWillBeDestroyed(ScriptContextState* context) {
  if (context != nullptr) worker_debugger_->ContextWillBeDestroyed(target_.get(), context);
}

int32_t WorkerThreadScriptDebuggerHost::ContextGroupIdOf(ExecutionContext* context) {
  // The null test comes before the scope lookup. This worker's own scope gives 1; a null context
  // or another scope gives 0.
  return context != nullptr && WorkerGlobalScope::From(context) == scope_ ? kContextGroupId : 0;
}

// Pausing and quitting go through the worker debugger here, whereas CloseSession asks the thread
// directly.
void WorkerThreadScriptDebuggerHost::RunPauseLoop(int32_t group) {
  worker_debugger_->RunMessageLoopOnPause(group);
}

void WorkerThreadScriptDebuggerHost::QuitPauseLoop() { worker_debugger_->QuitMessageLoopOnPause(); }

void WorkerThreadScriptDebuggerHost::ResumeStartupWait(int32_t group) {
  worker_debugger_->ResumeWaitingWorker(group);
}

// Opens no handle scope, so the caller must hold one for the returned handle. The result is empty
// when the group has no context, and must be checked before use.
v8::Local<v8::Context> WorkerThreadScriptDebuggerHost::GroupDefaultContext(int32_t group) {
  ScriptContextState* state = worker_debugger_->EnsureDefaultContextInGroup(group);
  return state != nullptr ? state->GetContext() : v8::Local<v8::Context>();
}

void WorkerThreadScriptDebuggerHost::ForwardConsoleCall(int32_t group, int32_t level,
                                                        const RefString& message,
                                                        const RefString& url, uint32_t line,
                                                        uint32_t column) {
  // Both views borrow the caller's strings, so they are good for the length of this call.
  worker_debugger_->ConsoleApiMessage(group, level, ToInspectorStringView(message),
                                      ToInspectorStringView(url), static_cast<int32_t>(line),
                                      static_cast<int32_t>(column), nullptr);
}

void WorkerThreadScriptDebuggerHost::ClearConsoleMessages(int32_t group) {
  worker_debugger_->ConsoleClear(group);
}

}  // namespace engine
