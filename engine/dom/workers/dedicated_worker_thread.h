// DedicatedWorkerThread: the thread a dedicated worker's script runs on, with an engine instance
// of its own, a dedicated worker scope and a task loop that runs until the worker is terminated.
// WorkerMessageLink: one side of the message pipe between a worker and the page that made it: what
// it posts travels as a serialised value (with transferred ports) to the other side, and what
// arrives there is dispatched as a "message" event at the side's event target in a task of that
// side's thread.
//
//   auto thread = std::make_unique<engine::DedicatedWorkerThread>(parent);  // parent's thread
//   thread->Start(url, source_text, std::move(worker_endpoint));
//   ...
//   thread->Terminate();          // stops a running script at once and joins the thread
//
// The script runs once, then the thread waits for messages. An error no listener of the scope
// handled goes to the parent (DedicatedWorkerThread::Parent::WorkerErrorReported), in a task of
// the parent's thread. The parent must outlive the thread or call Terminate first (which the
// destructor does too). Rejections of the worker's
// promises are tracked by its scope, examined after each microtask checkpoint of the thread and
// dispatched there as "unhandledrejection" events. The thread is also its worker's debugger queue:
// a client's session and messages posted to it run on the worker's thread, in the debugger the
// inspection side makes there, and the session's answers reach the parent
// (Parent::WorkerDebuggerMessage). The page process's document observers (DocumentPages of
// runtime_base/page) hear of the worker's script context on the worker's thread: once it is made,
// before any of the worker's scripts runs, and before it goes (DidCreateWorkerContext,
// WillReleaseWorkerContext). The list is taken on the parent's thread when the worker is made, so
// the worker thread never reads the pages' own list; those observers must outlive the thread.

#ifndef ENGINE_DOM_WORKERS_DEDICATED_WORKER_THREAD_H_
#define ENGINE_DOM_WORKERS_DEDICATED_WORKER_THREAD_H_

#include <stdint.h>
#include <v8.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "engine/bindings/serialization/cloned_value_data.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/dom/workers/worker_debug_proxy.h"
#include "engine/dom/workers/worker_global_scope.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/ipc/message_channel_endpoint.h"
#include "runtime_base/page/document_page.h"

namespace base {
class LoopRun;
}  // namespace base

namespace engine {

class BindingErrorState;
class DedicatedWorkerThread;
class ErrorEvent;
class EventTarget;
class ScriptWorld;

// The task type of a worker's message delivery and of its error reports.
inline constexpr int32_t kWorkerMessageTaskType = 12;

class WorkerMessageLink final : public runtime_base::MessageChannelEndpointClient {
 public:
  // Delivers to `target` (on the calling thread, which must run a task loop) what arrives at
  // `endpoint`; nothing is delivered until Start.
  WorkerMessageLink(std::unique_ptr<runtime_base::MessageChannelEndpoint> endpoint,
                    EventTarget* target);
  ~WorkerMessageLink();
  WorkerMessageLink(const WorkerMessageLink&) = delete;
  WorkerMessageLink& operator=(const WorkerMessageLink&) = delete;

  // Posts `data` with `ports` (endpoints taken from transferred ports) to the other side. A value
  // whose record holds more than its wire bytes (array buffer contents, compiled modules) cannot
  // travel: code 22 in `errors`, nothing posted. Nothing happens once the link is closed.
  void Post(PlainRefPointer<ClonedValueData> data, runtime_base::MessageChannelEndpointVector ports,
            BindingErrorState& errors);
  // Lets the messages flow, the waiting ones first.
  void Start();
  // Stops for good: nothing more is delivered or sent (the target may go).
  void Close();
  void OnMessageAvailable() override;

 private:
  // What a posted delivery task holds of the link: cleared when the link goes.
  struct Holder {
    WorkerMessageLink* link;
  };
  // Posts the delivery task to the target's context (on the link's thread).
  static void PostDeliveryTask(const std::shared_ptr<Holder>& holder);
  void Deliver();

