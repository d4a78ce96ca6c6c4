// The engine's records of one request as the resource traffic agent is told of them (the request
// about to leave, the response with its load information, timing and connection security, the
// document load it belongs to and what started it), and the building of the domain's protocol
// objects from them: the outgoing request, the received response, its timing and security, the
// request's cause and header sets; with the fixed name tables those objects use.
//
//   engine::FetchRequestInfo request;
//   request.url = "https://example.test/a.css";
//   std::unique_ptr<engine::ResourceTrafficRequest> object =
//   engine::BuildOutgoingRequestObject(request); bool blank = true; auto response =
//   engine::BuildReceivedResponseObject(&info, nullptr, &blank);
//
// Main thread.

#ifndef ENGINE_INSPECTOR_RESOURCE_TRAFFIC_OBJECTS_H_
#define ENGINE_INSPECTOR_RESOURCE_TRAFFIC_OBJECTS_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/heap/ref_string.h"
#include "engine/inspector/resource_traffic_bindings.h"
#include "engine/inspector/resource_traffic_records.h"
#include "engine/inspector/resource_traffic_store.h"

namespace engine {

class Document;
class InProcessFrame;
class ScriptStackTrace;

// Header name and value pairs in the order they were set.
using TrafficHeaderMap = std::vector<std::pair<std::string, std::string>>;

// Sets `name` (compared without case) to `value`, in place of an earlier value.
void SetTrafficHeader(TrafficHeaderMap* headers, const std::string& name, const std::string& value);
// The value of `name` (compared without case); null when absent.
const std::string* FindTrafficHeader(const TrafficHeaderMap& headers, const std::string& name);

// Option flags of a request.
inline constexpr int32_t kRequestReportedToolFlag = 0x4;
inline constexpr int32_t kRequestSkipsCachesFlag = 0x40;
// Cache modes a request may be given.
inline constexpr int32_t kCacheModeBypass = 2;
inline constexpr int32_t kCacheModeBypassForMedia = 6;
// The request kind that keeps its cache mode for media destinations.
inline constexpr int32_t kRequestKindKeepsMediaCacheMode = 17;
// The service mode that keeps workers out of a request.
inline constexpr int32_t kServiceModeNone = 2;

struct FetchRequestInfo {
  std::string url;
  std::string method = "GET";
  TrafficHeaderMap headers;
  // The body's parts, flattened in order; none: no body.
  std::vector<std::string> body_parts;
  bool has_body = false;
  // Load priority 0 (lowest) to 4 (highest).
  int32_t priority = 2;
  int32_t referrer_policy = 2;
  int32_t option_flags = 0;
  int32_t cache_mode = 0;
  int32_t destination_class = 0;
  int32_t request_kind = 0;
  int32_t service_mode = 0;
  // How the request is classed for mixed content in the frame that sends it.
  int32_t mixed_content_class = 0;
  // Set through its own operation: the request's tagging header value.
  std::string tagging_header;
  void SetTaggingHeader(const std::string& value) { tagging_header = value; }
};

// Load timing: the base time (seconds) and marks 1 to 15 (seconds; 0 when not reached).
struct LoadTimingRecord {
  double base_time = 0;
  double marks[16] = {};
  // Milliseconds from the base time; -1 for a mark not reached.
  double Relative(int32_t mark) const {
    return marks[mark] == 0 ? -1 : (marks[mark] - base_time) * 1000.0;
  }
};

// What the network layer says of the exchange beyond the response itself.
struct LoadInformation {
  int32_t status_code = 0;
  std::string status_text;
  TrafficHeaderMap response_headers;
  std::string response_headers_text;
  TrafficHeaderMap request_headers;
  std::string request_headers_text;
  std::string protocol;
};

struct ConnectionSecurityGroup {
  std::string texts[7];
  std::vector<std::string> names;
  int64_t first_number = 0;
  int64_t second_number = 0;
  struct Entry {
    std::string texts[7];
    int64_t number = 0;
  };
  std::vector<Entry> entries;
};

struct FetchResponseInfo {
  bool is_null = false;
  std::string url;
  int32_t status = 0;
  bool not_modified = false;
  std::string status_text;
  TrafficHeaderMap headers;
  std::string mime_type;
  std::string text_encoding;
  bool connection_reused = false;
  uint32_t connection_number = 0;
  std::string peer_text;
  int32_t peer_number = 0;
  bool from_disk_cache = false;
  uint8_t from_worker = 0;
  int64_t encoded_data_length = 0;
  std::unique_ptr<LoadTimingRecord> timing;
  std::unique_ptr<LoadInformation> load_information;
  bool carries_first_protocol = false;
  bool has_protocol_version = false;
  int32_t protocol_version = 0;
  int32_t security_state = 0;
  ConnectionSecurityGroup security;
  std::vector<std::string> connection_chain;
  std::shared_ptr<ResourceTrafficDownload> body_blob;

  // 304 when the response says not modified, else its status.
  int32_t HttpStatusCode() const { return not_modified ? 304 : status; }
};

// The document load a request belongs to.
struct DocumentLoadState {
  InProcessFrame* frame = nullptr;
  std::string url;
  // The load is not shown to tools.
  bool ignore = false;
  // The loader's number; 0 until it is first asked for.
  int32_t loader_number = 0;
};

// What started a request: the initiator's kind name and the markup position it came from.
struct RequestInitiatorInfo {
  RefString kind_name;
  int32_t line = -1;
  int32_t column = -1;
  bool preload = false;
};

// Initiator kind names with a role of their own.
inline constexpr char kIgnoredInitiatorKind[] = "internal";
inline constexpr char kDocumentInitiatorKind[] = "document";
inline constexpr char kScriptRequestInitiatorKind[] = "xmlhttprequest";

// Cause kinds.
inline constexpr char kScriptCauseKind[] = "script";
inline constexpr char kParserCauseKind[] = "parser";
inline constexpr char kOtherCauseKind[] = "other";

const char* PriorityName(int32_t priority);
// Policy 1 reads like 6 while `strict_setting` is on.
const char* ReferrerPolicyName(int32_t policy, bool strict_setting);
const char* BlockedReasonName(int32_t reason);
const char* MixedContentClassName(int32_t classification);
// The thirteen request kind names; code 12 and unknown codes share the last.
const char* TrafficKindName(int32_t kind);
// A resource kind of the engine (0 to 12) as a request kind code.
int32_t KindForResourceKind(int32_t resource_kind);

// A copy of the map as a headers object, one text member per header in order.
std::unique_ptr<ProtocolObject> BuildHeadersObject(const TrafficHeaderMap& headers);
std::unique_ptr<ResourceTrafficTiming> BuildLoadTimingObject(const LoadTimingRecord& timing);
std::unique_ptr<ResourceTrafficRequest> BuildOutgoingRequestObject(const FetchRequestInfo& request);
// Null for a null response. `blank`, when given, is set true exactly when the status is 0 and
// neither a MIME type nor a header is known.
std::unique_ptr<ResourceTrafficResponse> BuildReceivedResponseObject(
    const FetchResponseInfo* response, const ResourceTrafficCachedResource* resource, bool* blank);
// A script stack as the protocol's stack object (zero-based lines and columns).
std::unique_ptr<ProtocolValue> BuildStackObject(const ScriptStackTrace& trace);
// The running script's stack when there is one; else the position of the nearest parsing
// document, climbing to the documents that own the frames; else the other-cause kind.
std::unique_ptr<ResourceTrafficInitiator> BuildRequestCause(Document* document,
                                                            const RequestInitiatorInfo& initiator);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_RESOURCE_TRAFFIC_OBJECTS_H_
