#include "engine/dom/workers/dedicated_worker_thread.h"

#include <atomic>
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
#include "engine/bindings/core/script_context_state.h"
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

namespace {

std::atomic<WorkerThreadDebuggerMaker> g_debugger_maker{nullptr};

}  // namespace

void SetWorkerThreadDebuggerMaker(WorkerThreadDebuggerMaker maker) {
  g_debugger_maker.store(maker, std::memory_order_release);
}

void DedicatedWorkerThread::ContextNotices::ContextCreated(ScriptContextState* context) {
  thread_->context_ready_ = true;
  // The debugger first, so that it sees the scripts the observers run in the context too.
  if (thread_->debugger_ != nullptr) thread_->debugger_->ContextCreated(context);
  if (thread_->document_observers_.empty()) return;
  v8::Local<v8::Context> script_context = context->GetContext();
  if (script_context.IsEmpty()) return;
  for (runtime_base::DocumentObserver* observer : thread_->document_observers_) {
    observer->DidCreateWorkerContext(script_context);
  }
}

void DedicatedWorkerThread::ContextNotices::ContextWillBeDestroyed(ScriptContextState* context) {
  if (!thread_->document_observers_.empty()) {
    v8::Local<v8::Context> script_context = context->GetContext();
    if (!script_context.IsEmpty()) {
      for (runtime_base::DocumentObserver* observer : thread_->document_observers_) {
        observer->WillReleaseWorkerContext(script_context);
      }
    }
  }
  thread_->context_ready_ = false;
  if (thread_->debugger_ != nullptr) thread_->debugger_->ContextWillBeDestroyed(context);
}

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
  // The pages' observer list is their thread's: the worker keeps a copy of its own.
  if (runtime_base::DocumentPages* pages = runtime_base::DocumentPages::Get()) {
    document_observers_ = pages->observers();
  }
}

DedicatedWorkerThread::~DedicatedWorkerThread() { Terminate(); }

void DedicatedWorkerThread::Start(const std::string& url, const std::string& source,
                                  std::unique_ptr<runtime_base::MessageChannelEndpoint> endpoint,
                                  bool wait_for_debugger) {
  if (thread_.joinable() || terminated()) return;
  thread_ = std::thread(&DedicatedWorkerThread::Run, this, url, source, std::move(endpoint),
                        wait_for_debugger);
}

void DedicatedWorkerThread::Terminate() {
  if (terminated_.exchange(true, std::memory_order_acq_rel)) {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    return;
  }
  parent_->parent = nullptr;
  {
    // A debugger paused on the thread wakes and lets it end.
    std::lock_guard<std::mutex> hold(debugger_lock_);
    debugger_posted_.notify_all();
  }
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
  closed_by_worker_.store(true, std::memory_order_release);
  if (run_ != nullptr) run_->Quit();
}

