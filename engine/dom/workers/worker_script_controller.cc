/*
 * Runs a worker's classic scripts by way of Evaluate, which pushes a state on the controller's
 * chain, has EvaluateInternal compile and run the text, then pops the state and turns what it
 * recorded into an error event or a plain result. EvaluateInternal makes the context through
 * InitializeContext when there is none yet. Promise rejections take a separate path: the
 * instance's checkpoint callback hands them to the tracker until Dispose takes the hooks back. A
 * termination noticed during a run sets a flag that is not cleared here, and Evaluate refuses from
 * then on.
 */
#include "engine/dom/workers/worker_script_controller.h"

#include <utility>

#include "base/check/check.h"
#include "base/trace/trace_argument.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/traced_value.h"
#include "engine/bindings/callbacks/script_error_reporting.h"
#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/events/error_event_creation.h"
#include "engine/dom/workers/worker_global_scope.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/loader/script_resource.h"

namespace engine {
namespace {

WorkerScriptExtensionsHook g_extensions_hook = nullptr;

// A complete trace event around one evaluation: the file name, the start position and the script
// stack it was started from.
class WorkerEvaluateTraceEvent {
 public:
  WorkerEvaluateTraceEvent(const RefString& file_name, int32_t line, int32_t column,
                           const ExecutionContext* scope)
      : category_(base::GetCategoryEnabled(kWorkerScriptTraceCategory)) {
    // With the category off nothing is gathered, so an untraced evaluation pays neither for the
    // string conversion nor for the stack capture.
    if (!category_->IsEnabled()) return;
    auto data = std::make_unique<base::TracedValue>();
    std::string url = RefStringToUtf8(file_name);
    data->SetString("url", base::StringSpan(url));
    data->SetInt("lineNumber", line);
    data->SetInt("columnNumber", column);
    CaptureSourceLocation(scope)->WriteToTraceArgumentPayload(data.get(), "stackTrace");
    const char* names[] = {"data"};
    uint8_t types[] = {base::kTraceArgObject};
    base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromUint(0)};
    // The payload travels in this array, which owns it; the entry in the values array only fills
    // the slot that goes with the object type.
    std::unique_ptr<base::TraceArgumentObject> objects[] = {std::move(data)};
    // The event is recorded now, without a duration, and the handle is kept so that the destructor
    // can fill the duration in.
    handle_ =
        base::GetTraceRecorder()->AddTraceEventNow('X', category_, kWorkerScriptEvaluateEvent,
                                                   nullptr, 0, 1, names, types, values, objects, 0);
    active_ = true;
  }
  WorkerEvaluateTraceEvent(const WorkerEvaluateTraceEvent&) = delete;
  WorkerEvaluateTraceEvent& operator=(const WorkerEvaluateTraceEvent&) = delete;
  ~WorkerEvaluateTraceEvent() {
    // Both tests are needed: tracing may have been switched on after construction, when there is
    // no handle to complete, or switched off since.
    if (active_ && category_->IsEnabled()) {
      base::GetTraceRecorder()->SetTraceEventDuration(category_, kWorkerScriptEvaluateEvent,
                                                      handle_);
    }
  }

 private:
  const base::TraceCategory* category_;
  base::RecordedEventHandle handle_;
  bool active_ = false;
};

}  // namespace

void SetWorkerScriptExtensionsHook(WorkerScriptExtensionsHook hook) { g_extensions_hook = hook; }

// After each microtask checkpoint of the worker's instance (the end of every task that ran
// script, and explicit ones): the rejections the task queued are examined in a task of their own.
void WorkerScriptController::ProcessRejectionsOfTheTask(v8::Isolate*, void* data) {
  // The pointer is the one registered with the callback in the constructor, so the callback must
  // be removed before the controller is destroyed.
  auto* controller = static_cast<WorkerScriptController*>(data);
  if (controller->pending_reports_.get() != nullptr) controller->pending_reports_->ProcessQueue();
}

