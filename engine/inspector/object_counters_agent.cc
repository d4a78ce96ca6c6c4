/*
 * Connects the object counters command to the process's live-instance counters and fills the reply
 * by walking the key table shared with the timeline. The notifier lives from WireDomain to
 * DisableDomain.
 */
#include "engine/inspector/object_counters_agent.h"

#include "engine/inspector/trace_event_args.h"
#include "runtime_base/trace/instance_counters.h"

namespace engine {
namespace {

constexpr char kStateKey[] = "objectCounters";

}  // namespace

InstanceCountAgent::InstanceCountAgent() : ProtocolAgent(AgentKind::kInstanceCount, kStateKey) {}

InstanceCountAgent::~InstanceCountAgent() = default;

void InstanceCountAgent::WireDomain(ProtocolRouter* router) {
  ObjectCountersDispatcher::Wire(router, this);
  notifier_ = std::make_unique<ObjectCountersNotifier>(channel());
}

ResponseStatus InstanceCountAgent::DisableDomain() {
  notifier_.reset();
  return ResponseStatus::Success();
}

ResponseStatus InstanceCountAgent::ReadCounters(int32_t* out_documents, int32_t* out_nodes,
                                                int32_t* out_script_listeners) {
  // The timeline's counters, in their order.
  int32_t* outs[] = {out_documents, out_nodes, out_script_listeners};
  // Outputs and keys are paired by position: outs[1], the nodes, gets the counter of the table's
  // second key. This check catches a change in length but not in order, so reordering the table
  // means reordering outs.
  static_assert(std::size(outs) == std::size(kLiveInstanceCountKeys));
  for (size_t i = 0; i < std::size(outs); ++i) {
    *outs[i] = runtime_base::ReadInstanceCounter(kLiveInstanceCountKeys[i].kind);
  }
  return ResponseStatus::Success();
}

}  // namespace engine
