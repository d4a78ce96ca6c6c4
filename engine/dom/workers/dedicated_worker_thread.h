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
// dispatched there as "unhandledrejection" events.

#ifndef ENGINE_DOM_WORKERS_DEDICATED_WORKER_THREAD_H_
#define ENGINE_DOM_WORKERS_DEDICATED_WORKER_THREAD_H_

#include <stdint.h>
#include <v8.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "engine/bindings/serialization/cloned_value_data.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "runtime_base/ipc/message_channel_endpoint.h"

namespace base {
class LoopRun;
}  // namespace base

namespace engine {

class BindingErrorState;
class EventTarget;
class ScriptWorld;
class WorkerGlobalScope;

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

class DedicatedWorkerThread {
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
  };

  // Made on the parent's thread (which must run a task loop); `parent` hears of errors until the
  // thread is terminated.
  explicit DedicatedWorkerThread(Parent* parent);
  ~DedicatedWorkerThread();
  DedicatedWorkerThread(const DedicatedWorkerThread&) = delete;
  DedicatedWorkerThread& operator=(const DedicatedWorkerThread&) = delete;

  // Starts the thread: it runs `source` (UTF-8) as the classic script at `url`, with `endpoint` as
  // the scope's side of the message pipe. Once only.
  void Start(const std::string& url, const std::string& source,
             std::unique_ptr<runtime_base::MessageChannelEndpoint> endpoint);
  // Ends the worker: a running script is stopped, the loop quits, the scope is disposed and the
  // thread joined; the parent hears nothing more. A second call does nothing.
  void Terminate();
  // Worker thread only: passes the scope's first use of a feature to the parent, in a task of the
  // parent's thread (nothing once terminated).
  void ReportFeatureUse(uint16_t feature_id, bool deprecated);
  // Asked from the worker's own thread (its scope's close()): the loop quits after the current
  // task, the thread ends by itself.
  void CloseFromWorker();

  // Worker thread only: whether the scope's close() was called.
  bool closing() const { return closing_; }
  bool started() const { return thread_.joinable(); }
  bool terminated() const { return terminated_.load(std::memory_order_acquire); }

 private:
  struct ParentHolder {
    Parent* parent;
  };
  class ErrorForwarder;
  void Run(std::string url, std::string source,
           std::unique_ptr<runtime_base::MessageChannelEndpoint> endpoint);
  // Sends the errors the scope kept since the last call to the parent.
  void ForwardUnhandledErrors(WorkerGlobalScope* scope);

  std::shared_ptr<ParentHolder> parent_;
  base::RefPtr<base::TaskRunner> parent_runner_;
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  // Guards the two below, which the worker's thread sets while its instance and loop exist.
  std::mutex lock_;
  v8::Isolate* isolate_ = nullptr;
  base::RefPtr<base::TaskRunner> worker_runner_;
  // Worker thread only: the loop's run while it waits for messages.
  base::LoopRun* run_ = nullptr;
  bool closing_ = false;
};

}  // namespace engine

#endif  // ENGINE_DOM_WORKERS_DEDICATED_WORKER_THREAD_H_