WorkerScriptController::WorkerScriptController(WorkerGlobalScope* global_scope,
                                               v8::Isolate* isolate)
    : global_scope_(global_scope),
      isolate_(isolate),
      world_(ScriptWorld::Create(isolate, kScriptWorldKindOwnerDisposed)),
      pending_reports_(RejectedPromiseTracker::Create()) {
  // The instance of a worker thread is the scope's alone: its scripts' rejections go to the
  // scope's tracker (OnWorkerPromiseReject finds it through the rejecting context's owner). A
  // scope on the main thread shares that thread's instance, whose hooks stay the main ones.
  if (runtime_base::IsMainThread()) return;
  isolate_->SetPromiseRejectCallback(&OnWorkerPromiseReject);
  isolate_->AddMicrotasksCompletedCallback(&ProcessRejectionsOfTheTask, this);
  rejection_hooks_installed_ = true;
}

// Covers a controller destroyed without Dispose; after Dispose the flag is already false and this
// does nothing.
WorkerScriptController::~WorkerScriptController() { RemoveRejectionHooks(); }

void WorkerScriptController::RemoveRejectionHooks() {
  // The flag is false for a scope on the main thread, so the reset below cannot clear that
  // thread's own rejection callback.
  if (!rejection_hooks_installed_) return;
  rejection_hooks_installed_ = false;
  isolate_->RemoveMicrotasksCompletedCallback(&ProcessRejectionsOfTheTask, this);
  isolate_->SetPromiseRejectCallback(nullptr);
}

bool WorkerScriptController::InitializeContext() {
  // A state whose context handle has become empty counts as having no context, and a new one is
  // made below.
  if (script_context_.get() != nullptr && !script_context_->GetContext().IsEmpty()) return true;
  v8::HandleScope handles(isolate_);

  const WrapperTypeRecord* record = global_scope_->GetWrapperTypeRecord();
  // The global is instantiated from the scope's own interface template, so the template must come
  // from this world and exist before the context does.
  v8::Local<v8::FunctionTemplate> interface_template = record->template_getter(isolate_, *world_);
  if (interface_template.IsEmpty()) return false;
  v8::Local<v8::ObjectTemplate> global_template = interface_template->InstanceTemplate();
  if (global_template.IsEmpty()) return false;

  std::vector<const char*> extension_names;
  if (global_scope_->kind() == kServiceWorkerScope && g_extensions_hook != nullptr) {
    extension_names = g_extensions_hook(global_scope_->url_text());
  }
  v8::ExtensionConfiguration extensions(static_cast<int>(extension_names.size()),
                                        extension_names.data());

  // Making the context runs the engine's own set-up, which counts no feature use.
  EngineInstanceData* data = EngineInstanceData::From(isolate_);
  // The earlier value is put back rather than false, so a caller that had already suppressed
  // counting still has it suppressed afterwards.
  bool suppressed = data->use_counting_suppressed();
  data->set_use_counting_suppressed(true);
  v8::Local<v8::Context> context = v8::Context::New(isolate_, &extensions, global_template);
  data->set_use_counting_suppressed(suppressed);
  if (context.IsEmpty()) return false;

  script_context_ = ScriptContextState::Create(context, world_.get());
  // The owner is how a rejecting context leads back to its scope's tracker, so it is set before
  // anything further happens in the context.
  script_context_->set_owner(global_scope_);

  v8::Context::Scope in_context(context);
  // The scope is the global's native object: the global proxy is its wrapper in this world, and
  // the global object behind the proxy names it too.
  v8::Local<v8::Object> global_proxy = context->Global();
  v8::Local<v8::Object> bound =
      AssociateWrapperWithNative(isolate_, global_scope_, record, global_proxy);
  // A scope that already had a wrapper in this world would keep that one, and scripts would then
  // see a global different from the scope's wrapper.
  KILN_CHECK(bound == global_proxy, "the worker scope already has another wrapper in this world");
  // The context hands out the proxy, and the real global object is the proxy's prototype. Both
  // carry the native pointer, so a lookup that starts from either finds the scope.
  v8::Local<v8::Value> global_object = global_proxy->GetPrototype();
  KILN_CHECK(global_object->IsObject(), "a worker context without a global object");
  SetWrapperNativeInfo(isolate_, global_object.As<v8::Object>(), record, global_scope_);

  v8::Local<v8::Function> interface_object;
  v8::Local<v8::Object> prototype;
  // The interface object is created here only if the per-context data does not hold one yet.
  if (!script_context_->per_context_data()->FindInterfaceAndPrototype(
          context, record, *world_, &interface_object, &prototype) ||
      interface_object.IsEmpty()) {
    (void)CreateInterfaceObject(isolate_, record);
  }

  // Comes last, so the debugger hears of the context only once its global is bound to the scope
  // and its interface object has been looked up or created.
  global_scope_->NotifyWorkerContextCreated(script_context_.get());
  return true;
}

