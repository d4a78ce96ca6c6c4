/*
 * Reports the offline cache of the inspected frames: which have a manifest, its address, and the
 * cache with its entries. Commands that name a frame resolve it through FindFrameLoader and then
 * ask the lookup passed to the constructor for its cache host; a frame without a host reads as an
 * empty cache, not as an error. Status changes come in through the free function at the end, which
 * hands them to each registered agent. The notifier exists only between WireDomain and
 * DisableDomain, so senders check it first.
 */
#include "engine/inspector/offline_cache_agent.h"

#include <string>
#include <utility>

#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/inspection_probes.h"
#include "engine/inspector/protocol_messages.h"
#include "runtime_base/loader/network_state_source.h"
#include "runtime_base/loader/offline_cache_host.h"

namespace engine {
namespace {

constexpr char kStateKey[] = "offlineCache";

// What a loader without a cache reads as: no manifest, no times, no size, no entries.
runtime_base::OfflineCacheInfo CacheInfoOf(const runtime_base::OfflineCacheHost* host) {
  runtime_base::OfflineCacheInfo info;
  if (host != nullptr) host->FillCacheInfo(&info);
  return info;
}

// Either the host or its status source may be null, and both cases read as 0.
int32_t StatusOf(const runtime_base::OfflineCacheHost* host) {
  const runtime_base::OfflineCacheStatusSource* source =
      host != nullptr ? host->status_source() : nullptr;
  return source != nullptr ? source->Status() : 0;
}

}  // namespace

OfflineCacheAgent::OfflineCacheAgent(InspectedFrames* frames, HostLookup hosts)
    : ProtocolAgent(AgentKind::kOfflineCache, kStateKey),
      frames_(frames),
      hosts_(std::move(hosts)) {}

OfflineCacheAgent::~OfflineCacheAgent() {
  // OfflineCacheStatusChanged calls through the raw pointers in this list, so an agent must not
  // stay there after it is destroyed.
  if (instrumenting_agents() != nullptr) {
    instrumenting_agents()->RemoveAgent(kind(), static_cast<ProtocolAgent*>(this));
  }
}

void OfflineCacheAgent::WireDomain(ProtocolRouter* router) {
  OfflineCacheDispatcher::Wire(router, this);
  notifier_ = std::make_unique<OfflineCacheNotifier>(channel());
}

// Clears the enabled mark before dropping the notifier. After that, the null checks in Enable and
// OnStatusChanged keep anything from being sent.
ResponseStatus OfflineCacheAgent::DisableDomain() {
  ResponseStatus status = Disable();
  notifier_.reset();
  return status;
}

// Enables again if the stored state says so, which also sends the current network state anew. The
// status can be ignored because Enable has no failing path.
void OfflineCacheAgent::Restore() {
  if (GetAgentStateBoolean(kEnabledStateKey)) (void)Enable();
}

ResponseStatus OfflineCacheAgent::Enable() {
  MarkEnabled(kEnabledStateKey);
  // Read under the source's lock: an active override stands in for the observed state.
  bool online = runtime_base::NetworkStateSource::Get().IsOnline();
  // Sends the present state at once, so the tool need not wait for a change to learn it.
  if (notifier_ != nullptr) notifier_->NetworkStateChanged(online);
  return ResponseStatus::Success();
}

ResponseStatus OfflineCacheAgent::Disable() {
  MarkDisabled(kEnabledStateKey);
  return ResponseStatus::Success();
}

// An empty lookup is allowed and means that no frame has a cache.
const runtime_base::OfflineCacheHost* OfflineCacheAgent::HostOf(InProcessFrame* frame) const {
  return hosts_ ? hosts_(frame) : nullptr;
}

// Writes the outputs only on success. An unknown id and a frame without a document are both server
// errors, with different messages.
ResponseStatus OfflineCacheAgent::FindFrameLoader(const RefString& frame_id,
                                                  InProcessFrame** out_frame,
                                                  Document** out_loader) {
  InProcessFrame* frame = ParseProtocolIdentifier(*frames_, frame_id);
  if (frame == nullptr) return ResponseStatus::ServerError(MakeProtocolText(kNoFrameWithIdMessage));
  // The frame's loader is the document its last commit made.
  if (frame->document() == nullptr) {
    return ResponseStatus::ServerError(MakeProtocolText(kFrameHasNoDocumentMessage));
  }
  *out_frame = frame;
  *out_loader = frame->document();
  return ResponseStatus::Success();
}

ResponseStatus OfflineCacheAgent::ListFramesWithManifest(
    std::unique_ptr<std::vector<std::unique_ptr<OfflineCacheFrame>>>* out_frames) {
  *out_frames = std::make_unique<std::vector<std::unique_ptr<OfflineCacheFrame>>>();
  for (InProcessFrame* frame : frames_->Frames()) {
    if (frame->document() == nullptr) continue;
    const runtime_base::OfflineCacheHost* host = HostOf(frame);
    runtime_base::OfflineCacheInfo info = CacheInfoOf(host);
    // Also drops frames without a host, whose default info has an empty address.
    if (info.manifest_address.empty()) continue;
    auto record = std::make_unique<OfflineCacheFrame>();
    record->frame_id = ProtocolIdOfFrame(frame);
    record->manifest_url = MakeProtocolTextFromUtf8(info.manifest_address);
    record->status = StatusOf(host);
    (*out_frames)->push_back(std::move(record));
  }
  return ResponseStatus::Success();
}

// A frame without a cache succeeds with an empty address; only a failed frame lookup is an error.
ResponseStatus OfflineCacheAgent::GetManifestAddress(const RefString& frame_id,
                                                     RefString* out_manifest_url) {
  InProcessFrame* frame = nullptr;
  Document* loader = nullptr;
  ResponseStatus found = FindFrameLoader(frame_id, &frame, &loader);
  if (!found.IsSuccess()) return found;
  *out_manifest_url = MakeProtocolTextFromUtf8(CacheInfoOf(HostOf(frame)).manifest_address);
  return ResponseStatus::Success();
}

ResponseStatus OfflineCacheAgent::GetCacheForFrame(const RefString& frame_id,
                                                   std::unique_ptr<OfflineCacheRecord>* out_cache) {
  InProcessFrame* frame = nullptr;
  Document* loader = nullptr;
  ResponseStatus found = FindFrameLoader(frame_id, &frame, &loader);
  if (!found.IsSuccess()) return found;
  const runtime_base::OfflineCacheHost* host = HostOf(frame);
  runtime_base::OfflineCacheInfo info = CacheInfoOf(host);
  std::vector<runtime_base::OfflineCacheEntryInfo> entries;
  // Without a host the list stays empty, and the record then carries an empty resources vector
  // rather than a null one.
  if (host != nullptr) host->FillEntries(&entries);
  auto record = std::make_unique<OfflineCacheRecord>();
  record->manifest_url = MakeProtocolTextFromUtf8(info.manifest_address);
  // Note: a double holds every size below 2^53 exactly, so a cache above 2 GiB keeps its size.
  record->size = static_cast<double>(info.size);
  // The info only numbers its times: the first is reported as the creation time, the second as the
  // update time.
  record->creation_time = info.first_time;
  record->update_time = info.second_time;
  record->resources = std::make_unique<std::vector<std::unique_ptr<OfflineCacheEntry>>>();
  for (const runtime_base::OfflineCacheEntryInfo& entry : entries) {
    record->resources->push_back(BuildEntry(entry));
  }
  *out_cache = std::move(record);
  return ResponseStatus::Success();
}

std::unique_ptr<OfflineCacheEntry> OfflineCacheAgent::BuildEntry(
    const runtime_base::OfflineCacheEntryInfo& info) {
  auto entry = std::make_unique<OfflineCacheEntry>();
  entry->url = MakeProtocolTextFromUtf8(info.address);
  entry->size = info.size;
  // The order must match kOfflineCacheKindWords, as flag i adds word i. With kind1 and kind3 set,
  // the text is word 0 directly followed by word 2; the loop adds no separator, and no flags give
  // an empty text.
  const bool kinds[] = {info.kind1, info.kind2, info.kind3, info.kind4, info.kind5};
  std::string text;
  for (size_t i = 0; i < std::size(kinds); ++i) {
    if (kinds[i]) text += kOfflineCacheKindWords[i];
  }
  entry->type = MakeProtocolTextFromUtf8(text);
  return entry;
}

void OfflineCacheAgent::OnStatusChanged(InProcessFrame* frame) {
  if (frame == nullptr || frame->document() == nullptr) return;
  const runtime_base::OfflineCacheHost* host = HostOf(frame);
  int32_t status = StatusOf(host);
  runtime_base::OfflineCacheInfo info = CacheInfoOf(host);
  RefString frame_id = ProtocolIdOfFrame(frame);
  if (notifier_ == nullptr || notifier_->channel() == nullptr) return;
  notifier_->StatusChanged(frame_id, MakeProtocolTextFromUtf8(info.manifest_address), status);
}

void OfflineCacheStatusChanged(InProcessFrame* frame) {
  InstrumentingAgents* agents = InstrumentingAgentsForFrame(frame);
  // Leaves early when the frame has no agents or none of this kind is registered.
  if (agents == nullptr || !agents->HasAgents(AgentKind::kOfflineCache)) return;
  for (void* agent : agents->AgentList(AgentKind::kOfflineCache)) {
    // The list holds untyped pointers to the ProtocolAgent base. They must be cast back to that
    // type first and only then down to the agent, since a direct cast could give a wrong address
    // if the base is not at the start of the object.
    static_cast<OfflineCacheAgent*>(static_cast<ProtocolAgent*>(agent))->OnStatusChanged(frame);
  }
}

}  // namespace engine
