// ProtocolAgent: the common shape of every inspection agent, which answers one domain's commands,
// watches the engine through hooks while enabled and sends the domain's notifications; and
// InstrumentingAgents, the per-page record of the enabled agents of each kind that the engine's
// hooks test before walking.
//
//   class NodeTreeAgent : public ProtocolAgent, public NodeTreeBackend { ... };
//   connection.AddAgent(&agent);        // Attach: wires the domain, finds or makes its state
//   ...                                 // commands reach the agent through its backend
//   connection.Dispose();               // Dispose: disables, drops notifier and state
//
// An agent's persisted state is an object under its kind's key in the connection state, which
// owns it: it outlives the agent's attachment, so a later connection can restore it. The caller
// owns the agents and the InstrumentingAgents. Main thread only.

#ifndef ENGINE_INSPECTOR_PROTOCOL_AGENT_H_
#define ENGINE_INSPECTOR_PROTOCOL_AGENT_H_

#include <stdint.h>

#include <vector>

#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "engine/inspector/protocol_messages.h"
#include "engine/inspector/protocol_value.h"

namespace engine {

class ProtocolRouter;

enum class AgentKind : int32_t {
  kNodeTree = 0,
  kCascade = 1,
  kConsoleRelay = 2,
  kFrameTree = 3,
  kTraffic = 4,
  kOfflineCache = 5,
  kAnimation = 6,
  kTraceCapture = 7,
  kWorkerSession = 8,
  kBreakpoint = 9,
  // Not an agent: the timeline trace hooks of a page.
  kTimelineHooks = 10,
  kCompositingLayer = 11,
  // Agents that watch nothing: their sets stay empty.
  kTouchInjection = 12,
  kInstanceCount = 13,
};
inline constexpr int32_t kAgentKindCount = 14;

class InstrumentingAgents {
 public:
  InstrumentingAgents() = default;
  InstrumentingAgents(const InstrumentingAgents&) = delete;
  InstrumentingAgents& operator=(const InstrumentingAgents&) = delete;

  // What hooks test before walking the set.
  bool HasAgents(AgentKind kind) const { return has_agents_[Index(kind)]; }
  const PointerHashSet& AgentsOf(AgentKind kind) const { return agents_[Index(kind)]; }
  // A copy of the kind's set, for walks during which agents may leave it.
  std::vector<void*> AgentList(AgentKind kind) const;
  void AddAgent(AgentKind kind, void* agent);
  void RemoveAgent(AgentKind kind, void* agent);

 private:
  static int32_t Index(AgentKind kind) { return static_cast<int32_t>(kind); }
  PointerHashSet agents_[kAgentKindCount];
  bool has_agents_[kAgentKindCount] = {};
};

// The same record under the name the hooks of the second group of agents use for it.
using AgentHookSet = InstrumentingAgents;

class ProtocolAgent {
 public:
  ProtocolAgent(AgentKind kind, const char* state_key) : kind_(kind), state_key_(state_key) {}
  ProtocolAgent(const ProtocolAgent&) = delete;
  ProtocolAgent& operator=(const ProtocolAgent&) = delete;
  virtual ~ProtocolAgent() = default;

  AgentKind kind() const { return kind_; }

  // Re-applies the persisted state after an attach that found it.
  virtual void Restore() {}
  virtual void SetHostId(int32_t) {}
  // Sends what the agent holds back, just before the connection sends its queued notifications.
  virtual void FlushPendingNotifications() {}

  // Joins the agent to a connection: wires its domain into `router` and finds its state object in
  // `connection_state` (making an empty one when the key holds none or something else).
  void Attach(InstrumentingAgents* agents, ProtocolRouter* router,
              ProtocolObject* connection_state);
  // Disables the agent (its own disable, status dropped) and forgets the connection.
  void Dispose();

  ProtocolObject* state() const { return state_; }
  InstrumentingAgents* instrumenting_agents() const { return instrumenting_agents_; }
  ProtocolMessageChannel* channel() const { return channel_; }

 protected:
  // Installs the domain's dispatcher over the agent's backend.
  virtual void WireDomain(ProtocolRouter* router) = 0;
  // The domain's disable operation.
  virtual ResponseStatus DisableDomain() = 0;

  // The enable and disable patterns: the enabled key of the state, and the agent's entry in its
  // kind's set.
  void MarkEnabled(const char* enabled_key);
  void MarkDisabled(const char* enabled_key);

  void SetAgentStateValue(const char* key, std::unique_ptr<ProtocolValue> value);
  bool GetAgentStateBoolean(const char* key, bool fallback = false) const;
  int32_t GetAgentStateInteger(const char* key, int32_t fallback = 0) const;
  RefString GetAgentStateString(const char* key) const;

 private:
  AgentKind kind_;
  const char* state_key_;
  InstrumentingAgents* instrumenting_agents_ = nullptr;
  ProtocolObject* state_ = nullptr;
  ProtocolMessageChannel* channel_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_PROTOCOL_AGENT_H_
