#include "engine/dom/workers/dedicated_worker_thread.h"

#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/callbacks/script_error_reporting.h"
#include "engine/bindings/compilation/script_compiler.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/serialization/transfer_list.h"
#include "engine/bindings/startup/engine_instance_starter.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/events/event_stand_ins.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/events/message_event.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/workers/message_port.h"
#include "engine/dom/workers/worker_global_scope.h"
#include "engine/dom/workers/worker_script_controller.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {

// --- WorkerMessageLink ---

WorkerMessageLink::WorkerMessageLink(std::unique_ptr<runtime_base::MessageChannelEndpoint> endpoint,
                                     EventTarget* target)
    : endpoint_(std::move(endpoint)),
      target_(target),
      holder_(std::make_shared<Holder>(Holder{this})) {
  KILN_CHECK(base::HasCurrentTaskRunner(), "a worker's message link needs a task loop");
  runner_ = base::GetCurrentTaskRunner();
}

WorkerMessageLink::~WorkerMessageLink() {
  // Removing the client first: no thread tells this link anything from here on.
  if (endpoint_ != nullptr) endpoint_->SetClient(nullptr);
  endpoint_.reset();
  holder_->link = nullptr;
}

void WorkerMessageLink::Post(PlainRefPointer<ClonedValueData> data,
                             runtime_base::MessageChannelEndpointVector ports,
                             BindingErrorState& errors) {
  if (endpoint_ == nullptr || !data) return;
  if (data->array_buffer_contents() != nullptr || !data->wasm_modules().empty()) {
    errors.ThrowDomException(kDataCloneErrorCode,
                             "Shared memory and compiled modules cannot be sent to or from a "
                             "worker.");
    return;
  }
  endpoint_->PostMessage(MessageWireText(*data), std::move(ports));
}

void WorkerMessageLink::Start() {
  if (endpoint_ == nullptr || started_) return;
  started_ = true;
  endpoint_->SetClient(this);
  // Messages that waited before the link started.
  OnMessageAvailable();
}

void WorkerMessageLink::Close() {
  if (endpoint_ != nullptr) endpoint_->SetClient(nullptr);
  endpoint_.reset();
  target_ = nullptr;
}

void WorkerMessageLink::OnMessageAvailable() {
  if (pending_.exchange(1, std::memory_order_acq_rel) == 1) return;
  if (runner_->IsCurrentSequence()) {
    PostDeliveryTask(holder_);
    return;
  }
  // From the other side's thread: the target's context may only be used on its own thread, so
  // the delivery task is posted from there.
  (void)runner_->PostTask(KILN_FROM_HERE, base::BindOnce(
                                              [](std::shared_ptr<Holder> holder) {
                                                if (holder->link != nullptr) {
                                                  PostDeliveryTask(holder);
                                                }
                                              },
                                              holder_));
}

void WorkerMessageLink::PostDeliveryTask(const std::shared_ptr<Holder>& holder) {
  WorkerMessageLink* link = holder->link;
  ExecutionContext* context =
      link->target_ != nullptr ? link->target_->GetExecutionContext() : nullptr;
  auto deliver = [holder](ExecutionContext*) {
    if (holder->link != nullptr) holder->link->Deliver();
  };
  // In the context's own task queue (a document's runs its tasks through its frame).
  if (context != nullptr) {
    context->PostTask(kWorkerMessageTaskType, KILN_FROM_HERE, std::move(deliver), RefString());
    return;
  }
  link->pending_.store(0, std::memory_order_release);
}

void WorkerMessageLink::Deliver() {
  // From here on an arriving message posts a task of its own, so none is lost.
  pending_.store(0, std::memory_order_release);
  std::shared_ptr<Holder> holder = holder_;
  while (holder->link != nullptr && target_ != nullptr && endpoint_ != nullptr) {
    ExecutionContext* context = target_->GetExecutionContext();
    if (context == nullptr || context->IsContextDestroyed() || context->IsClosingWorkerScope()) {
      return;
    }
    std::u16string text;
    runtime_base::MessageChannelEndpointVector received;
    if (!endpoint_->TryGetMessage(&text, &received)) return;
    PlainRefPointer<ClonedValueData> value = ClonedValueData::CreateFromWireString(
        MakeRefString16(text.data(), static_cast<uint32_t>(text.size())));
    std::vector<MessagePort*> ports = MessagePort::EntanglePorts(context, std::move(received));
    MessageEvent* event = MessageEvent::Create(value, std::string(), std::move(ports));
    v8::Isolate* isolate = EngineInstanceOf(context);
    if (isolate != nullptr) value->RegisterExternalMemory(isolate);
    (void)target_->DispatchTrustedEvent(event);
    // Each message is a task of its own: the promise reactions its listeners queued run now.
    if (isolate != nullptr) PerformMicrotaskCheckpoint(isolate);
    // The listener may have closed the link.
    if (holder->link == nullptr) return;
  }
}

// --- DedicatedWorkerThread ---

class DedicatedWorkerThread::ErrorForwarder final : public base::TaskLoop::TaskRunObserver {
 public:
  ErrorForwarder(DedicatedWorkerThread* thread, WorkerGlobalScope* scope)
      : thread_(thread), scope_(scope) {}
  void WillRunTask(const base::QueuedTask&) override {}
  void DidRunTask(const base::QueuedTask&) override { thread_->ForwardUnhandledErrors(scope_); }

 private:
  DedicatedWorkerThread* thread_;
  WorkerGlobalScope* scope_;
};

