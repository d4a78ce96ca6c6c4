/*
 * Turns the loader's request, response, timing and call-stack records into the protocol objects a
 * traffic tool receives, and the loader's numeric codes into protocol text. The response builder
 * is the centre: it merges what the response itself says with the optional load information, then
 * calls the header and timing builders for the nested parts. The cause builder works out what
 * started a request, from the running script first and the parsing documents second. The functions
 * keep no state between calls; the builders hand back newly made objects that the caller owns.
 * Optional fields are left unset when their source is empty.
 */
#include "engine/inspector/resource_traffic_objects.h"

#include <algorithm>
#include <utility>

#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_readers.h"
#include "engine/inspector/protocol_value.h"

namespace engine {
namespace {

RefString Utf8Text(const std::string& text) { return MakeProtocolTextFromUtf8(text); }

// Folds ASCII letters alone, by adding 32 ('A' is 65, 'a' is 97); other bytes must match exactly,
// and the locale plays no part. The sizes must be compared first, because std::equal is given no
// end for `b` and would read past a shorter one.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

// The names of the first protocol flag and of protocol versions 1 to 3 (0: unknown).
constexpr char kFirstProtocolName[] = "data";
// Indexed by the version code itself, so the order matters: code 3 gives "http/1.1". The reader
// maps codes outside 1 to 3 to entry 0 before indexing.
constexpr const char* kProtocolVersionNames[] = {"unknown", "http/0.9", "http/1.0", "http/1.1"};

}  // namespace

// Overwrites the first header whose name matches whatever its case, keeping its place and its
// stored spelling: setting "Content-Type" over "content-type" changes the value and leaves the
// name in lower case. A name not found goes to the end, so the order of arrival is kept.
void SetTrafficHeader(TrafficHeaderMap* headers, const std::string& name,
                      const std::string& value) {
  for (auto& header : *headers) {
    if (SameNameIgnoringCase(header.first, name)) {
      header.second = value;
      return;
    }
  }
  headers->emplace_back(name, value);
}

// The answer points into `headers` itself, so it lasts no longer than that list's entry does. Null
// means no such header, which differs from a header with an empty value.
const std::string* FindTrafficHeader(const TrafficHeaderMap& headers, const std::string& name) {
  for (const auto& header : headers) {
    if (SameNameIgnoringCase(header.first, name)) return &header.second;
  }
  return nullptr;
}

const char* PriorityName(int32_t priority) { return LoadLevelText(priority); }

const char* ReferrerPolicyName(int32_t policy, bool strict_setting) {
  return ReferrerPolicyText(policy, strict_setting);
}

const char* BlockedReasonName(int32_t reason) {
  switch (reason) {
    case 0:
      return "csp";
    case 1:
      return "mixed-content";
    // The same text as the origin key.
    case 2:
      return "origin";
    case 3:
      return "inspector";
    case 4:
      return "subresource-filter";
    default:
      return kOtherCauseKind;
  }
}

const char* MixedContentClassName(int32_t classification) {
  return RequestClassificationText(classification);
}

// Index 12 doubles as the fallback: negative numbers and those from 12 up give "Other". A new name
// needs both the bound and the fallback index moved along with the table.
const char* TrafficKindName(int32_t kind) {
  static constexpr const char* kNames[] = {
      "Document", "Stylesheet", "Image",       "Media",     "Font",     "Script", "TextTrack",
      "XHR",      "Fetch",      "EventSource", "WebSocket", "Manifest", "Other"};
  return kind >= 0 && kind < 12 ? kNames[kind] : kNames[12];
}

// Maps the loader's resource kinds to indexes of the table in TrafficKindName, so both must change
// together. For example, 3 becomes 5, "Script", and both 2 and 7 become 1, "Stylesheet". Kinds 7
// to 10 ("XHR" to "WebSocket") never come out of here, since a resource kind alone doesn't yield
// them.
int32_t KindForResourceKind(int32_t resource_kind) {
  switch (resource_kind) {
    case 0:
    case 10:
      return 0;
    case 1:
      return 2;
    case 2:
    case 7:
      return 1;
    case 3:
      return 5;
    case 4:
      return 3;
    case 9:
      return 6;
    case 11:
      return 4;
    case 12:
      return 11;
    default:
      return 12;
  }
}

// An empty list gives an empty object, not null, so callers can assign the result without a check.
std::unique_ptr<ProtocolObject> BuildHeadersObject(const TrafficHeaderMap& headers) {
  auto object = std::make_unique<ProtocolObject>();
  for (const auto& header : headers)
    object->Put(Utf8Text(header.first), MakeProtocolString(Utf8Text(header.second)));
  return object;
}

// The numbers are positions in the record's marks, and they don't follow the order of the fields:
// the ssl pair sits at 12 and 13, the end of the received headers at 11. `request_time` carries
// the base time as it stands, while most other fields go through Relative.
std::unique_ptr<ResourceTrafficTiming> BuildLoadTimingObject(const LoadTimingRecord& timing) {
  auto object = std::make_unique<ResourceTrafficTiming>();
  object->request_time = timing.base_time;
  object->proxy_start = timing.Relative(1);
  object->proxy_end = timing.Relative(2);
  object->dns_start = timing.Relative(3);
  object->dns_end = timing.Relative(4);
  object->connect_start = timing.Relative(5);
  object->connect_end = timing.Relative(6);
  object->ssl_start = timing.Relative(12);
  object->ssl_end = timing.Relative(13);
  object->worker_start = timing.Relative(7);
  object->worker_ready = timing.Relative(8);
  object->send_start = timing.Relative(9);
  object->send_end = timing.Relative(10);
  // Marks 14 and 15 are already relative.
  object->push_start = timing.marks[14];
  object->push_end = timing.marks[15];
  object->receive_headers_end = timing.Relative(11);
  return object;
}

std::unique_ptr<ResourceTrafficRequest> BuildOutgoingRequestObject(
    const FetchRequestInfo& request) {
  auto object = std::make_unique<ResourceTrafficRequest>();
  object->url = Utf8Text(request.url);
  object->method = Utf8Text(request.method);
  object->headers = BuildHeadersObject(request.headers);
  object->initial_priority = MakeProtocolText(PriorityName(request.priority));
  object->referrer_policy = MakeProtocolText(ReferrerPolicyName(request.referrer_policy, false));
  // The parts are joined with nothing between them. A body whose parts add up to no bytes leaves
  // `post_data` unset, as if there were no body.
  if (request.has_body) {
    std::string flat;
    for (const std::string& part : request.body_parts) flat += part;
    if (!flat.empty()) object->post_data = Utf8Text(flat);
  }
  return object;
}

// Gives null for a missing or null response, and then leaves `*blank` untouched, so the caller
// must set it beforehand. `resource` and `blank` may both be null.
std::unique_ptr<ResourceTrafficResponse> BuildReceivedResponseObject(
    const FetchResponseInfo* response, const ResourceTrafficCachedResource* resource, bool* blank) {
  if (response == nullptr || response->is_null) return nullptr;
  const LoadInformation* load = response->load_information.get();
  auto object = std::make_unique<ResourceTrafficResponse>();
  object->url = Utf8Text(response->url);
  // Status and text are taken as a pair from one source, so a code never appears beside the other
  // source's text. A status of 0 in the load information counts as not filled in.
  if (load != nullptr && load->status_code != 0) {
    object->status = load->status_code;
    object->status_text = Utf8Text(load->status_text);
  } else {
    object->status = response->HttpStatusCode();
    object->status_text = Utf8Text(response->status_text);
  }
  // An empty header list in the load information also falls back to the response's own. The list
  // chosen here decides `*blank` below as well.
  const TrafficHeaderMap& headers = load != nullptr && !load->response_headers.empty()
                                        ? load->response_headers
                                        : response->headers;
  object->headers = BuildHeadersObject(headers);
  object->security_state = MakeProtocolText(SecurityStateText(response->security_state));
  // Works on a copy, since the resource's MIME type may stand in for an empty one without changing
  // the response.
  std::string mime_type = response->mime_type;
  if (mime_type.empty() && resource != nullptr)
    mime_type = RefStringToUtf8(resource->ResponseMimeType());
  object->mime_type = Utf8Text(mime_type);
  // Must come after the fallbacks above: a MIME type supplied by the resource, or a status
  // supplied by the load information, is enough to make the answer not blank.
  if (blank != nullptr) *blank = object->status == 0 && mime_type.empty() && headers.empty();
  object->connection_reused = response->connection_reused;
  object->connection_id = response->connection_number;
  object->from_disk_cache = response->from_disk_cache;
  object->from_service_worker = response->from_worker != 0;
  object->encoded_data_length = static_cast<double>(response->encoded_data_length);
  if (response->timing != nullptr) object->timing = BuildLoadTimingObject(*response->timing);
  if (load != nullptr) {
    if (!load->response_headers_text.empty())
      object->headers_text = Utf8Text(load->response_headers_text);
    if (!load->request_headers.empty())
      object->request_headers = BuildHeadersObject(load->request_headers);
    if (!load->request_headers_text.empty())
      object->request_headers_text = Utf8Text(load->request_headers_text);
  }
  // The port is set only along with an address, so it never appears alone.
  if (!response->peer_text.empty()) {
    object->remote_ip_address = Utf8Text(response->peer_text);
    object->remote_port = response->peer_number;
  }
  // The first source that knows the protocol wins: the load information, the first-protocol flag,
  // the version code, then the URL's scheme. The text for security state 0 counts as no answer, so
  // that it doesn't hide the later sources.
  if (load != nullptr && !load->protocol.empty() && load->protocol != SecurityStateText(0)) {
    object->protocol = Utf8Text(load->protocol);
  } else if (response->carries_first_protocol) {
    object->protocol = MakeProtocolText(kFirstProtocolName);
  } else if (response->has_protocol_version) {
    int32_t code = response->protocol_version;
    object->protocol = MakeProtocolText(kProtocolVersionNames[code >= 1 && code <= 3 ? code : 0]);
  } else {
    // Takes what precedes the first colon, so a URL starting with "https:" gives "https". Without
    // a colon the field is set to empty text, not left unset.
    size_t colon = response->url.find(':');
    object->protocol =
        Utf8Text(colon == std::string::npos ? std::string() : response->url.substr(0, colon));
  }
  // Below state 2 `security_details` stays unset. From there on, the positions in `texts` are
  // fixed by meaning; entries 2 and 4 are optional and skipped when empty, while the others are
  // sent even if empty.
  if (response->security_state >= 2) {
    const ConnectionSecurityGroup& group = response->security;
    auto details = std::make_unique<ResourceTrafficSecurityDetails>();
    details->protocol = Utf8Text(group.texts[0]);
    details->key_exchange = Utf8Text(group.texts[1]);
    if (!group.texts[2].empty()) details->key_exchange_group = Utf8Text(group.texts[2]);
    details->cipher = Utf8Text(group.texts[3]);
    if (!group.texts[4].empty()) details->mac = Utf8Text(group.texts[4]);
    details->certificate_id = 0;
    details->subject_name = Utf8Text(group.texts[5]);
    details->san_list = std::make_unique<std::vector<RefString>>();
    for (const std::string& name : group.names) details->san_list->push_back(Utf8Text(name));
    details->issuer = Utf8Text(group.texts[6]);
    details->valid_from = static_cast<double>(group.first_number);
    details->valid_to = static_cast<double>(group.second_number);
    details->stamp_list =
        std::make_unique<std::vector<std::unique_ptr<ResourceTrafficSecurityStamp>>>();
    for (const ConnectionSecurityGroup::Entry& entry : group.entries) {
      auto stamp = std::make_unique<ResourceTrafficSecurityStamp>();
      stamp->status = Utf8Text(entry.texts[0]);
      stamp->origin = Utf8Text(entry.texts[1]);
      stamp->log_description = Utf8Text(entry.texts[2]);
      stamp->log_id = Utf8Text(entry.texts[3]);
      stamp->timestamp = static_cast<double>(entry.number);
      stamp->hash_algorithm = Utf8Text(entry.texts[4]);
      stamp->signature_algorithm = Utf8Text(entry.texts[5]);
      stamp->signature_data = Utf8Text(entry.texts[6]);
      details->stamp_list->push_back(std::move(stamp));
    }
    object->security_details = std::move(details);
  }
  return object;
}

std::unique_ptr<ProtocolValue> BuildStackObject(const ScriptStackTrace& trace) {
  auto frames = std::make_unique<ProtocolArray>();
  for (size_t i = 0; i < trace.frame_count(); ++i) {
    const ScriptStackTrace::Frame& frame = trace.frame(i);
    auto entry = std::make_unique<ProtocolObject>();
    entry->SetString("functionName",
                     frame.function_name.IsNull() ? MakeProtocolText("") : frame.function_name);
    entry->SetString("scriptId", frame.script_id.IsNull() ? MakeProtocolText("") : frame.script_id);
    entry->SetString("url", frame.source_url.IsNull() ? MakeProtocolText("") : frame.source_url);
    entry->SetInteger("lineNumber", frame.line - 1);
    entry->SetInteger("columnNumber", frame.column - 1);
    frames->Append(std::move(entry));
  }
  auto stack = std::make_unique<ProtocolObject>();
  stack->SetValue("callFrames", std::move(frames));
  return stack;
}

// Must run while the request is being issued, because it reads the script stack and parser state
// of that moment. A non-empty stack wins even when a document is parsing; with neither, the cause
// is the "other" kind, without stack, URL or line.
std::unique_ptr<ResourceTrafficInitiator> BuildRequestCause(Document* document,
                                                            const RequestInitiatorInfo& initiator) {
  auto cause = std::make_unique<ResourceTrafficInitiator>();
  std::unique_ptr<ScriptSourceLocation> location = CaptureSourceLocation(document);
  if (location != nullptr && location->stack_trace() != nullptr &&
      !location->stack_trace()->IsEmpty()) {
    cause->type = MakeProtocolText(kScriptCauseKind);
    cause->stack = BuildStackObject(*location->stack_trace());
    return cause;
  }
  // Climbs from the document to the one holding its frame's owner element and stops at the first
  // that is parsing. A document without a frame, or a frame without an owner element, ends the
  // walk.
  for (Document* at = document; at != nullptr;) {
    MarkupDocumentParser* parser = at->parser();
    if (parser != nullptr && parser->state() == kParserParsing) {
      cause->type = MakeProtocolText(kParserCauseKind);
      cause->url = Utf8Text(at->url());
      int32_t line = initiator.line;
      // The parser's current line is used only when line and column are both -1, the mark for no
      // position; otherwise the initiator's line is kept as given.
      if (initiator.line == -1 && initiator.column == -1) {
        line = static_cast<int32_t>(parser->LineNumber());
      }
      cause->line_number = line;
      return cause;
    }
    InProcessFrame* frame = at->frame();
    Element* owner = frame != nullptr ? frame->OwnerElement() : nullptr;
    at = owner != nullptr ? owner->document() : nullptr;
  }
  cause->type = MakeProtocolText(kOtherCauseKind);
  return cause;
}

}  // namespace engine
