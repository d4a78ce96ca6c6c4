// ResourceTrafficAgent: serves the resource traffic domain. Enabled, it stands in the page's
// InstrumentingAgents, and the engine calls its hooks at each step of a request: before it is
// sent (the agent applies the tool's extra headers, cache and dispatch overrides and tags it),
// when it is blocked or its priority changes, when the response and its data arrive, when it
// finishes or fails; around script requests (recorded so they can be replayed) and fetches; for
// sockets and for the stream messages of linked script clients. Each request's body is kept in a
// ResourceTrafficStore within the store's two limits and handed back on request; other agents
// read a URL's content as the document loaded it through FetchResourceContent. The settings the
// tool gives live in the agent's state object, so a restored connection finds them again.
//
//   engine::ResourceTrafficAgent agent(&frames, &link);
//   connection.AddAgent(&agent);                       // attach: domain wired, state found
//   // ResourceTraffic.enable                          // now in the hook set
//   agent.OnWillSendRequest(frame, 7, &load, &request, nullptr, initiator);
//   agent.OnResponse(frame, 7, &load, response, nullptr);
//   agent.OnDataReceived(7, bytes, size);
//   agent.OnLoadFinished(7, 0, size);
//
// Main thread; no locks.

#ifndef ENGINE_INSPECTOR_RESOURCE_TRAFFIC_AGENT_H_
#define ENGINE_INSPECTOR_RESOURCE_TRAFFIC_AGENT_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/heap/ref_string.h"
#include "engine/inspector/protocol_agent.h"
#include "engine/inspector/resource_traffic_agent_commands.h"
#include "engine/inspector/resource_traffic_bindings.h"
#include "engine/inspector/resource_traffic_engine_link.h"
#include "engine/inspector/resource_traffic_objects.h"
#include "engine/inspector/resource_traffic_store.h"

namespace engine {

class Document;
class ExecutionContext;
class InProcessFrame;
class InspectedFrames;

// The names of the headers the agent sets on every outgoing request after reporting it.
inline constexpr char kTaggingHeaderName[] = "X-Kiln-Inspection-Tag";
inline constexpr char kRequestIdHeaderName[] = "X-Kiln-Inspection-Request-Id";

// The request kind code of script requests, documents and everything else.
inline constexpr int32_t kTrafficKindDocument = 0;
inline constexpr int32_t kTrafficKindScript = 5;
inline constexpr int32_t kTrafficKindScriptRequest = 7;
inline constexpr int32_t kTrafficKindOther = 12;

inline constexpr const char* kNoRecordForBodyMessage = kNoResourceWithIdMessage;
inline constexpr char kBodyEvictedMessage[] = "the resource's body was evicted from the store";
inline constexpr const char* kNoBodyFoundMessage = kNoBodyDataMessage;
inline constexpr char kBlobReadFailedMessage[] = "the resource's body could not be read";
inline constexpr char kBlobDecodeFailedMessage[] = "the resource's body could not be decoded";
inline constexpr char kBadReplayMethodMessage[] = "the recorded request's method is not a token";
inline constexpr char kBadReplayUrlMessage[] = "the recorded request's URL is not valid";
inline constexpr char kBadReplayHeaderMessage[] =
    "a recorded request header has a name that is not a token or a value with a line break";

// Console texts of finished script requests and fetches.
inline constexpr char kScriptRequestFailedPrefix[] = "Script request failed: ";
inline constexpr char kScriptRequestFinishedPrefix[] = "Script request finished: ";
inline constexpr char kFetchFinishedPrefix[] = "Fetch finished: ";
inline constexpr char kConsoleSeparator[] = " \"";
inline constexpr char kConsoleClosing[] = "\".";

// True when each wildcard-separated piece of `pattern` occurs in `url`, in order; unanchored; a
// pattern of no pieces matches everything.
bool MatchesWildcardPattern(const RefString& url, const RefString& pattern);
// The connection kind code of a name; 9 for an unknown one.
int32_t ParseConnectionType(const RefString& text);

// Reads a blob body and answers the body command once, on a later task, then deletes itself.
class BodyBlobReader {
 public:
  using Callback = ResourceTrafficBackend::GetStoredBodyCallback;
  BodyBlobReader(std::shared_ptr<ResourceTrafficDownload> blob, RefString mime_type,
                 RefString text_encoding, std::unique_ptr<Callback> callback, uint64_t limit);
  ~BodyBlobReader();
  // Starts the read; the answer comes from a later task (at once without a task runner).
  static void Start(std::unique_ptr<BodyBlobReader> reader, ExecutionContext* context);

