// WorkerGlobalScope: the global scope of a worker or worklet thread: the execution context its
// scripts run in and the event target its error events go to, owning the script controller that
// gives it a script context.
//
//   base::TaskLoop loop(base::TaskLoop::kTypeDefault);        // on the worker thread
//   engine::EngineInstanceStarter starter;
//   engine::GcRootHandle<engine::WorkerGlobalScope> scope(engine::WorkerGlobalScope::Create(
//       starter.isolate(), "https://a.example/worker.js", engine::kDedicatedWorkerScope,
//       &debug_notifier));
//   bool ran = scope->script_controller()->Evaluate(source, nullptr, nullptr,
//                                                    engine::kScriptCacheDefault);
//   scope->Dispose();                                          // before the instance goes
//
// A dedicated worker's scope is connected to the page that made it (ConnectToParent): messages
// flow both ways through its link, and the error events no listener handled are kept here for its
// thread to pass on to the parent. FIXME: location and navigator, timers and importScripts are not
// built for worker scopes yet.
//
// The scope lives on the collected heap of its worker thread and is used only there; the thread
// keeps it alive (a root handle) and disposes it before its engine instance goes. The debugger
// notifier is the thread's and outlives the scope.

#ifndef ENGINE_DOM_WORKERS_WORKER_GLOBAL_SCOPE_H_
#define ENGINE_DOM_WORKERS_WORKER_GLOBAL_SCOPE_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/url/security_origin.h"

#include <v8.h>

namespace engine {

class DedicatedWorkerThread;
class RejectedPromiseTracker;
class ScriptWorld;
class ScriptContextState;
class WorkerMessageLink;
class WorkerScriptController;

// Kinds of worker and worklet scopes.
enum WorkerGlobalScopeKind : int32_t {
  kDedicatedWorkerScope = 0,
  kSharedWorkerScope = 1,
  // The one kind whose contexts may get script extensions.
  kServiceWorkerScope = 2,
  kWorkletScope = 3,
};

// What the worker thread's debugger hears of the scope's script context.
class WorkerDebugNotifier {
 public:
  virtual ~WorkerDebugNotifier() = default;
  virtual void ContextCreated(ScriptContextState* context) = 0;
  virtual void ContextWillBeDestroyed(ScriptContextState* context) = 0;
};

class WorkerGlobalScope final : public EventTargetWithStore, public ExecutionContext {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // A new scope of the worker at `url` running in `isolate` (the calling thread's instance);
  // `notifier` may be null (no debugger).
  static WorkerGlobalScope* Create(v8::Isolate* isolate, const std::string& url,
                                   WorkerGlobalScopeKind kind, WorkerDebugNotifier* notifier);
  // The scope `context` is (a scope is its own error event target), or null for any other context.
  static WorkerGlobalScope* From(ExecutionContext* context);
  WorkerGlobalScope(v8::Isolate* isolate, const std::string& url, WorkerGlobalScopeKind kind,
                    WorkerDebugNotifier* notifier);
  ~WorkerGlobalScope() override;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "WorkerGlobalScope"; }
  ExecutionContext* GetExecutionContext() const override {
    return const_cast<WorkerGlobalScope*>(this);
  }
  void Trace(GcTracer* tracer) const override;

  // ExecutionContext.
  bool CanExecuteScripts(int32_t reason) const override { return !IsContextDestroyed(); }
  EventTarget* ErrorEventTarget() override { return this; }
  // A dedicated worker's scope whose close() was called runs no further message tasks.
  bool IsClosingWorkerScope() const override;
  void ExceptionThrown(ErrorEvent* event) override;
  // Whether `url` (resolved against the scope's URL) has the scope's origin.
  bool CanRequest(const RefString& url) const override;
  // The worker's own counter of the features (and deprecated features) its scripts used: each is
  // kept once, and its first use goes to the use reporter.
  void CountFeature(uint16_t feature_id) override;
  void CountDeprecation(uint16_t feature_id) override;
  bool IsFeatureCounted(uint16_t feature_id) const;
  bool IsDeprecationCounted(uint16_t feature_id) const;
  // Where first uses go: a dedicated worker's thread passes them to the page that made it
  // (ConnectToParent sets that). Without a reporter they are only kept.
  using UseReporter = std::function<void(uint16_t feature_id, bool deprecated)>;
  void set_use_reporter(UseReporter reporter) { use_reporter_ = std::move(reporter); }

  WorkerGlobalScopeKind kind() const { return kind_; }
  const std::string& url() const { return url_; }
  const RefString& url_text() const { return url_text_; }
  WorkerScriptController* script_controller() const { return controller_.get(); }
  // The tracker of the promises the scope's scripts reject without a handler (null once the scope
  // is disposed).
  RejectedPromiseTracker* RejectedPromises() const;

  void NotifyWorkerContextCreated(ScriptContextState* context);
  void NotifyWorkerContextWillBeDestroyed(ScriptContextState* context);

  // The error events no listener handled, oldest first.
  const BufferVector<ErrorEvent*>& unhandled_error_events() const { return unhandled_errors_; }
  // Forgets them (once they were passed on).
  void ClearUnhandledErrorEvents() { unhandled_errors_.Clear(); }

  // A dedicated worker's scope: the thread that runs it and its side of the message pipe to the
  // page that made it (both null for any other scope). The link is the scope's from then on.
  void ConnectToParent(DedicatedWorkerThread* thread, std::unique_ptr<WorkerMessageLink> link);
  DedicatedWorkerThread* dedicated_thread() const { return thread_; }
  WorkerMessageLink* parent_link() const { return parent_link_.get(); }

  // Disposes the script controller and destroys the context (for good; a second call does
  // nothing).
  void Dispose();

 protected:
  runtime_base::ParsedUrl CompleteUrlForContext(const RefString& text) override;

 private:
  std::string url_;
  RefString url_text_;
  base::RefPtr<runtime_base::SecurityOrigin> origin_;
  WorkerGlobalScopeKind kind_;
  WorkerDebugNotifier* notifier_;
  std::unique_ptr<WorkerScriptController> controller_;
  BufferVector<ErrorEvent*> unhandled_errors_;
  DedicatedWorkerThread* thread_ = nullptr;
  std::unique_ptr<WorkerMessageLink> parent_link_;
  // One bit per feature id, made at the first use.
  std::vector<bool> feature_uses_;
  std::vector<bool> deprecation_uses_;
  UseReporter use_reporter_;
};

// Installs the members only a dedicated worker's global has (postMessage, onmessage, close and the
// like) on the scope's interface template. Set at start-up by the layer that holds those bindings;
// without it a scope has only its EventTarget members.
using WorkerScopeMembersInstaller = void (*)(v8::Isolate* isolate, const ScriptWorld& world,
                                             v8::Local<v8::FunctionTemplate> t);
void SetWorkerScopeMembersInstaller(WorkerScopeMembersInstaller installer);

}  // namespace engine

#endif  // ENGINE_DOM_WORKERS_WORKER_GLOBAL_SCOPE_H_
