#include "engine/inspector/worker_session_agent.h"

#include <algorithm>
#include <utility>

#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/inspection_probes.h"
#include "engine/inspector/protocol_messages.h"
#include "engine/inspector/worker_thread_script_debugger_host.h"

namespace engine {
namespace {

constexpr char kStateKey[] = "workerSessions";
constexpr char kAutoConnectKey[] = "autoConnect";
constexpr char kHoldAtStartKey[] = "holdAtStart";
constexpr char kConnectedSessionsKey[] = "connectedSessions";

}  // namespace

WorkerSessionAgent::WorkerSessionAgent(InspectedFrames* frames)
    : ProtocolAgent(AgentKind::kWorkerSession, kStateKey), frames_(frames) {
  // The sessions this agent opens are served by each worker thread's own script debugger.
  WorkerThreadScriptDebuggerHost::InstallForWorkerThreads();
}

WorkerSessionAgent::~WorkerSessionAgent() {
  for (Connected& connected : connected_) {
    if (connected.proxy->client() == this) connected.proxy->Disconnect();
  }
  if (instrumenting_agents() != nullptr) {
    instrumenting_agents()->RemoveAgent(kind(), static_cast<ProtocolAgent*>(this));
  }
}

void WorkerSessionAgent::WireDomain(ProtocolRouter* router) {
  ChildContextDispatcher::Wire(router, this);
  notifier_ = std::make_unique<ChildContextNotifier>(channel());
}

ResponseStatus WorkerSessionAgent::DisableDomain() {
  ResponseStatus status = Disable();
  notifier_.reset();
  return status;
}

bool WorkerSessionAgent::IsAutoConnectOn() const { return GetAgentStateBoolean(kAutoConnectKey); }

ProtocolObject* WorkerSessionAgent::ConnectedSessionIds() {
  if (state() == nullptr) return nullptr;
  ProtocolObject* ids = state()->GetObject(kConnectedSessionsKey);
  if (ids == nullptr) {
    state()->SetObject(kConnectedSessionsKey, std::make_unique<ProtocolObject>());
    ids = state()->GetObject(kConnectedSessionsKey);
  }
  return ids;
}

void WorkerSessionAgent::Restore() {
  if (!IsAutoConnectOn()) return;
  if (instrumenting_agents() != nullptr) {
    instrumenting_agents()->AddAgent(kind(), static_cast<ProtocolAgent*>(this));
  }
  // The tool hears that the earlier connection's sessions are gone before the new ones open.
  if (ProtocolObject* ids = ConnectedSessionIds()) {
    std::vector<RefString> closed;
    for (uint32_t i = 0; i < ids->size(); ++i) closed.push_back(ids->EntryAt(i).key);
    if (notifier_ != nullptr) {
      for (const RefString& id : closed) notifier_->Detached(id);
    }
  }
  if (state() != nullptr) (void)state()->Remove(kConnectedSessionsKey);
  ConnectToAllWorkers();
}

ResponseStatus WorkerSessionAgent::SetAutoConnect(bool auto_connect, bool hold_at_start) {
  SetAgentStateValue(kHoldAtStartKey, std::make_unique<ProtocolScalar>(hold_at_start));
  if (auto_connect == IsAutoConnectOn()) return ResponseStatus::Success();
  SetAgentStateValue(kAutoConnectKey, std::make_unique<ProtocolScalar>(auto_connect));
  InstrumentingAgents* agents = instrumenting_agents();
  if (auto_connect) {
    if (agents != nullptr) agents->AddAgent(kind(), static_cast<ProtocolAgent*>(this));
    ConnectToAllWorkers();
  } else {
    DisconnectFromAllWorkers(/*report=*/true);
    if (agents != nullptr) agents->RemoveAgent(kind(), static_cast<ProtocolAgent*>(this));
  }
  return ResponseStatus::Success();
}

ResponseStatus WorkerSessionAgent::Disable() {
  if (IsAutoConnectOn()) {
    DisconnectFromAllWorkers(/*report=*/false);
    if (instrumenting_agents() != nullptr) {
      instrumenting_agents()->RemoveAgent(kind(), static_cast<ProtocolAgent*>(this));
    }
  }
  SetAgentStateValue(kAutoConnectKey, std::make_unique<ProtocolScalar>(false));
  SetAgentStateValue(kHoldAtStartKey, std::make_unique<ProtocolScalar>(false));
  if (state() != nullptr) (void)state()->Remove(kConnectedSessionsKey);
  return ResponseStatus::Success();
}

ResponseStatus WorkerSessionAgent::ForwardMessageToWorker(const RefString& session_id,
                                                          const RefString& message) {
  Connected* connected = FindConnected(session_id);
  if (connected == nullptr || connected->proxy == nullptr) {
    return ResponseStatus::ServerError(kNoWorkerSessionMessage);
  }
  // A worker whose thread does not run (yet, or any more) cannot take the message: the tool is
  // told, rather than the message vanishing behind a success.
  if (!connected->proxy->PostMessageToWorker(message)) {
    return ResponseStatus::ServerError(kWorkerNotRunningMessage);
  }
  return ResponseStatus::Success();
}

void WorkerSessionAgent::ShouldHoldWorkerAtStart(bool* hold) const {
  if (hold != nullptr && IsAutoConnectOn() && GetAgentStateBoolean(kHoldAtStartKey)) *hold = true;
}

void WorkerSessionAgent::ConnectToAllWorkers() {
  // Copied: connecting reaches the tool, and the walk must not depend on the set staying put.
  std::vector<WorkerDebugProxy*> proxies = WorkerDebugProxy::All();
  for (WorkerDebugProxy* proxy : proxies) {
    if (IsWorkerOfInspectedPage(*proxy)) ConnectToWorker(proxy, /*held=*/false);
  }
}

void WorkerSessionAgent::ConnectToWorker(WorkerDebugProxy* proxy, bool held) {
  if (proxy == nullptr) return;
  if (Connected* existing = FindConnected(proxy->id())) {
    existing->proxy = proxy;
  } else {
    connected_.push_back({proxy->id(), proxy});
  }
  proxy->Connect(this);
  if (ProtocolObject* ids = ConnectedSessionIds()) {
    ids->SetBoolean(RefStringToUtf8(proxy->id()).c_str(), true);
  }
  if (notifier_ != nullptr) notifier_->Attached(BuildDescriptor(*proxy), held);
}

void WorkerSessionAgent::DisconnectFromAllWorkers(bool report) {
  std::vector<Connected> connected = std::move(connected_);
  connected_.clear();
  ProtocolObject* ids = report ? ConnectedSessionIds() : nullptr;
  for (Connected& entry : connected) {
    if (report) {
      if (ids != nullptr) (void)ids->Remove(RefStringToUtf8(entry.id).c_str());
      if (notifier_ != nullptr) notifier_->Detached(entry.id);
    }
    if (entry.proxy->client() == this) entry.proxy->Disconnect();
  }
}

void WorkerSessionAgent::WorkerEnded(WorkerDebugProxy* proxy) {
  if (proxy == nullptr) return;
  auto it = std::find_if(connected_.begin(), connected_.end(),
                         [&](const Connected& entry) { return entry.id == proxy->id(); });
  if (it == connected_.end()) return;
  const RefString id = it->id;
  if (ProtocolObject* ids = ConnectedSessionIds()) (void)ids->Remove(RefStringToUtf8(id).c_str());
  if (notifier_ != nullptr) notifier_->Detached(id);
  if (it->proxy->client() == this) it->proxy->Disconnect();
  connected_.erase(std::find_if(connected_.begin(), connected_.end(),
                                [&](const Connected& entry) { return entry.id == id; }));
}

void WorkerSessionAgent::FrameCommittedLoad(InProcessFrame* frame) {
  if (!IsAutoConnectOn() || frames_ == nullptr || frame != frames_->root()) return;
  // The old page's workers are reported closed at once, even if they end later.
  std::vector<Connected> connected = std::move(connected_);
  connected_.clear();
  ProtocolObject* ids = ConnectedSessionIds();
  for (Connected& entry : connected) {
    if (ids != nullptr) (void)ids->Remove(RefStringToUtf8(entry.id).c_str());
    if (notifier_ != nullptr) notifier_->Detached(entry.id);
    if (entry.proxy->client() == this) entry.proxy->Disconnect();
  }
}

void WorkerSessionAgent::SetTraceSessionId(const RefString& id) {
  trace_session_id_ = id;
  if (id.IsEmpty()) return;
  std::vector<Connected> connected = connected_;
  for (Connected& entry : connected) entry.proxy->WriteTimelineStarted(id);
}

void WorkerSessionAgent::RelayMessageFromWorker(WorkerDebugProxy* proxy, const RefString& message) {
  if (proxy == nullptr || notifier_ == nullptr || notifier_->channel() == nullptr) return;
  notifier_->MessageReceived(proxy->id(), message);
}

std::unique_ptr<ChildContextDescriptor> WorkerSessionAgent::BuildDescriptor(
    const WorkerDebugProxy& proxy) {
  auto descriptor = std::make_unique<ChildContextDescriptor>();
  descriptor->child_id = proxy.id();
  descriptor->type = MakeProtocolTextFromUtf8(kWorkerKindText);
  descriptor->title = proxy.url();
  descriptor->url = proxy.url();
  return descriptor;
}

bool WorkerSessionAgent::IsWorkerOfInspectedPage(const WorkerDebugProxy& proxy) const {
  Document* document = proxy.document();
  if (document == nullptr || document->frame() == nullptr) return false;
  return instrumenting_agents() != nullptr &&
         InstrumentingAgentsForFrame(document->frame()) == instrumenting_agents();
}

WorkerSessionAgent::Connected* WorkerSessionAgent::FindConnected(const RefString& session_id) {
  for (Connected& entry : connected_) {
    if (entry.id == session_id) return &entry;
  }
  return nullptr;
}

}  // namespace engine
