// ResourceTrafficEngineLink: what the resource traffic domain's commands ask of the engine's loading
// side: join or leave the set of agents that see each load, override the connection state the
// page reports, issue a recorded script request again, and the one further call into the resource
// layer when the load-mode override is turned on. The traffic agent that reports each request
// implements it over the engine's loader; until then RecordingResourceTrafficEngineLink stands in,
// keeping every call so that the commands can be checked.
//
//   engine::RecordingResourceTrafficEngineLink link;
//   engine::ResourceTrafficStandInAgent agent(&link);
//   ... ResourceTraffic.emulateConditions ...
//   link.calls;   // {"override online=1 kind=6 bandwidth=..."}
//
// Main thread.

#ifndef ENGINE_INSPECTOR_RESOURCE_TRAFFIC_ENGINE_LINK_H_
#define ENGINE_INSPECTOR_RESOURCE_TRAFFIC_ENGINE_LINK_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/inspector/resource_traffic_store.h"

namespace engine {

class ResourceTrafficEngineLink {
 public:
  virtual ~ResourceTrafficEngineLink() = default;
  virtual void JoinLoadHooks() = 0;
  virtual void LeaveLoadHooks() = 0;
  // `kind` is an index of kConnectionKindTexts (resource_traffic_agent_commands.h).
  virtual void SetConnectionOverride(bool online, int32_t kind, double bandwidth) = 0;
  virtual void ClearConnectionOverride() = 0;
  // False when the request's script context is gone.
  virtual bool ReplayRequest(const RecordedRequest& request) = 0;
  virtual void LoadModeOverrideTurnedOn() = 0;
};

// Keeps a line of text for every call, in order.
class RecordingResourceTrafficEngineLink final : public ResourceTrafficEngineLink {
 public:
  void JoinLoadHooks() override { calls.push_back("join"); }
  void LeaveLoadHooks() override { calls.push_back("leave"); }
  void SetConnectionOverride(bool online, int32_t kind, double bandwidth) override {
    calls.push_back("override online=" + std::to_string(online ? 1 : 0) +
                    " kind=" + std::to_string(kind) + " bandwidth=" + std::to_string(bandwidth));
  }
  void ClearConnectionOverride() override { calls.push_back("clear override"); }
  bool ReplayRequest(const RecordedRequest& request) override {
    calls.push_back("replay " + request.url);
    return replay_answer;
  }
  void LoadModeOverrideTurnedOn() override { calls.push_back("load mode on"); }

  std::vector<std::string> calls;
  bool replay_answer = true;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_RESOURCE_TRAFFIC_ENGINE_LINK_H_