ContextualScriptValue WorkerScriptController::EvaluateInternal(
    const RefString& source, const RefString& file_name, int32_t line, int32_t column,
    runtime_base::CachedMetadataHandler* handler, ScriptCacheOption cache_option) {
  // Starts before the context is made, so the first evaluation's traced time includes that set-up.
  WorkerEvaluateTraceEvent trace(file_name, line, column, global_scope_);
  // Leaves the execution state untouched: had_exception stays false, and Evaluate therefore
  // returns true.
  if (!InitializeContext()) return {};

  v8::HandleScope handles(isolate_);
  v8::Local<v8::Context> context = script_context_->GetContext();
  v8::Context::Scope in_context(context);
  // The message is used once and then cleared, but the setting stays on the context for later
  // evaluations. An empty message changes nothing.
  if (code_generation_message_.Length() != 0) {
    context->AllowCodeGenerationFromStrings(false);
    context->SetErrorMessageForCodeGenerationFromStrings(
        RefStringToEngineString(isolate_, RefStringSpan::FromRefString(code_generation_message_)));
    code_generation_message_ = RefString();
  }

  // Encloses compilation as well as the run, so a syntax error is recorded in the same way as a
  // thrown exception.
  v8::TryCatch block(isolate_);
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  if (CompileScriptText(context, source, RefStringToUtf8(file_name), std::string(), line, column,
                        handler, cache_option)
          .ToLocal(&script)) {
    if (!RunCompiledScript(isolate_, script, global_scope_).ToLocal(&result)) result.Clear();
  }

  // The engine is terminating the worker: nothing more runs, and nothing is reported.
  if (!block.CanContinue()) {
    execution_forbidden_ = true;
    return {};
  }

  WorkerExecutionState* state = execution_state_;
  if (block.HasCaught()) {
    // Without a state, as in a direct call outside Evaluate, the exception is dropped and the
    // caller sees only an empty value.
    if (state != nullptr) {
      state->had_exception = true;
      v8::Local<v8::Message> message = block.Message();
      if (!message.IsEmpty()) {
        state->error_message = ScriptStringToNativeString(isolate_, message->Get(), kCopyString);
        state->location = ScriptSourceLocation::FromMessage(isolate_, message, global_scope_);
      }
      state->exception = ContextualScriptValue(script_context_.get(), block.Exception());
    }
    block.Reset();
  } else if (state != nullptr) {
    // A direct EvaluateInternal call made while this script ran records into the same state.
    // Clearing the flag lets the enclosing script's own outcome decide.
    state->had_exception = false;
  }

  if (result.IsEmpty() || result->IsUndefined()) return {};
  return ContextualScriptValue(script_context_.get(), result);
}