DedicatedWorkerThread::DedicatedWorkerThread(Parent* parent)
    : parent_(std::make_shared<ParentHolder>(ParentHolder{parent})) {
  KILN_CHECK(base::HasCurrentTaskRunner(), "a worker's parent needs a task loop");
  parent_runner_ = base::GetCurrentTaskRunner();
}

DedicatedWorkerThread::~DedicatedWorkerThread() { Terminate(); }

void DedicatedWorkerThread::Start(const std::string& url, const std::string& source,
                                  std::unique_ptr<runtime_base::MessageChannelEndpoint> endpoint) {
  if (thread_.joinable() || terminated()) return;
  thread_ = std::thread(&DedicatedWorkerThread::Run, this, url, source, std::move(endpoint));
}

void DedicatedWorkerThread::Terminate() {
  if (terminated_.exchange(true, std::memory_order_acq_rel)) {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    return;
  }
  parent_->parent = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // A script that is running stops at once; the loop quits at its next task.
    if (isolate_ != nullptr) isolate_->TerminateExecution();
    if (worker_runner_ != nullptr) {
      (void)worker_runner_->PostTask(KILN_FROM_HERE, base::BindOnce(
                                                         [](DedicatedWorkerThread* thread) {
                                                           if (thread->run_ != nullptr)
                                                             thread->run_->Quit();
                                                         },
                                                         this));
    }
  }
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void DedicatedWorkerThread::CloseFromWorker() {
  closing_ = true;
  if (run_ != nullptr) run_->Quit();
}

void DedicatedWorkerThread::ForwardUnhandledErrors(WorkerGlobalScope* scope) {
  const BufferVector<ErrorEvent*>& errors = scope->unhandled_error_events();
  for (uint32_t i = 0; i < errors.size(); ++i) {
    const ErrorEvent::SourcePosition& position = errors[i]->position();
    std::string message = RefStringToUtf8(errors[i]->message());
    std::string file_name = RefStringToUtf8(position.file_name);
    (void)parent_runner_->PostTask(
        KILN_FROM_HERE,
        base::BindOnce(
            [](std::shared_ptr<ParentHolder> holder, std::string message, std::string file_name,
               uint32_t line, uint32_t column) {
              if (holder->parent != nullptr) {
                holder->parent->WorkerErrorReported(message, file_name, line, column);
              }
            },
            parent_, std::move(message), std::move(file_name), position.line, position.column));
  }
  scope->ClearUnhandledErrorEvents();
}

void DedicatedWorkerThread::ReportFeatureUse(uint16_t feature_id, bool deprecated) {
  if (terminated() || parent_runner_ == nullptr) return;
  (void)parent_runner_->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](std::shared_ptr<ParentHolder> holder, uint16_t feature_id, bool deprecated) {
            if (holder->parent != nullptr) {
              holder->parent->WorkerFeatureUsed(feature_id, deprecated);
            }
          },
          parent_, feature_id, deprecated));
}

void DedicatedWorkerThread::Run(std::string url, std::string source,
                                std::unique_ptr<runtime_base::MessageChannelEndpoint> endpoint) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  EngineInstanceStarter starter;
  v8::Isolate* isolate = starter.isolate();
  ConfigureEngineInstance(isolate);
  // Uncaught exceptions of the worker's scripts (of its listeners and callbacks too) become error
  // events at its scope.
  isolate->AddMessageListenerWithErrorLevel(&HandleWorkerMessage, v8::Isolate::kMessageAll);
  {
    std::lock_guard<std::mutex> hold(lock_);
    isolate_ = isolate;
    worker_runner_ = loop.task_runner();
  }
  {
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handles(isolate);
    // No debugger hears of a page's worker yet: a worker debugger of the thread would be passed
    // here as the scope's notifier (its context notices), once the inspector attaches to workers.
    GcRootHandle<WorkerGlobalScope> scope(
        WorkerGlobalScope::Create(isolate, url, kDedicatedWorkerScope, nullptr));
    auto link = std::make_unique<WorkerMessageLink>(std::move(endpoint), scope.Get());
    WorkerMessageLink* parent_link = link.get();
    scope->ConnectToParent(this, std::move(link));
    WorkerGlobalScope* raw_scope = scope.Get();
    // After every task of the thread (a message, a rejection report, ...), the errors nobody
    // handled go to the parent.
    ErrorForwarder forwarder(this, raw_scope);
    loop.AddTaskRunObserver(&forwarder);
    // A worker terminated before it began runs nothing.
    if (!terminated()) {
      RefString text;
      MakeRefStringFromUtf8(&text, source.data(), source.size());
      WorkerScriptController* controller = scope->script_controller();
      (void)controller->Evaluate(ScriptCompileInput{text, url, 0, 0}, nullptr, nullptr,
                                 kScriptCacheNone);
      if (!controller->IsExecutionForbidden()) PerformMicrotaskCheckpoint(isolate);
      ForwardUnhandledErrors(raw_scope);
      // The scope hears its parent only once its script ran, as the messages posted meanwhile
      // waited in the pipe.
      parent_link->Start();
      if (!terminated() && !closing_ && !controller->IsExecutionForbidden()) {
        base::LoopRun run;
        run_ = &run;
        run.Run();
        run_ = nullptr;
      }
    }
    loop.RemoveTaskRunObserver(&forwarder);
    scope->Dispose();
  }
  std::lock_guard<std::mutex> hold(lock_);
  isolate_ = nullptr;
  worker_runner_ = nullptr;
}

}  // namespace engine
