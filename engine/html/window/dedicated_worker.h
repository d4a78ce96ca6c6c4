// DedicatedWorker: what a page's `new Worker(url)` makes. It fetches the script at `url` (which
// must have the document's origin), runs it on a DedicatedWorkerThread of its own, and is the
// page's end of the message pipe to the worker's global: its postMessage arrives there as a
// "message" event, and what the worker posts arrives here as one. An error the worker did not
// handle is dispatched here as an "error" event (message, file name, line and column); a script
// that cannot be fetched gives a plain "error" event. terminate() ends the worker at once.
//
//   DedicatedWorker* worker = DedicatedWorker::Create(document, url);   // fetch under way
//   worker->link()->Post(data, {}, errors);                             // waits until it runs
//   worker->Terminate();
//
// Collected on the page's thread. While the worker runs, the object keeps its script wrapper
// alive (scripts may still hear from it); it stops when terminated, when its document goes, and
// when it is collected (its thread is joined then).

#ifndef ENGINE_HTML_WINDOW_DEDICATED_WORKER_H_
#define ENGINE_HTML_WINDOW_DEDICATED_WORKER_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/bindings/core/tracked_object_set.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/workers/dedicated_worker_thread.h"
#include "engine/dom/workers/worker_debug_proxy.h"
#include "runtime_base/ipc/message_channel_endpoint.h"

namespace engine {

class Document;
class Event;

class DedicatedWorker final : public EventTargetWithStore,
                              public LifecycleObserver,
                              public TrackedObjectMixin,
                              public DedicatedWorkerThread::Parent {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // A worker of `document` running the script at `url` (resolved, of the document's origin) once
  // it is fetched.
  static DedicatedWorker* Create(Document* document, const std::string& url);
  DedicatedWorker(Document* document, const std::string& url);
  ~DedicatedWorker() override;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "Worker"; }
  ExecutionContext* GetExecutionContext() const override { return context(); }
  void Trace(GcTracer* tracer) const override { EventTargetWithStore::Trace(tracer); }

  // Ends the worker for good (nothing more is sent or heard); a second call does nothing.
  void Terminate();
  bool terminated() const { return terminated_; }

  // The page's side of the message pipe (null once terminated).
  WorkerMessageLink* link() const { return link_.get(); }

  // LifecycleObserver: the document went, and its worker with it.
  void OnContextDestroyed() override { Terminate(); }
  // TrackedObjectMixin.
  bool HasPendingActivity() const override { return !terminated_; }
  WrappableObject* TrackedWrappable() override { return this; }
  // DedicatedWorkerThread::Parent.
  void WorkerErrorReported(const std::string& message, const std::string& file_name, uint32_t line,
                           uint32_t column) override;
  // Counted for the worker's document: a deprecated feature warns once per page there.
  void WorkerFeatureUsed(uint16_t feature_id, bool deprecated) override;
  // The worker's debugger session spoke: its inspection client hears it.
  void WorkerDebuggerMessage(const std::string& message) override;
  // The worker's close() ended its thread: the inspection side hears that it ended.
  void WorkerClosedItself() override;

  // What the inspection side sees of the worker, from its start to its end (null otherwise).
  WorkerDebugProxy* debug_proxy() const { return debug_proxy_.get(); }

 private:
  void ScriptFetched(bool ok, const std::string& text);
  // Tells the inspection side the worker ended, once.
  void EndDebugProxy();
  // Dispatches `event` here, then runs the microtasks its listeners queued.
  void DispatchAsTask(Event* event);

  std::string url_;
  std::unique_ptr<WorkerMessageLink> link_;
  // The worker's side of the pipe until its thread takes it.
  std::unique_ptr<runtime_base::MessageChannelEndpoint> worker_endpoint_;
  std::unique_ptr<DedicatedWorkerThread> thread_;
  // Made when the script is fetched and the thread starts; told of the end when it is terminated
  // or closes itself.
  std::unique_ptr<WorkerDebugProxy> debug_proxy_;
  bool terminated_ = false;
};

}  // namespace engine

#endif  // ENGINE_HTML_WINDOW_DEDICATED_WORKER_H_
