// OfflineCacheAgent: serves the offline cache domain: lists the inspected frames whose loader keeps
// an offline cache declared by a manifest, answers one frame's manifest address and the whole
// cache, reports a frame's changed cache status while enabled, and reports the network state once
// on each enable.
//
//   engine::OfflineCacheAgent agent(&frames, [](InProcessFrame* frame) { return HostOf(frame); });
//   connection.AddAgent(&agent);
//   ... OfflineCache.enable ...          // one networkStateChanged notification
//   engine::OfflineCacheStatusChanged(frame);   // the engine's hook: a statusChanged notification
//
// A frame's loader is its committed document: a frame without a document has no loader. The
// loader's cache host comes from the lookup; a null lookup, or one that gives no host, means the
// loader keeps no cache (an empty manifest address, no entries, status 0). The frames and the
// hosts the lookup gives must outlive the agent's use of them. Main thread only.

#ifndef ENGINE_INSPECTOR_OFFLINE_CACHE_AGENT_H_
#define ENGINE_INSPECTOR_OFFLINE_CACHE_AGENT_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/heap/ref_string.h"
#include "engine/inspector/offline_cache_bindings.h"
#include "engine/inspector/protocol_agent.h"

namespace runtime_base {
class OfflineCacheHost;
struct OfflineCacheEntryInfo;
}  // namespace runtime_base

namespace engine {

class Document;
class InProcessFrame;
class InspectedFrames;

// The five kind words of a cache entry, in kind order; an entry's kind text joins the words of
// its kinds in this order, with nothing between them.
inline constexpr const char* kOfflineCacheKindWords[] = {"Primary", "Inventory", "Specified",
                                                         "Imported", "Secondary"};

class OfflineCacheAgent final : public ProtocolAgent, public OfflineCacheBackend {
 public:
  // The cache host of a frame's loader; null when the loader keeps none.
  using HostLookup = std::function<const runtime_base::OfflineCacheHost*(InProcessFrame* frame)>;

  explicit OfflineCacheAgent(InspectedFrames* frames, HostLookup hosts = nullptr);
  ~OfflineCacheAgent() override;

  // ProtocolAgent: enables again when the state says so (and reports the network state again).
  void Restore() override;

  // OfflineCacheBackend.
  ResponseStatus ListFramesWithManifest(
      std::unique_ptr<std::vector<std::unique_ptr<OfflineCacheFrame>>>* out_frames) override;
  ResponseStatus Enable() override;
  ResponseStatus GetManifestAddress(const RefString& frame_id,
                                    RefString* out_manifest_url) override;
  ResponseStatus GetCacheForFrame(const RefString& frame_id,
                                  std::unique_ptr<OfflineCacheRecord>* out_cache) override;
  ResponseStatus Disable() override;

  // The engine's hook (reached while enabled): the cache status of `frame`'s loader changed.
  void OnStatusChanged(InProcessFrame* frame);

  bool enabled() const { return GetAgentStateBoolean(kEnabledStateKey); }

  // The entry's protocol record: its address, size and kind text.
  static std::unique_ptr<OfflineCacheEntry> BuildEntry(
      const runtime_base::OfflineCacheEntryInfo& info);

 protected:
  void WireDomain(ProtocolRouter* router) override;
  // Disables and lets the notifier go: the agent leaves the connection.
  ResponseStatus DisableDomain() override;

 private:
  static constexpr char kEnabledStateKey[] = "enabled";

  // The loader (document) of the frame `frame_id` names, or the error to answer.
  ResponseStatus FindFrameLoader(const RefString& frame_id, InProcessFrame** out_frame,
                                 Document** out_loader);
  const runtime_base::OfflineCacheHost* HostOf(InProcessFrame* frame) const;

  InspectedFrames* frames_;
  HostLookup hosts_;
  std::unique_ptr<OfflineCacheNotifier> notifier_;
};

// The cache status of `frame`'s loader changed: the enabled offline cache agents of its page hear
// of it. Nothing happens for a frame of no inspected page.
void OfflineCacheStatusChanged(InProcessFrame* frame);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_OFFLINE_CACHE_AGENT_H_
