// WorkerDebugProxy: what the inspection side sees of one started dedicated worker: its id text
// (unique while it lives), its script's URL, the document that started it, and whether its thread
// runs. An inspection client connects to it to hear the worker's protocol messages; messages for
// the worker go to its debugger queue; a trace capture's id reaches it as a timeline-started event.
//
//   engine::WorkerDebugProxy proxy(id, url, document, &delivery);
//   bool held = proxy.AnnounceStart();    // the probes may hold the worker for a debugger
//   proxy.SetThreadRunning(true);
//   proxy.RelayFromWorker(text);          // the connected client hears it
//   proxy.AnnounceEnd();
//
// Every proxy of the process is in All() from construction to destruction, in construction order.
// Whatever runs the worker makes the proxy and ends it. Main thread only.

#ifndef ENGINE_DOM_WORKERS_WORKER_DEBUG_PROXY_H_
#define ENGINE_DOM_WORKERS_WORKER_DEBUG_PROXY_H_

#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class WorkerDebugProxy;

// The inspection client of a worker: hears the protocol messages the worker sends.
class WorkerDebugProxyClient {
 public:
  virtual ~WorkerDebugProxyClient() = default;
  virtual void RelayMessageFromWorker(WorkerDebugProxy* proxy, const RefString& message) = 0;
};

// Where a worker's debugger queue takes what is posted for it (on the worker's side): a client's
// session opening and closing, and the client's messages in between.
class WorkerDebuggerQueue {
 public:
  virtual ~WorkerDebuggerQueue() = default;
  // Whether a message posted now would still run (false once the worker ended by itself).
  virtual bool TakesDebuggerMessages() const { return true; }
  virtual void PostDebuggerMessage(const RefString& message) = 0;
  virtual void OpenDebuggerSession() {}
  virtual void CloseDebuggerSession() {}
};

// The trace category and event name of a worker's timeline-started event.
inline constexpr char kWorkerTimelineCategory[] = "kiln.inspection.capture";
inline constexpr char kWorkerTimelineStartedEventName[] = "WorkerTimelineStarted";

class WorkerDebugProxy {
 public:
  WorkerDebugProxy(RefString id, RefString url, Document* document, WorkerDebuggerQueue* queue);
  ~WorkerDebugProxy();
  WorkerDebugProxy(const WorkerDebugProxy&) = delete;
  WorkerDebugProxy& operator=(const WorkerDebugProxy&) = delete;

  static const std::vector<WorkerDebugProxy*>& All();

  const RefString& id() const { return id_; }
  const RefString& url() const { return url_; }
  Document* document() const { return document_; }
  bool HasWorkerThread() const { return thread_running_; }
  void SetThreadRunning(bool running) { thread_running_ = running; }

  // The probes are asked whether the worker waits for a debugger before its script runs, then
  // told it started; the answer is returned.
  bool AnnounceStart();
  // The probes are told the worker ended; its thread no longer runs.
  void AnnounceEnd();

  // A client connecting opens a session of the worker's own debugger (a new one, when another
  // client was connected); disconnecting closes it.
  void Connect(WorkerDebugProxyClient* client);
  void Disconnect();
  WorkerDebugProxyClient* client() const { return client_; }

  // A message for the worker's inspection session: posted to its debugger queue while its thread
  // runs and takes messages. False when it could not be posted (no running thread, or one that
  // is ending by itself), so the sender can say so.
  [[nodiscard]] bool PostMessageToWorker(const RefString& message);
  // A protocol message the worker sent: the connected client hears it.
  void RelayFromWorker(const RefString& message);
  // Writes the worker's timeline-started event for the trace capture `capture_id`.
  void WriteTimelineStarted(const RefString& capture_id);

 private:
  RefString id_;
  RefString url_;
  Document* document_;
  WorkerDebuggerQueue* queue_;
  WorkerDebugProxyClient* client_ = nullptr;
  bool thread_running_ = false;
};

}  // namespace engine

#endif  // ENGINE_DOM_WORKERS_WORKER_DEBUG_PROXY_H_
