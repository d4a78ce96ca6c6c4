// WorkerSessionAgent: serves the ChildContext domain, through which a tool reaches the dedicated
// workers that the documents of the inspected page start. With auto-connect on it connects itself
// as the inspection client of every such worker, reports each as a session (named by the worker's
// id text), relays the worker's own protocol messages back and posts the tool's messages to the
// worker's debugger queue; a worker that ends, or a new document of the inspected root frame,
// closes its session. It also hands the running trace capture's id to the connected workers.
//
//   WorkerSessionAgent workers(&frames);
//   connection.AddAgent(&workers);
//   ... ChildContext.setEnabled {enabled: true, holdNewChildren: false} ...   // auto-connect on
//
// The engine reaches it through the probes while auto-connect is on: before a worker runs (the
// hold question), when it started, when it ended and when a frame commits a document. Proxies it
// is connected to must outlive their end probe. Main thread only.

#ifndef ENGINE_INSPECTOR_WORKER_SESSION_AGENT_H_
#define ENGINE_INSPECTOR_WORKER_SESSION_AGENT_H_

#include <stddef.h>

#include <memory>
#include <vector>

#include "engine/dom/workers/worker_debug_proxy.h"
#include "engine/heap/ref_string.h"
#include "engine/inspector/child_context_bindings.h"
#include "engine/inspector/protocol_agent.h"

namespace engine {

class InProcessFrame;
class InspectedFrames;

// The kind text every worker's descriptor carries.
inline constexpr char kWorkerKindText[] = "worker";

class WorkerSessionAgent : public ProtocolAgent,
                           public ChildContextBackend,
                           public WorkerDebugProxyClient {
 public:
  explicit WorkerSessionAgent(InspectedFrames* frames);
  ~WorkerSessionAgent() override;

  // ProtocolAgent: with auto-connect on, the sessions of the earlier connection are reported
  // closed, then every worker of the page is connected anew.
  void Restore() override;

  // The domain's commands (the backend's operations call them).
  ResponseStatus Disable();
  ResponseStatus SetAutoConnect(bool auto_connect, bool hold_at_start);
  ResponseStatus ForwardMessageToWorker(const RefString& session_id, const RefString& message);

  // ChildContextBackend.
  ResponseStatus SetEnabled(bool enabled, bool hold_new_children) override {
    return SetAutoConnect(enabled, hold_new_children);
  }
  ResponseStatus SendMessage(const RefString& child_id, const RefString& text) override {
    return ForwardMessageToWorker(child_id, text);
  }

  // The engine's hooks. A worker of the page is about to run: `*hold` becomes true when it is to
  // wait for the tool (never back to false).
  void ShouldHoldWorkerAtStart(bool* hold) const;
  void WorkerEnded(WorkerDebugProxy* proxy);
  void FrameCommittedLoad(InProcessFrame* frame);
  // The trace capture's id (empty: none runs); a non-empty one reaches every connected worker.
  // Virtual so that a test can watch what the trace capture agent hands it.
  virtual void SetTraceSessionId(const RefString& id);
  const RefString& trace_session_id() const { return trace_session_id_; }

  // WorkerDebugProxyClient.
  void RelayMessageFromWorker(WorkerDebugProxy* proxy, const RefString& message) override;

  bool IsAutoConnectOn() const;
  // Connects one worker (the engine's start hook calls it while auto-connect is on).
  void ConnectToWorker(WorkerDebugProxy* proxy, bool held);
  size_t connected_count() const { return connected_.size(); }

  // The worker's protocol record: its id, the kind text and its URL as title and as URL.
  static std::unique_ptr<ChildContextDescriptor> BuildDescriptor(const WorkerDebugProxy& proxy);

 protected:
  void WireDomain(ProtocolRouter* router) override;
  // Turns the domain off and lets the notifier go: the agent leaves the connection.
  ResponseStatus DisableDomain() override;

 private:
  struct Connected {
    RefString id;
    WorkerDebugProxy* proxy;
  };

  // The state's object of session ids the client was told about (made when missing).
  ProtocolObject* ConnectedSessionIds();
  void ConnectToAllWorkers();
  void DisconnectFromAllWorkers(bool report);
  // Whether the proxy's document belongs to the page this agent inspects.
  bool IsWorkerOfInspectedPage(const WorkerDebugProxy& proxy) const;
  Connected* FindConnected(const RefString& session_id);

  InspectedFrames* frames_;
  // The connected workers, in connection order (a page starts few).
  std::vector<Connected> connected_;
  RefString trace_session_id_;
  std::unique_ptr<ChildContextNotifier> notifier_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_WORKER_SESSION_AGENT_H_