  // The read's steps, also used by tests.
  void DataReceived(const uint8_t* bytes, size_t length);
  void Finished();
  void Failed();

 private:
  // Reads the whole blob; false when it cannot be read.
  bool ReadAll();

  std::shared_ptr<ResourceTrafficDownload> blob_;
  RefString mime_type_;
  RefString text_encoding_;
  std::unique_ptr<Callback> callback_;
  uint64_t limit_;
  std::unique_ptr<std::vector<uint8_t>> received_;
};

class ResourceTrafficAgent final : public ProtocolAgent, public ResourceTrafficBackend {
 public:
  // `frames` (may be null in tests: no frame is found) and `link` (may be null) outlive the agent.
  ResourceTrafficAgent(InspectedFrames* frames, ResourceTrafficEngineLink* link);
  ~ResourceTrafficAgent() override;

  ResourceTrafficStore* store() { return &store_; }
  ResourceTrafficNotifier* notifier() { return notifier_.get(); }
  bool enabled() const;
  RefString identity_override() const;
  const ProtocolObject* extra_headers() const;
  const ProtocolObject* blocked_patterns() const;
  bool request_logging() const;
  bool load_mode_override() const;
  bool dispatch_mode_override() const;

  // ProtocolAgent.
  void Restore() override;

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

  // Settings read by the engine.
  void ApplyUserAgentOverride(RefString* user_agent) const;
  void ReportCacheDisabled(bool* disabled) const;
  bool IsCacheBypassed() const;
  void ShouldBlockRequest(const FetchRequestInfo& request, bool* blocked) const;
  void SetTaggingHeaderValue(const RefString& text) { tagging_header_ = text; }
  // The content of `url` as `document` loaded it: the fetcher's resource, the shared cache's, or
  // the store's first record of that URL (whose content may be null when purged).
  bool FetchResourceContent(Document* document, const std::string& url, RefString* text,
                            bool* base64);

  // Request reporting.
  void OnWillSendRequest(InProcessFrame* frame, uint32_t identifier, DocumentLoadState* load,
                         FetchRequestInfo* request, const FetchResponseInfo* redirect,
                         const RequestInitiatorInfo& initiator);
  void ReportRequestStarting(InProcessFrame* frame, uint32_t identifier, DocumentLoadState* load,
                             FetchRequestInfo* request, const FetchResponseInfo* redirect,
                             const RequestInitiatorInfo& initiator);
  void OnRequestBlocked(InProcessFrame* frame, uint32_t identifier, FetchRequestInfo* request,
                        DocumentLoadState* load, const RequestInitiatorInfo& initiator,
                        int32_t reason);
  void OnPriorityChanged(uint32_t identifier, int32_t priority);
  void OnRequestReported(uint32_t identifier);
  void OnResponse(InProcessFrame* frame, uint32_t identifier, DocumentLoadState* load,
                  const FetchResponseInfo& response, const ResourceTrafficCachedResource* resource);
  void OnDataReceived(uint32_t identifier, const uint8_t* bytes, size_t length);
  void OnEncodedDataLength(uint32_t identifier, int64_t length);
  void OnLoadFinished(uint32_t identifier, double finish_time, int64_t encoded_data_length);
  void OnLoadFailed(uint32_t identifier, const RefString& error_text, bool cancelled);
  void OnContentAvailable(uint32_t identifier, const RefString& text);
  void MarkRecordKind5(uint32_t identifier);
  void OnMainFrameCommitted(const void* unused, DocumentLoadState* load);
  void OnNavigationScheduled(InProcessFrame* frame, double delay);
  void OnScheduledNavigationCleared(InProcessFrame* frame);
  void OnNavigationStarted(InProcessFrame* frame);
  void OnNavigationEnded(InProcessFrame* frame);