  std::unique_ptr<runtime_base::MessageChannelEndpoint> endpoint_;
  EventTarget* target_;
  base::RefPtr<base::TaskRunner> runner_;
  std::shared_ptr<Holder> holder_;
  std::atomic<uint32_t> pending_{0};
  bool started_ = false;
};

// The script debugger of one worker thread as the thread sees it: made on the thread, by the maker
// the inspection side installs, when a client first opens a session with the worker; it hears of
// the scope's script context from then on and goes before the thread's engine instance does.
class WorkerThreadDebugger : public WorkerDebugNotifier {
 public:
  // Opens the session of a newly connected client (one at a time: an open session is replaced).
  virtual void OpenSession() = 0;
  virtual void CloseSession() = 0;
  // A protocol message of the session's client (dropped without a session).
  virtual void DispatchSessionMessage(const RefString& message) = 0;
  // An error the worker's scope did not handle, while the event (and the thrown value on its
  // wrapper) is still there; the page hears of it apart.
  virtual void ReportUncaughtError(ErrorEvent* event) {}
};
using WorkerThreadDebuggerMaker = std::unique_ptr<WorkerThreadDebugger> (*)(
    v8::Isolate* isolate, DedicatedWorkerThread* thread, WorkerGlobalScope* scope);
// Installed once by the inspection side (null: workers have no debugger); any thread.
void SetWorkerThreadDebuggerMaker(WorkerThreadDebuggerMaker maker);

class DedicatedWorkerThread final : public WorkerDebuggerQueue {
 public:
  // The side that made the worker; told on its own thread.
  class Parent {
   public:
    virtual ~Parent() = default;
    // An error the worker's scope did not handle: its message and where it arose.
    virtual void WorkerErrorReported(const std::string& message, const std::string& file_name,
                                     uint32_t line, uint32_t column) = 0;
    // The worker's first use of `feature_id` (of a deprecated feature when `deprecated`).
    virtual void WorkerFeatureUsed(uint16_t feature_id, bool deprecated) {}
    // A protocol message (UTF-8) the worker's debugger session sent its client.
    virtual void WorkerDebuggerMessage(const std::string& message) {}
    // The worker closed itself and its thread ended (after every message it sent before).
    virtual void WorkerClosedItself() {}
  };

  // Made on the parent's thread (which must run a task loop); `parent` hears of errors until the
  // thread is terminated.
  explicit DedicatedWorkerThread(Parent* parent);
  ~DedicatedWorkerThread() override;
  DedicatedWorkerThread(const DedicatedWorkerThread&) = delete;
  DedicatedWorkerThread& operator=(const DedicatedWorkerThread&) = delete;

  // Starts the thread: it runs `source` (UTF-8) as the classic script at `url`, with `endpoint` as
  // the scope's side of the message pipe. Once only. With `wait_for_debugger`, a worker whose
  // debugger has a session waits, its context made, until the session lets it run.
  void Start(const std::string& url, const std::string& source,
             std::unique_ptr<runtime_base::MessageChannelEndpoint> endpoint,
             bool wait_for_debugger = false);
  // Ends the worker: a running script is stopped, the loop quits, the scope is disposed and the
  // thread joined; the parent hears nothing more. A second call does nothing.
  void Terminate();
  // Worker thread only: passes the scope's first use of a feature to the parent, in a task of the
  // parent's thread (nothing once terminated).
  void ReportFeatureUse(uint16_t feature_id, bool deprecated);
  // Asked from the worker's own thread (its scope's close()): the loop quits after the current
  // task, the thread ends by itself.
  void CloseFromWorker();