bool WorkerScriptController::Evaluate(const ScriptCompileInput& source, ErrorEvent** error_event,
                                      runtime_base::CachedMetadataHandler* handler,
                                      ScriptCacheOption cache_option) {
  if (IsExecutionForbidden()) return false;

  RefString file_name;
  // The explicit URL wins over the resource's; with neither, the name stays the null string.
  if (!source.url.empty()) {
    MakeRefString(&file_name, source.url.c_str());
  } else if (source.resource != nullptr) {
    MakeRefString(&file_name, source.resource->url().c_str());
  }

  WorkerExecutionState state(execution_state_);
  // The state is on this stack frame, so the chain must be put back to the outer state before any
  // return below. A nested Evaluate finds this state as its outer one.
  execution_state_ = &state;
  (void)EvaluateInternal(source.source, file_name, source.line, source.column, handler,
                         cache_option);
  execution_state_ = state.outer;

  // Termination during the run ends here without an event and leaves *error_event unwritten, so a
  // caller that tests it must set it to null first.
  if (IsExecutionForbidden()) return false;
  // An imported script's failure that the enclosing script caught ends here as success, and the
  // event kept for it is not reported.
  if (!state.had_exception) return true;

  v8::HandleScope handles(isolate_);
  v8::Local<v8::Context> context = script_context_->GetContext();
  v8::Context::Scope in_context(context);
  if (error_event != nullptr) {
    // The imported script's event is handed on as it is, in place of one built from this
    // evaluation's message and location.
    if (state.error_event_from_imported_script) {
      *error_event = state.error_event_from_imported_script.Get();
      return false;
    }
    // The script that threw decides, which may differ from the one evaluated; the evaluated file's
    // name stands in when no location was recorded.
    RefString url = state.location != nullptr ? state.location->url() : file_name;
    *error_event = global_scope_->MustHideScriptErrorDetails(url, kScriptNotSharedAcrossOrigins)
                       ? CreateSanitizedErrorEvent(world_.get())
                       : MakeErrorEvent(state, context);
    return false;
  }

  ErrorEvent* event = state.error_event_from_imported_script
                          ? state.error_event_from_imported_script.Get()
                          : MakeErrorEvent(state, context);
  global_scope_->ReportErrorEvent(event, kScriptNotSharedAcrossOrigins);
  return false;
}

ErrorEvent* WorkerScriptController::MakeErrorEvent(WorkerExecutionState& state,
                                                   v8::Local<v8::Context> context) {
  ErrorEvent* event =
      CreateErrorEvent(state.error_message,
                       state.location != nullptr ? state.location->Clone() : nullptr, world_.get());
  // The event carries only message and location, so the thrown value itself is attached to its
  // wrapper for scripts to read.
  AttachExceptionToEventWrapper(isolate_, event, context->Global(),
                                state.exception.ToLocal(isolate_));
  return event;
}

void WorkerScriptController::Dispose() {
  // The order matters: the hooks go first so that no later checkpoint reaches the tracker, and the
  // queue is reported while the world and the per-context data still exist.
  RemoveRejectionHooks();
  if (pending_reports_.get() != nullptr) {
    pending_reports_->ProcessQueueAtOnce();
    pending_reports_ = PlainRefPointer<RejectedPromiseTracker>();
  }
  world_->Dispose();
  // A controller that never made a context has nobody to notify and no per-context data to free.
  if (script_context_.get() != nullptr) {
    v8::HandleScope handles(isolate_);
    v8::Local<v8::Context> context = script_context_->GetContext();
    if (!context.IsEmpty()) {
      v8::Context::Scope in_context(context);
      // The debugger is told inside the entered context and before the per-context data goes, so
      // it can still look at the context.
      global_scope_->NotifyWorkerContextWillBeDestroyed(script_context_.get());
    }
    script_context_->DisposePerContextData();
  }
  // Note: a disposed controller has no per-context data left to run scripts with.
  execution_forbidden_ = true;
}

}  // namespace engine