void DedicatedWorkerThread::ForwardUnhandledErrors(WorkerGlobalScope* scope) {
  const BufferVector<ErrorEvent*>& errors = scope->unhandled_error_events();
  for (uint32_t i = 0; i < errors.size(); ++i) {
    // The worker's debugger session hears of it as well, while the thrown value is at hand.
    if (debugger_ != nullptr) debugger_->ReportUncaughtError(errors[i]);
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

bool DedicatedWorkerThread::TakesDebuggerMessages() const {
  return !terminated() && !closed_by_worker_.load(std::memory_order_acquire);
}

void DedicatedWorkerThread::PostDebuggerMessage(const RefString& message) {
  PostDebuggerCommand({DebuggerCommand::kMessage, RefStringToUtf8(message)});
}

void DedicatedWorkerThread::OpenDebuggerSession() {
  PostDebuggerCommand({DebuggerCommand::kOpen, std::string()});
}

void DedicatedWorkerThread::CloseDebuggerSession() {
  PostDebuggerCommand({DebuggerCommand::kClose, std::string()});
}

void DedicatedWorkerThread::PostDebuggerCommand(DebuggerCommand command) {
  if (terminated()) return;
  {
    std::lock_guard<std::mutex> hold(debugger_lock_);
    debugger_commands_.push_back(std::move(command));
    debugger_posted_.notify_all();
  }
  // A thread that does not run its loop yet takes the commands when it does. A running script
  // takes them at its next interrupt, so that a busy worker still answers its debugger.
  std::lock_guard<std::mutex> hold(lock_);
  if (worker_runner_ == nullptr) return;
  (void)worker_runner_->PostTask(
      KILN_FROM_HERE,
      base::BindOnce([](DedicatedWorkerThread* thread) { thread->RunDebuggerCommands(); }, this));
  if (isolate_ != nullptr) isolate_->RequestInterrupt(&RunDebuggerCommandsAtInterrupt, this);
}

void DedicatedWorkerThread::RunDebuggerCommandsAtInterrupt(v8::Isolate*, void* data) {
  // Only script of the worker's own context takes them: an interrupt while the context is being
  // made (or goes) leaves them to the next task.
  auto* thread = static_cast<DedicatedWorkerThread*>(data);
  if (thread->context_ready_) thread->RunDebuggerCommands();
}

bool DedicatedWorkerThread::HasDebuggerCommands() {
  std::lock_guard<std::mutex> hold(debugger_lock_);
  return !debugger_commands_.empty();
}

void DedicatedWorkerThread::RunDebuggerCommands() {
  // A command's own script (an evaluation) may reach an interrupt: the rest waits for it. Before
  // the scope exists the commands wait too.
  if (running_debugger_command_ || scope_ == nullptr) return;
  for (;;) {
    DebuggerCommand command;
    {
      std::lock_guard<std::mutex> hold(debugger_lock_);
      if (debugger_commands_.empty()) return;
      command = std::move(debugger_commands_.front());
      debugger_commands_.pop_front();
    }
    RunDebuggerCommand(command);
    if (terminated()) return;
  }
}

void DedicatedWorkerThread::RunDebuggerCommand(const DebuggerCommand& command) {
  if (scope_ == nullptr) return;
  struct Running {
    explicit Running(bool* flag) : flag(flag), was(*flag) { *flag = true; }
    ~Running() { *flag = was; }
    bool* flag;
    bool was;
  } running(&running_debugger_command_);
  switch (command.kind) {
    case DebuggerCommand::kOpen:
      if (debugger_ == nullptr) {
        WorkerThreadDebuggerMaker maker = g_debugger_maker.load(std::memory_order_acquire);
        if (maker == nullptr) return;
        debugger_ = maker(isolate_, this, scope_);
        if (debugger_ == nullptr) return;
      }
      debugger_->OpenSession();
      return;
    case DebuggerCommand::kClose:
      if (debugger_ != nullptr) debugger_->CloseSession();
      return;
    case DebuggerCommand::kMessage:
      if (debugger_ != nullptr) {
        RefString text;
        MakeRefStringFromUtf8(&text, command.text.data(), command.text.size());
        debugger_->DispatchSessionMessage(text);
      }
      return;
  }
}

void DedicatedWorkerThread::SendDebuggerMessageToParent(const RefString& message) {
  if (terminated() || parent_runner_ == nullptr) return;
  (void)parent_runner_->PostTask(
      KILN_FROM_HERE, base::BindOnce(
                          [](std::shared_ptr<ParentHolder> holder, std::string message) {
                            if (holder->parent != nullptr) {
                              holder->parent->WorkerDebuggerMessage(message);
                            }
                          },
                          parent_, RefStringToUtf8(message)));
}

void DedicatedWorkerThread::RunDebuggerPauseLoop() {
  if (paused_in_debugger_) return;
  paused_in_debugger_ = true;
  while (paused_in_debugger_ && !terminated()) {
    DebuggerCommand command;
    {
      std::unique_lock<std::mutex> hold(debugger_lock_);
      debugger_posted_.wait(hold, [&] { return !debugger_commands_.empty() || terminated(); });
      if (terminated()) break;
      command = std::move(debugger_commands_.front());
      debugger_commands_.pop_front();
    }
    RunDebuggerCommand(command);
  }
  paused_in_debugger_ = false;
}

void DedicatedWorkerThread::Run(std::string url, std::string source,
                                std::unique_ptr<runtime_base::MessageChannelEndpoint> endpoint,
                                bool wait_for_debugger) {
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
    // The scope's context notices reach the thread's debugger once a session made one, and the
    // page process's document observers.
    GcRootHandle<WorkerGlobalScope> scope(
        WorkerGlobalScope::Create(isolate, url, kDedicatedWorkerScope, &context_notices_));
    scope_ = scope.Get();
    auto link = std::make_unique<WorkerMessageLink>(std::move(endpoint), scope.Get());
    WorkerMessageLink* parent_link = link.get();
    scope->ConnectToParent(this, std::move(link));
    WorkerGlobalScope* raw_scope = scope.Get();
    // After every task of the thread (a message, a rejection report, ...), the errors nobody
    // handled go to the parent.
    ErrorForwarder forwarder(this, raw_scope);
    loop.AddTaskRunObserver(&forwarder);
    // The sessions opened before the thread ran (the worker's start was announced first) find
    // the worker's context made, so that their first messages can reach it.
    WorkerScriptController* controller = scope->script_controller();
    if (HasDebuggerCommands() && !terminated()) (void)controller->InitializeContext();
    RunDebuggerCommands();
    // A worker held for its debugger waits, its context made so that the session can reach it,
    // until the session lets it run. Without a debugger nothing could release it: it runs.
    if (wait_for_debugger && debugger_ != nullptr && !terminated() &&
        controller->InitializeContext()) {
      RunDebuggerPauseLoop();
    }
    // A worker terminated before it began runs nothing.
    if (!terminated()) {
      RefString text;
      MakeRefStringFromUtf8(&text, source.data(), source.size());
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
    // The debugger goes before the engine instance; what was posted for it after is dropped.
    debugger_.reset();
    scope_ = nullptr;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    isolate_ = nullptr;
    worker_runner_ = nullptr;
  }
  // A worker that closed itself tells its parent it ended, after the messages it sent before.
  if (closed_by_worker_.load(std::memory_order_acquire) && !terminated()) {
    (void)parent_runner_->PostTask(KILN_FROM_HERE,
                                   base::BindOnce(
                                       [](std::shared_ptr<ParentHolder> holder) {
                                         if (holder->parent != nullptr) {
                                           holder->parent->WorkerClosedItself();
                                         }
                                       },
                                       parent_));
  }
}

}  // namespace engine
