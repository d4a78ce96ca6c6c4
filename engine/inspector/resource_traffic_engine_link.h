// ResourceTrafficEngineLink: what the resource traffic agent asks of the engine's loading side:
// hear that the agent joined or left the loads it watches, override the connection state the
// page reports, issue a recorded script request again (on a later task, never inside the
// command), evict the shared resource cache, and find the resources a document's fetcher or the
// shared cache hold by URL. The page's inspection session implements it over the page's loader;
// RecordingResourceTrafficEngineLink keeps every call so that the agent can be checked.
//
//   engine::RecordingResourceTrafficEngineLink link;
//   engine::ResourceTrafficAgent agent(&frames, &link);
//   ... ResourceTraffic.emulateConditions ...
//   link.calls;   // {"override online=1 kind=6 bandwidth=..."}
//
// Main thread.

#ifndef ENGINE_INSPECTOR_RESOURCE_TRAFFIC_ENGINE_LINK_H_
#define ENGINE_INSPECTOR_RESOURCE_TRAFFIC_ENGINE_LINK_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/inspector/resource_traffic_store.h"

namespace engine {

class Document;

class ResourceTrafficEngineLink {
 public:
  virtual ~ResourceTrafficEngineLink() = default;
  virtual void JoinLoadHooks() = 0;
  virtual void LeaveLoadHooks() = 0;
  // `kind` is an index of kConnectionKindTexts (resource_traffic_agent_commands.h).
  virtual void SetConnectionOverride(bool online, int32_t kind, double bandwidth) = 0;
  virtual void ClearConnectionOverride() = 0;
  // Issues `request` again as a new script request sent on a later task; the answer keeps it
  // alive until the agent lets it go. Null when the request's script context is gone.
  virtual std::shared_ptr<void> ReplayRequest(const RecordedRequest& request) = 0;
  // The shared resource cache evicts its resources (mode 0: the tool turned caching off; mode 1:
  // the main frame committed with caching off).
  virtual void LoadModeOverrideTurnedOn() = 0;
  virtual void EvictSharedCache(int32_t mode) { (void)mode; }
  // The resource `document`'s fetcher holds for `url`, then the shared cache's; null when none.
  virtual const ResourceTrafficCachedResource* FetcherResource(Document* document,
                                                               const std::string& url) {
    (void)document;
    (void)url;
    return nullptr;
  }
  virtual const ResourceTrafficCachedResource* SharedCacheResource(Document* document,
                                                                   const std::string& url) {
    (void)document;
    (void)url;
    return nullptr;
  }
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
  std::shared_ptr<void> ReplayRequest(const RecordedRequest& request) override {
    calls.push_back("replay " + request.url);
    if (!replay_answer) return nullptr;
    return std::make_shared<int>(static_cast<int>(calls.size()));
  }
  void LoadModeOverrideTurnedOn() override { calls.push_back("load mode on"); }
  void EvictSharedCache(int32_t mode) override { calls.push_back("evict " + std::to_string(mode)); }
  const ResourceTrafficCachedResource* FetcherResource(Document*, const std::string& url) override {
    auto found = fetcher.find(url);
    return found == fetcher.end() ? nullptr : found->second;
  }
  const ResourceTrafficCachedResource* SharedCacheResource(Document*,
                                                           const std::string& url) override {
    auto found = shared_cache.find(url);
    return found == shared_cache.end() ? nullptr : found->second;
  }

  std::vector<std::string> calls;
  bool replay_answer = true;
  std::map<std::string, const ResourceTrafficCachedResource*> fetcher;
  std::map<std::string, const ResourceTrafficCachedResource*> shared_cache;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_RESOURCE_TRAFFIC_ENGINE_LINK_H_
