// ResourceTrafficStandInAgent: serves the resource traffic domain's commands over a
// ResourceTrafficStore and the settings the tool gives (buffer limits, identity override, extra
// request headers, blocked URL patterns, request logging, the load- and dispatch-mode overrides),
// reaching the loading side through a ResourceTrafficEngineLink. It stands in for the traffic
// agent that reports each request, which takes over these commands and the settings' use in its
// request hook; the validation here (ValidateIdentityOverride, ValidateExtraHeaders) stays for it.
//
//   engine::RecordingResourceTrafficEngineLink link;
//   engine::ResourceTrafficStandInAgent agent(&link);
//   agent.Attach(&router);                  // wires the domain; notifier() then sends events
//   // ResourceTraffic.enable {"maxTotalBufferSize": 1000000}
//   agent.store()->AddEntry(entry);         // what the request hook will do
//
// Main thread.

#ifndef ENGINE_INSPECTOR_RESOURCE_TRAFFIC_AGENT_COMMANDS_H_
#define ENGINE_INSPECTOR_RESOURCE_TRAFFIC_AGENT_COMMANDS_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/heap/ref_string.h"
#include "engine/inspector/protocol_messages.h"
#include "engine/inspector/protocol_value.h"
#include "engine/inspector/resource_traffic_bindings.h"
#include "engine/inspector/resource_traffic_engine_link.h"
#include "engine/inspector/resource_traffic_records.h"
#include "engine/inspector/resource_traffic_store.h"

namespace engine {

class ProtocolRouter;

// The limits an enable without limits takes (bytes).
inline constexpr int32_t kDefaultTrafficTotalLimit = 100 * 1000 * 1000;
inline constexpr int32_t kDefaultTrafficResourceLimit = 10 * 1000 * 1000;
// Connection kinds of emulateConditions, by index.
inline constexpr const char* kConnectionKindTexts[] = {
    "none", "cellular2g", "cellular3g", "cellular4g", "bluetooth",
    "ethernet", "wifi", "wimax", "other"};
// Bytes per second to the engine's bandwidth unit (megabits per second).
inline constexpr double kBandwidthFactor = 8.0 / 1000000.0;

inline constexpr char kForbiddenIdentityMessage[] =
    "the identity text holds a line break or a NUL character";
inline constexpr char kBadHeaderNameMessage[] =
    "a header name is empty or holds a character other than a token character";
inline constexpr char kBadHeaderValueMessage[] =
    "a header value is not a text or holds a line break or a NUL character";
inline constexpr char kNegativeBufferLimitMessage[] = "a buffer limit is negative";
inline constexpr char kNoResourceWithIdMessage[] = "no resource has that id";
inline constexpr char kNoBodyDataMessage[] = "the resource's body is not available";
inline constexpr char kNoRecordedRequestMessage[] = "no recorded request has that id";
inline constexpr char kRequestContextGoneMessage[] = "the request's script context is gone";
inline constexpr char kUnknownConnectionKindMessage[] = "the connection type names no kind";

// Success, or the refusal of a text with CR, LF or NUL.
ResponseStatus ValidateIdentityOverride(const RefString& identity);
// Success when every member's name is a token and its value a text without CR, LF or NUL.
ResponseStatus ValidateExtraHeaders(const ResourceTrafficHeaders& headers);
// The index into kConnectionKindTexts, or -1.
int32_t ConnectionKindFromText(const RefString& text);

class ResourceTrafficStandInAgent final : public ResourceTrafficBackend {
 public:
  explicit ResourceTrafficStandInAgent(ResourceTrafficEngineLink* link);
  ~ResourceTrafficStandInAgent() override;

  // Wires the domain into `router` and makes the notifier on its channel.
  void Attach(ProtocolRouter* router);
  void Detach();

  ResourceTrafficStore* store() { return &store_; }
  ResourceTrafficNotifier* notifier() { return notifier_.get(); }
  bool enabled() const { return enabled_; }
  const RefString& identity_override() const { return identity_; }
  const ProtocolObject* extra_headers() const { return extra_headers_.get(); }
  const ProtocolObject* blocked_patterns() const { return blocked_patterns_.get(); }
  bool request_logging() const { return request_logging_; }
  bool load_mode_override() const { return load_mode_override_; }
  bool dispatch_mode_override() const { return dispatch_mode_override_; }

  // ResourceTrafficBackend.
  ResponseStatus Enable(std::optional<int32_t> max_total_buffer_size,
                        std::optional<int32_t> max_resource_buffer_size) override;
  ResponseStatus Disable() override;
  ResponseStatus SetIdentityOverride(const RefString& identity) override;
  ResponseStatus SetExtraHeaders(std::unique_ptr<ProtocolObject> headers) override;
  void GetStoredBody(const RefString& request_id,
                     std::unique_ptr<GetStoredBodyCallback> callback) override;
  ResponseStatus SetBlockedPatterns(std::unique_ptr<std::vector<RefString>> patterns) override;
  ResponseStatus ReplayRecordedRequest(const RefString& request_id) override;
  ResponseStatus SetRequestLogging(bool enabled) override;
  ResponseStatus QueryFirstCapability(bool* out_result) override;
  ResponseStatus QuerySecondCapability(bool* out_result) override;
  ResponseStatus EmulateConditions(bool offline, double latency, double download_throughput,
                                   double upload_throughput,
                                   std::optional<RefString> connection_type) override;
  ResponseStatus SetLoadModeOverride(bool bypass_cache) override;
  ResponseStatus SetDispatchModeOverride(bool bypass_workers) override;
  ResponseStatus SetBufferLimits(int32_t total_buffer_limit,
                                 int32_t resource_buffer_limit) override;
  ResponseStatus GetOriginStringList(const RefString& origin,
                                     std::unique_ptr<std::vector<RefString>>* out_names) override;

 private:
  ResourceTrafficEngineLink* link_;
  ProtocolRouter* router_ = nullptr;
  std::unique_ptr<ResourceTrafficNotifier> notifier_;
  ResourceTrafficStore store_;
  bool enabled_ = false;
  int32_t total_limit_ = kDefaultTrafficTotalLimit;
  int32_t resource_limit_ = kDefaultTrafficResourceLimit;
  RefString identity_;
  std::unique_ptr<ProtocolObject> extra_headers_;
  std::unique_ptr<ProtocolObject> blocked_patterns_;
  bool request_logging_ = false;
  bool load_mode_override_ = false;
  bool dispatch_mode_override_ = false;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_RESOURCE_TRAFFIC_AGENT_COMMANDS_H_