  // WorkerDebuggerQueue, from the parent's thread: what is posted waits in the thread's debugger
  // queue and is run on the worker's thread in order, also while its debugger is paused. Nothing
  // runs once the thread ended; messages are refused once the worker closed itself or was
  // terminated.
  bool TakesDebuggerMessages() const override;
  void PostDebuggerMessage(const RefString& message) override;
  void OpenDebuggerSession() override;
  void CloseDebuggerSession() override;

  // Worker thread only, for its debugger: sends a protocol message to the session's client (in a
  // task of the parent's thread); runs the debugger's commands and nothing else until
  // QuitDebuggerPauseLoop or termination.
  void SendDebuggerMessageToParent(const RefString& message);
  void RunDebuggerPauseLoop();
  void QuitDebuggerPauseLoop() { paused_in_debugger_ = false; }
  bool paused_in_debugger() const { return paused_in_debugger_; }

  // Worker thread only: whether the scope's close() was called (its thread ends by itself and
  // the parent hears WorkerClosedItself).
  bool closing() const { return closing_; }
  bool started() const { return thread_.joinable(); }
  bool terminated() const { return terminated_.load(std::memory_order_acquire); }

 private:
  struct ParentHolder {
    Parent* parent;
  };
  struct DebuggerCommand {
    enum Kind { kOpen, kClose, kMessage } kind = kMessage;
    std::string text;  // UTF-8 (a message's)
  };
  class ErrorForwarder;
  // Passes the scope's context notices to the debugger, once there is one, and to the page
  // process's document observers.
  class ContextNotices final : public WorkerDebugNotifier {
   public:
    explicit ContextNotices(DedicatedWorkerThread* thread) : thread_(thread) {}
    void ContextCreated(ScriptContextState* context) override;
    void ContextWillBeDestroyed(ScriptContextState* context) override;

   private:
    DedicatedWorkerThread* thread_;
  };
  void PostDebuggerCommand(DebuggerCommand command);
  // Worker thread only: runs the commands waiting in the debugger queue (not from inside one).
  void RunDebuggerCommands();
  static void RunDebuggerCommandsAtInterrupt(v8::Isolate* isolate, void* thread);
  bool HasDebuggerCommands();
  void RunDebuggerCommand(const DebuggerCommand& command);
  void Run(std::string url, std::string source,
           std::unique_ptr<runtime_base::MessageChannelEndpoint> endpoint, bool wait_for_debugger);
  // Sends the errors the scope kept since the last call to the parent.
  void ForwardUnhandledErrors(WorkerGlobalScope* scope);

  std::shared_ptr<ParentHolder> parent_;
  base::RefPtr<base::TaskRunner> parent_runner_;
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  // Set on the worker's thread when its scope's close() was called: its debugger runs nothing
  // more.
  std::atomic<bool> closed_by_worker_{false};
  // Guards the two below, which the worker's thread sets while its instance and loop exist.
  std::mutex lock_;
  v8::Isolate* isolate_ = nullptr;
  base::RefPtr<base::TaskRunner> worker_runner_;
  // Worker thread only: the loop's run while it waits for messages.
  base::LoopRun* run_ = nullptr;
  bool closing_ = false;

  // The debugger queue, filled from the parent's thread; its condition wakes a paused debugger.
  std::mutex debugger_lock_;
  std::condition_variable debugger_posted_;
  std::deque<DebuggerCommand> debugger_commands_;
  // The page process's document observers, taken on the parent's thread when the worker was made;
  // read on the worker's thread only after that.
  std::vector<runtime_base::DocumentObserver*> document_observers_;
  // Worker thread only: the debugger (made at the first session) and what it needs.
  ContextNotices context_notices_{this};
  WorkerGlobalScope* scope_ = nullptr;
  std::unique_ptr<WorkerThreadDebugger> debugger_;
  bool paused_in_debugger_ = false;
  bool running_debugger_command_ = false;
  // Worker thread only: the scope's script context exists.
  bool context_ready_ = false;
};

}  // namespace engine

#endif  // ENGINE_DOM_WORKERS_DEDICATED_WORKER_THREAD_H_
