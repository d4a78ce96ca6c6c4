// InstanceCountAgent: serves the object counters domain, whose one command tells the tool how
// many documents, nodes and script event listeners are alive in the process, read from the
// live-instance counters (runtime_base/trace/instance_counters.h) at the time of the call, in the
// order and under the keys of the timeline's counters event (kLiveInstanceCountKeys).
//
//   engine::InstanceCountAgent agent;
//   connection.AddAgent(&agent);
//   ... ObjectCounters.readCounters   // {"documents": 2, "nodes": 40, "scriptListeners": 3}
//
// The counts are the process's, not the page's. The agent keeps no state, watches nothing and
// sends no notifications. Main thread only.

#ifndef ENGINE_INSPECTOR_OBJECT_COUNTERS_AGENT_H_
#define ENGINE_INSPECTOR_OBJECT_COUNTERS_AGENT_H_

#include <stdint.h>

#include <memory>

#include "engine/inspector/object_counters_bindings.h"
#include "engine/inspector/protocol_agent.h"

namespace engine {

class InstanceCountAgent final : public ProtocolAgent, public ObjectCountersBackend {
 public:
  InstanceCountAgent();
  ~InstanceCountAgent() override;

  // ObjectCountersBackend: always succeeds.
  ResponseStatus ReadCounters(int32_t* out_documents, int32_t* out_nodes,
                              int32_t* out_script_listeners) override;

 protected:
  void WireDomain(ProtocolRouter* router) override;
  ResponseStatus DisableDomain() override;

 private:
  std::unique_ptr<ObjectCountersNotifier> notifier_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_OBJECT_COUNTERS_AGENT_H_