  // Script requests and fetches. A script request and its client are known by address.
  void OnScriptRequestOpening(const void* script_request, ExecutionContext* context,
                              const void* client, const RefString& method, const std::string& url,
                              bool asynchronous, const std::vector<uint8_t>* body,
                              const TrafficHeaderMap& headers, bool with_credentials);
  void OnScriptRequestLinked(uint32_t identifier, const void* client);
  void OnScriptRequestFinished(const void* context, const void* script_request, const void* client,
                               const RefString& method, const std::string& url, bool succeeded);
  void OnFetchFinished(const void* context, const void* client, const RefString& method,
                       const std::string& url);
  void ForgetScriptClient(const void* client);
  void OnScriptRequestGone(const void* client);
  void OnClientGone(const void* client);
  void ReleaseReplayedRequest(const void* script_request);
  // The release timer's work: drops the finished replayed requests.
  void ReleaseFinishedReplays();
  // The script context `context` went: its recorded requests can no longer be replayed.
  void OnContextDestroyed(const ExecutionContext* context);

  // Body reading.
  bool CanReadBodyBlob(const RefString& request_id) const;
  void ReadBodyBlob(const RefString& request_id, std::unique_ptr<GetStoredBodyCallback> callback);
  ResponseStatus GetConnectionChain(const RefString& origin,
                                    std::unique_ptr<std::vector<RefString>>* out_chain) {
    return GetOriginStringList(origin, out_chain);
  }

  // Sockets and streams.
  struct SocketHandshake {
    TrafficHeaderMap headers;
    std::string headers_text;
    int32_t status = 0;
    std::string status_text;
  };
  void OnSocketCreated(Document* document, uint32_t identifier, const std::string& url);
  void OnSocketHandshakeRequest(const void* context, uint32_t identifier,
                                const SocketHandshake& request);
  void OnSocketHandshakeResponse(const void* context, uint32_t identifier,
                                 const SocketHandshake* request, const SocketHandshake& response);
  void OnSocketClosed(const void* context, uint32_t identifier);
  void OnSocketMessageReceived(uint32_t identifier, int32_t operation_code, bool masked,
                               const uint8_t* payload, size_t length);
  void OnSocketMessageSent(uint32_t identifier, int32_t operation_code, bool masked,
                           const uint8_t* payload, size_t length);
  void OnSocketError(uint32_t identifier, const RefString& message);
  void OnStreamMessage(const void* client, const RefString& first, const RefString& second,
                       const RefString& third);

  // For tests.
  size_t replay_count() const { return replays_.size(); }
  size_t release_count() const { return releases_.size(); }
  bool HasClientEntry(const void* client) const { return clients_.count(client) != 0; }
  static RefString RequestIdFor(uint32_t identifier);

 protected:
  void WireDomain(ProtocolRouter* router) override;
  ResponseStatus DisableDomain() override { return Disable(); }

 private:
  bool Sending() const { return notifier_ != nullptr && notifier_->channel() != nullptr; }
  RefString LoaderIdFor(DocumentLoadState* load) const;
  RefString FrameIdFor(InProcessFrame* frame) const;
  void ReportFinishedToConsole(const char* prefix, const RefString& method, const std::string& url,
                               uint32_t identifier);
  void MarkNavigation(InProcessFrame* frame, std::set<std::string>* marking,
                      const std::set<std::string>& other);
  void UnmarkNavigation(InProcessFrame* frame, std::set<std::string>* marking,
                        const std::set<std::string>& other);
  void ClearPendingClient();
  void SendSocketMessage(bool received, uint32_t identifier, int32_t operation_code, bool masked,
                         const uint8_t* payload, size_t length);

  InspectedFrames* frames_;
  ResourceTrafficEngineLink* link_;
  std::unique_ptr<ResourceTrafficNotifier> notifier_;
  RefString tagging_header_;
  ResourceTrafficStore store_;
  const void* pending_client_ = nullptr;
  int32_t pending_kind_ = 0;
  std::unordered_map<const void*, uint32_t> clients_;
  std::shared_ptr<RecordedRequest> pending_replay_;
  std::map<std::string, std::unique_ptr<ResourceTrafficInitiator>> navigation_causes_;
  std::set<std::string> scheduled_navigations_;
  std::set<std::string> navigations_;
  std::map<const void*, std::shared_ptr<void>> replays_;
  std::vector<std::shared_ptr<void>> releases_;
  bool release_timer_started_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_RESOURCE_TRAFFIC_AGENT_H_
