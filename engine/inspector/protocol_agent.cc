/*
 * Keeps two things in step for each agent: its state object, owned by the connection state, and
 * its entry in the per-kind set that hooks walk. Attach fills in the pointers that the enable,
 * disable and state helpers rely on, and Dispose clears them. Outside that span state writes are
 * dropped and reads give their fallback.
 */
#include "engine/inspector/protocol_agent.h"

#include "engine/inspector/protocol_router.h"

namespace engine {

void InstrumentingAgents::AddAgent(AgentKind kind, void* agent) {
  agents_[Index(kind)].Add(agent);
  has_agents_[Index(kind)] = true;
}

std::vector<void*> InstrumentingAgents::AgentList(AgentKind kind) const {
  std::vector<void*> list;
  // The walk only reads keys, so casting away const leaves the set unchanged.
  const_cast<PointerHashSet&>(agents_[Index(kind)]).ForEach([&list](auto& bucket) {
    list.push_back(bucket.key);
  });
  return list;
}

void InstrumentingAgents::RemoveAgent(AgentKind kind, void* agent) {
  agents_[Index(kind)].RemoveKey(agent);
  // Taken from the size because other agents of the kind may remain: removing one of two keeps the
  // flag true.
  has_agents_[Index(kind)] = agents_[Index(kind)].size() != 0;
}

void ProtocolAgent::Attach(InstrumentingAgents* agents, ProtocolRouter* router,
                           ProtocolObject* connection_state) {
  instrumenting_agents_ = agents;
  channel_ = router->channel();
  WireDomain(router);
  if (ProtocolObject* existing = connection_state->GetObject(state_key_)) {
    state_ = existing;
    return;
  }
  auto state = std::make_unique<ProtocolObject>();
  // The raw pointer is taken before the move below empties `state`.
  state_ = state.get();
  connection_state->SetObject(state_key_, std::move(state));
}

// Disabling comes first, while the pointers are set: once they are null, MarkDisabled would leave
// the agent's entry in its set.
void ProtocolAgent::Dispose() {
  (void)DisableDomain();
  channel_ = nullptr;
  state_ = nullptr;
  instrumenting_agents_ = nullptr;
}

void ProtocolAgent::MarkEnabled(const char* enabled_key) {
  SetAgentStateValue(enabled_key, std::make_unique<ProtocolScalar>(true));
  if (instrumenting_agents_ != nullptr) instrumenting_agents_->AddAgent(kind_, this);
}

void ProtocolAgent::MarkDisabled(const char* enabled_key) {
  SetAgentStateValue(enabled_key, std::make_unique<ProtocolScalar>(false));
  if (instrumenting_agents_ != nullptr) instrumenting_agents_->RemoveAgent(kind_, this);
}

void ProtocolAgent::SetAgentStateValue(const char* key, std::unique_ptr<ProtocolValue> value) {
  if (state_ != nullptr) state_->SetValue(key, std::move(value));
}

bool ProtocolAgent::GetAgentStateBoolean(const char* key, bool fallback) const {
  return state_ == nullptr ? fallback : state_->BooleanOr(key, fallback);
}

int32_t ProtocolAgent::GetAgentStateInteger(const char* key, int32_t fallback) const {
  ProtocolValue* value = state_ == nullptr ? nullptr : state_->Get(key);
  int32_t result = fallback;
  // A missing key and a value that is not an integer both give the fallback.
  if (value != nullptr && value->AsInteger(&result)) return result;
  return fallback;
}

RefString ProtocolAgent::GetAgentStateString(const char* key) const {
  RefString result;
  if (state_ != nullptr && state_->GetString(key, &result)) return result;
  return MakeProtocolText("");
}

}  // namespace engine
