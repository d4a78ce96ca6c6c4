/*
 * Turns the engine's load, socket and script request events into notifications for an inspecting
 * tool, and answers that tool's commands. Events of one request share a numeric identifier,
 * through which they find the same store_ record; it gathers response facts, body bytes and replay
 * data. The tool's settings sit in the agent's state, where later requests read them and Restore
 * finds the limits. A script request is first remembered as pending when it opens and gets its
 * identifier when it is linked. Notifications go out only while Sending() holds, whereas store_ is
 * updated either way.
 */
#include "engine/inspector/resource_traffic_agent.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/callback/bind.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/base64.h"
#include "base/time/time_values.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/console/frame_message_console.h"
#include "engine/html/window_object.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/loader_id_registry.h"
#include "engine/inspector/protocol_readers.h"
#include "engine/inspector/protocol_router.h"
#include "runtime_base/url/parsed_url.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

// Keys of the agent's state.
constexpr char kStateKey[] = "resourceTraffic";
constexpr char kEnabledKey[] = "enabled";
constexpr char kTotalLimitKey[] = "totalLimit";
constexpr char kResourceLimitKey[] = "resourceLimit";
constexpr char kUserAgentKey[] = "userAgent";
constexpr char kExtraHeadersKey[] = "extraHeaders";
constexpr char kBlockedPatternsKey[] = "blockedPatterns";
constexpr char kRequestModeKey[] = "bypassWorkers";
constexpr char kConsoleReportingKey[] = "requestLogging";
constexpr char kCacheDisabledKey[] = "cacheDisabled";

constexpr char16_t kWildcard = '*';
// The connection kind names; 7 and 8 share their texts with the other cause kind and the first
// mixed-content class.
constexpr const char* kConnectionTypeNames[] = {"none",       "cellular2g", "cellular3g",
                                                "cellular4g", "bluetooth",  "ethernet",
                                                "wifi",       "other",      "none-class"};
// Milliseconds of the console's clock per second.
constexpr double kConsoleTimeFactor = 1000.0;

// Seconds on a clock that changes to the system time do not move, so the difference between two
// events is a true duration. Request starts carry WallSeconds() as well, which ties this clock to
// the calendar.
double MonotonicSeconds() {
  return (base::MonotonicTime::Now() - base::MonotonicTime()).ToSecondsDouble();
}

double WallSeconds() { return base::WallTime::Now().ToUnixSecondsDouble(); }

RefString Utf8Text(const std::string& text) { return MakeProtocolTextFromUtf8(text); }

// Tells whether the text can be an HTTP method or header name: at least one character, and each a
// digit, an ASCII letter or one of the listed signs. "X-Id" passes; "X Id" fails at the blank and
// "X:Id" at the colon.
bool IsToken(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    for (const char* p = "!#$%&'*+-.^_`|~"; !ok && *p != 0; ++p) ok = c == *p;
    if (!ok) return false;
  }
  return true;
}

bool HasLineBreakOrNul(const std::string& text) {
  // The explicit length 3 keeps the NUL in the search set. Built from the bare literal, the string
  // would end before it and a NUL in the text would go unnoticed.
  return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Reduces a URL to its serialized origin, so that two URLs that differ only in path or query give
// the same text.
std::string OriginOf(const std::string& url) {
  runtime_base::ParsedUrl parsed(url);
  return runtime_base::SecurityOrigin::ForUrl(parsed)->ToString();
}

// The bytes of a downloaded body, read at most up to `limit`; false when the file cannot be read
// or is longer.
bool ReadDownload(const ResourceTrafficDownload& download, uint64_t limit,
                  std::vector<uint8_t>* out) {
  if (download.blob == nullptr) return false;
  auto files = base::MakeRefCounted<runtime_base::BlobFileSource>();
  // The items are appended in order, and the limit holds for the sum, not for each item. With a
  // limit of 10, six inline bytes followed by a five-byte file range fail, since 6 + 5 = 11. After
  // a failure the output may hold the earlier items.
  for (const runtime_base::BlobItem& item : download.blob->data().items) {
    if (item.kind == runtime_base::BlobItem::Kind::kBytes) {
      out->insert(out->end(), item.bytes.begin(), item.bytes.end());
    } else {
      int64_t size = files->FileSize(item.path);
      // An offset past the end must be refused before the subtraction below, which is unsigned and
      // would wrap round to a huge count.
      if (size < 0 || static_cast<uint64_t>(size) < item.offset) return false;
      uint64_t count = static_cast<uint64_t>(size) - item.offset;
      // A negative length means up to the end of the file; any other is cut to what the file
      // holds. For a file of 100 bytes, offset 40 and length 80 give 60.
      if (item.length >= 0) count = std::min<uint64_t>(count, static_cast<uint64_t>(item.length));
      // Tested before the buffer grows, so a file that is too long costs neither the memory nor
      // the read.
      if (out->size() + count > limit) return false;
      size_t at = out->size();
      out->resize(at + count);
      int64_t read = files->ReadRange(item.path, item.offset, count,
                                      reinterpret_cast<char*>(out->data() + at));
      if (read < 0) return false;
      // The read may give fewer bytes than asked for. Cutting the buffer to that number keeps the
      // zeros added by the resize above out of the body.
      out->resize(at + static_cast<size_t>(read));
    }
    if (out->size() > limit) return false;
  }
  return true;
}

// Decodes `bytes` as the store does; false when they give no text.
bool DecodeBytes(std::vector<uint8_t> bytes, const RefString& mime_type,
                 const RefString& text_encoding, RefString* text, bool* base64) {
  // A temporary record is used for its decoding rules alone. It does not join a store, so no total
  // has to be adjusted.
  ResourceTrafficStoreEntry decoder;
  decoder.mime_type = mime_type;
  decoder.text_encoding_name = text_encoding;
  decoder.data = std::make_unique<std::vector<uint8_t>>(std::move(bytes));
  (void)decoder.DecodeDataToContent();
  // Both outputs are written only after this test, so on failure the caller's values are
  // unchanged.
  if (decoder.content.IsNull()) return false;
  *text = decoder.content;
  *base64 = decoder.base64;
  return true;
}

}  // namespace

// Splits the pattern at its stars and looks for the pieces in the URL from left to right. Neither
// end is anchored, so "ads" also matches a URL with "loads" in it, and case counts. For "a*c" and
// "xabcd", "a" is found at 1 and "c", searched from 2, at 3: a match.
bool MatchesWildcardPattern(const RefString& url, const RefString& pattern) {
  std::vector<std::u16string> pieces;
  std::u16string piece;
  for (uint32_t i = 0; i < pattern.Length(); ++i) {
    char16_t c = pattern[i];
    if (c == kWildcard) {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  // An empty pattern, or one of stars alone, leaves no pieces and matches everything. This comes
  // before the null test, so a null URL matches such a pattern too.
  if (pieces.empty()) return true;
  if (url.IsNull()) return false;
  std::u16string text;
  for (uint32_t i = 0; i < url.Length(); ++i) text.push_back(url[i]);
  size_t at = 0;
  for (const std::u16string& wanted : pieces) {
    size_t found = text.find(wanted, at);
    if (found == std::u16string::npos) return false;
    // The next search starts behind the piece just found, so pieces cannot overlap: "ab*b" does
    // not match "ab", because the search for "b" starts at 2.
    at = found + wanted.size();
  }
  return true;
}

// Gives the position of the name in the table, for example 6 for "wifi", and 9 for a text that is
// not there. The 9 is also the number of names, and EmulateConditions compares with it, so a new
// name means changing the loop bound, the result and that method together.
int32_t ParseConnectionType(const RefString& text) {
  for (int32_t code = 0; code < 9; ++code) {
    if (text.EqualsCString(kConnectionTypeNames[code])) return code;
  }
  return 9;
}

// BodyBlobReader.

BodyBlobReader::BodyBlobReader(std::shared_ptr<ResourceTrafficDownload> blob, RefString mime_type,
                               RefString text_encoding, std::unique_ptr<Callback> callback,
                               uint64_t limit)
    : blob_(std::move(blob)),
      mime_type_(std::move(mime_type)),
      text_encoding_(std::move(text_encoding)),
      callback_(std::move(callback)),
      limit_(limit) {}

BodyBlobReader::~BodyBlobReader() = default;

// The posted task owns the reader, which therefore lives until its answer has been sent and is
// then destroyed. On a thread without a task runner the read happens at once, so the callback may
// already have run when this returns. The data and the callback must be in the reader beforehand,
// as nobody can reach it afterwards.
void BodyBlobReader::Start(std::unique_ptr<BodyBlobReader> reader, ExecutionContext*) {
  reader->received_ = std::make_unique<std::vector<uint8_t>>();
  auto run = [](std::unique_ptr<BodyBlobReader> reader) {
    if (reader->ReadAll()) {
      reader->Finished();
    } else {
      reader->Failed();
    }
  };
  if (!base::HasCurrentTaskRunner()) return run(std::move(reader));
  base::GetCurrentTaskRunner()->PostTask(KILN_FROM_HERE, base::BindOnce(run, std::move(reader)));
}

// Only collects the bytes and reports whether that worked; the answer is left to Finished or
// Failed. Nothing reaches the received buffer unless the whole download could be read within the
// limit.
bool BodyBlobReader::ReadAll() {
  std::vector<uint8_t> bytes;
  if (blob_ == nullptr || !ReadDownload(*blob_, limit_, &bytes)) return false;
  DataReceived(bytes.data(), bytes.size());
  return true;
}

// Appends, so a body may arrive in several pieces. The buffer is created here if Start has not
// done it, and a null pointer is accepted along with length 0.
void BodyBlobReader::DataReceived(const uint8_t* bytes, size_t length) {
  if (received_ == nullptr) received_ = std::make_unique<std::vector<uint8_t>>();
  if (length != 0) received_->insert(received_->end(), bytes, bytes + length);
}

void BodyBlobReader::Finished() {
  // The callback is dropped after its answer, so it doubles as the mark of an open request: a
  // second Finished, or a Failed after it, ends here and the tool gets one answer.
  if (callback_ == nullptr) return;
  RefString text;
  bool base64 = false;
  // With no buffer at all the body counts as empty and still goes through decoding, which decides
  // between success and failure.
  std::vector<uint8_t> bytes =
      received_ != nullptr ? std::move(*received_) : std::vector<uint8_t>();
  if (DecodeBytes(std::move(bytes), mime_type_, text_encoding_, &text, &base64)) {
    callback_->SendSuccess(text, base64);
  } else {
    callback_->SendFailure(ResponseStatus::ServerError(MakeProtocolText(kBlobDecodeFailedMessage)));
  }
  callback_.reset();
  received_.reset();
}

void BodyBlobReader::Failed() {
  if (callback_ == nullptr) return;
  callback_->SendFailure(ResponseStatus::ServerError(MakeProtocolText(kBlobReadFailedMessage)));
  callback_.reset();
  received_.reset();
}

// ResourceTrafficAgent.

ResourceTrafficAgent::ResourceTrafficAgent(InspectedFrames* frames, ResourceTrafficEngineLink* link)
    : ProtocolAgent(AgentKind::kTraffic, kStateKey), frames_(frames), link_(link) {
  // Gives the store its bounds from the start, as the load hooks' methods below write to it
  // without asking whether Enable has run.
  store_.SetLimits(static_cast<uint64_t>(kDefaultTrafficTotalLimit),
                   static_cast<uint64_t>(kDefaultTrafficResourceLimit));
}

ResourceTrafficAgent::~ResourceTrafficAgent() {
  *alive_ = false;
  // The list was given a plain pointer to this agent, so the agent has to leave it before its
  // memory goes.
  if (instrumenting_agents() != nullptr) {
    instrumenting_agents()->RemoveAgent(AgentKind::kTraffic, static_cast<ProtocolAgent*>(this));
  }
}

void ResourceTrafficAgent::WireDomain(ProtocolRouter* router) {
  ResourceTrafficDispatcher::Wire(router, this);
  // Until this runs there is no notifier, and Enable then reports success without switching
  // anything on.
  notifier_ = std::make_unique<ResourceTrafficNotifier>(router->channel());
}

// Identifier 0 means that the request has no number. It gives a null id, which
// ReportRequestStarting tests before it makes a record.
RefString ResourceTrafficAgent::RequestIdFor(uint32_t identifier) {
  return identifier == 0 ? RefString() : MakeProtocolIdentifier(identifier);
}

bool ResourceTrafficAgent::enabled() const { return GetAgentStateBoolean(kEnabledKey); }

RefString ResourceTrafficAgent::identity_override() const {
  return GetAgentStateString(kUserAgentKey);
}

// The object belongs to the state, and a later SetExtraHeaders puts another in its place, so
// callers should use the pointer at once and not keep it. It is null if nothing was set or there
// is no state.
const ProtocolObject* ResourceTrafficAgent::extra_headers() const {
  return state() != nullptr ? state()->GetObject(kExtraHeadersKey) : nullptr;
}

const ProtocolObject* ResourceTrafficAgent::blocked_patterns() const {
  return state() != nullptr ? state()->GetObject(kBlockedPatternsKey) : nullptr;
}

bool ResourceTrafficAgent::request_logging() const {
  return GetAgentStateBoolean(kConsoleReportingKey);
}

bool ResourceTrafficAgent::load_mode_override() const {
  return GetAgentStateBoolean(kCacheDisabledKey);
}

bool ResourceTrafficAgent::dispatch_mode_override() const {
  return GetAgentStateBoolean(kRequestModeKey);
}

// Goes back through Enable with the saved limits, so the store, the agent list and the load hooks
// are set up in the same way as by the tool's command. The other settings need no step here, since
// they are read from the state whenever they are used.
void ResourceTrafficAgent::Restore() {
  if (!GetAgentStateBoolean(kEnabledKey)) return;
  int32_t total = GetAgentStateInteger(kTotalLimitKey, kDefaultTrafficTotalLimit);
  int32_t resource = GetAgentStateInteger(kResourceLimitKey, kDefaultTrafficResourceLimit);
  (void)Enable(total, resource);
}

ResponseStatus ResourceTrafficAgent::Enable(std::optional<int32_t> max_total_buffer_size,
                                            std::optional<int32_t> max_resource_buffer_size) {
  int32_t total = max_total_buffer_size.value_or(kDefaultTrafficTotalLimit);
  int32_t resource = max_resource_buffer_size.value_or(kDefaultTrafficResourceLimit);
  // Both limits are checked before anything changes, so a refused command leaves the agent as it
  // was. They are cast to unsigned below, where -1 would turn into the largest possible limit.
  if (total < 0 || resource < 0) {
    return ResponseStatus::ServerError(MakeProtocolText(kNegativeBufferLimitMessage));
  }
  if (notifier_ == nullptr) return ResponseStatus::Success();
  // Asked before MarkEnabled, because the answer has to tell a first Enable from a repeated one. A
  // repeated one takes over the new limits but must not join the load hooks a second time.
  bool was_listed =
      instrumenting_agents() != nullptr && instrumenting_agents()
                                               ->AgentsOf(AgentKind::kTraffic)
                                               .Contains(static_cast<ProtocolAgent*>(this));
  store_.SetLimits(static_cast<uint64_t>(total), static_cast<uint64_t>(resource));
  SetAgentStateValue(kEnabledKey, std::make_unique<ProtocolScalar>(true));
  SetAgentStateValue(kTotalLimitKey, std::make_unique<ProtocolScalar>(total));
  SetAgentStateValue(kResourceLimitKey, std::make_unique<ProtocolScalar>(resource));
  MarkEnabled(kEnabledKey);
  if (!was_listed && link_ != nullptr) link_->JoinLoadHooks();
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficAgent::Disable() {
  // Read before MarkDisabled for the same reason as in Enable: the hooks are left once for each
  // time they were joined, and a Disable without an Enable leaves none.
  bool was_listed =
      instrumenting_agents() != nullptr && instrumenting_agents()
                                               ->AgentsOf(AgentKind::kTraffic)
                                               .Contains(static_cast<ProtocolAgent*>(this));
  SetAgentStateValue(kUserAgentKey, MakeProtocolString(MakeProtocolText("")));
  MarkDisabled(kEnabledKey);
  store_.Clear(RefString());
  clients_.clear();
  if (was_listed && link_ != nullptr) link_->LeaveLoadHooks();
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficAgent::SetIdentityOverride(const RefString& identity) {
  ResponseStatus status = ValidateIdentityOverride(identity);
  // A refused identity leaves the earlier override in force.
  if (status.IsSuccess()) SetAgentStateValue(kUserAgentKey, MakeProtocolString(identity));
  return status;
}

ResponseStatus ResourceTrafficAgent::SetExtraHeaders(std::unique_ptr<ProtocolObject> headers) {
  // A null object changes nothing. A valid one replaces the whole earlier set; the two are not
  // merged.
  if (headers == nullptr) return ResponseStatus::Success();
  // Each member becomes a header of every outgoing request, so a line break would start a header
  // (or a request) of the tool's making.
  ResponseStatus status = ValidateExtraHeaders(*headers);
  if (status.IsSuccess()) SetAgentStateValue(kExtraHeadersKey, std::move(headers));
  return status;
}

ResponseStatus ResourceTrafficAgent::SetBlockedPatterns(
    std::unique_ptr<std::vector<RefString>> patterns) {
  // The patterns are stored as the keys of an object, which gives an ordered set that fits into
  // the state. The value true carries no information, and ShouldBlockRequest reads the keys alone.
  // A null list stores an empty object, which ends the blocking.
  auto object = std::make_unique<ProtocolObject>();
  if (patterns != nullptr) {
    for (const RefString& pattern : *patterns) {
      // A repeated pattern keeps its first place.
      if (object->Get(pattern) == nullptr) object->Put(pattern, MakeProtocolBoolean(true));
    }
  }
  SetAgentStateValue(kBlockedPatternsKey, std::move(object));
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficAgent::SetRequestLogging(bool enabled) {
  SetAgentStateValue(kConsoleReportingKey, std::make_unique<ProtocolScalar>(enabled));
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficAgent::QueryFirstCapability(bool* out_result) {
  *out_result = true;
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficAgent::QuerySecondCapability(bool* out_result) {
  *out_result = true;
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficAgent::EmulateConditions(bool offline, double latency,
                                                       double download_throughput,
                                                       double upload_throughput,
                                                       std::optional<RefString> connection_type) {
  // Stands for no kind given. An unknown name parses to 9 as well, but that is refused only when
  // the tool did send a name, and before the link is touched.
  int32_t kind = 9;
  if (connection_type.has_value()) {
    kind = ParseConnectionType(*connection_type);
    if (kind == 9) {
      return ResponseStatus::ServerError(MakeProtocolText(kUnknownConnectionKindMessage));
    }
  }
  // A NaN differs from 0 too.
  bool clear = !offline && latency == 0 && download_throughput == 0 && upload_throughput == 0;
  if (link_ != nullptr) {
    // An online setting with all three numbers at 0 means that the emulation is over, so the
    // override is removed and not set to zeros. Any other value, such as a latency of 50, sets it.
    if (clear) {
      link_->ClearConnectionOverride();
    } else {
      link_->SetConnectionOverride(!offline, kind, download_throughput * kBandwidthFactor);
    }
  }
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficAgent::SetLoadModeOverride(bool bypass_cache) {
  SetAgentStateValue(kCacheDisabledKey, std::make_unique<ProtocolScalar>(bypass_cache));
  // Turning the override on also has to deal with what the shared cache already holds. Turning it
  // off needs no such step, because later requests read the state.
  if (bypass_cache && link_ != nullptr) {
    link_->LoadModeOverrideTurnedOn();
    link_->EvictSharedCache(0);
  }
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficAgent::SetDispatchModeOverride(bool bypass_workers) {
  SetAgentStateValue(kRequestModeKey, std::make_unique<ProtocolScalar>(bypass_workers));
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficAgent::SetBufferLimits(int32_t total_buffer_limit,
                                                     int32_t resource_buffer_limit) {
  if (total_buffer_limit < 0 || resource_buffer_limit < 0) {
    return ResponseStatus::ServerError(MakeProtocolText(kNegativeBufferLimitMessage));
  }
  store_.SetLimits(static_cast<uint64_t>(total_buffer_limit),
                   static_cast<uint64_t>(resource_buffer_limit));
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficAgent::GetOriginStringList(
    const RefString& origin, std::unique_ptr<std::vector<RefString>>* out_names) {
  auto names = std::make_unique<std::vector<RefString>>();
  // The comparison is by exact text, so the tool must write the origin as SecurityOrigin does. If
  // no record fits, the answer is an empty list and still a success.
  std::string wanted = RefStringToUtf8(origin);
  // The first record of the origin that has a chain gives it.
  for (ResourceTrafficStoreEntry* entry : store_.AllEntries()) {
    // Records without a list are passed over, so a later record of the same origin can still
    // answer. Testing that first also saves parsing their URLs.
    if (entry->string_list.empty() || OriginOf(entry->url) != wanted) continue;
    for (const RefString& item : entry->string_list) {
      std::string bytes = RefStringToUtf8(item);
      names->push_back(MakeProtocolTextFromUtf8(base::EncodeBase64(bytes.data(), bytes.size())));
    }
    break;
  }
  *out_names = std::move(names);
  return ResponseStatus::Success();
}

// Settings read by the engine.

void ResourceTrafficAgent::ApplyUserAgentOverride(RefString* user_agent) const {
  RefString value;
  // The caller's value is replaced only by a non-empty override, so an identity set to empty text
  // works like none.
  if (state() != nullptr && state()->GetString(kUserAgentKey, &value) && !value.IsEmpty()) {
    *user_agent = value;
  }
}

void ResourceTrafficAgent::ReportCacheDisabled(bool* disabled) const {
  // Only ever raises the flag, so one agent with the setting off does not undo another's answer.
  // The caller has to start it at false.
  if (GetAgentStateBoolean(kCacheDisabledKey)) *disabled = true;
}

bool ResourceTrafficAgent::IsCacheBypassed() const {
  // Stricter than ReportCacheDisabled: the setting counts here only while the agent is enabled as
  // well.
  return GetAgentStateBoolean(kEnabledKey) && GetAgentStateBoolean(kCacheDisabledKey);
}

void ResourceTrafficAgent::ShouldBlockRequest(const FetchRequestInfo& request,
                                              bool* blocked) const {
  const ProtocolObject* patterns = blocked_patterns();
  // Without patterns, or without a match, the flag is not written, so the caller has to set it
  // first. The first matching pattern decides and ends the search.
  if (patterns == nullptr) return;
  RefString url = Utf8Text(request.url);
  for (uint32_t i = 0; i < patterns->size(); ++i) {
    if (MatchesWildcardPattern(url, patterns->EntryAt(i).key)) {
      *blocked = true;
      return;
    }
  }
}

bool ResourceTrafficAgent::FetchResourceContent(Document* document, const std::string& url,
                                                RefString* text, bool* base64) {
  // Looks at the document's own fetcher first, then at the shared cache and last at the store.
  // Without a link only the store is asked.
  const ResourceTrafficCachedResource* resource = nullptr;
  if (link_ != nullptr) {
    resource = link_->FetcherResource(document, url);
    if (resource == nullptr) resource = link_->SharedCacheResource(document, url);
  }
  // A resource that was found but cannot give its content does not end the search; the store's
  // records are still tried.
  if (resource != nullptr && resource->Content(text, base64)) return true;
  for (ResourceTrafficStoreEntry* entry : store_.AllEntries()) {
    if (entry->url != url) continue;
    *text = entry->content;
    *base64 = entry->base64;
    return true;
  }
  return false;
}

// Identifiers.

RefString ResourceTrafficAgent::LoaderIdFor(DocumentLoadState* load) const {
  if (load == nullptr) return MakeProtocolText("");
  // The number is given out on first use and kept in the load, so the events of one load carry the
  // same id. With a document the registry supplies it. Without one the next counter value is taken
  // and the counter moved along: at 7 the load gets 8 and the counter becomes 8, so that number is
  // not given out again.
  if (load->loader_number == 0) {
    Document* document = load->frame != nullptr ? load->frame->document() : nullptr;
    load->loader_number = document != nullptr ? LoaderIdRegistry::Instance().IdForLoader(document)
                                              : LoaderIdRegistry::CounterForTesting() + 1;
    if (document == nullptr) LoaderIdRegistry::SetCounterForTesting(load->loader_number);
  }
  return MakeProtocolIdentifier(static_cast<uint32_t>(load->loader_number));
}

RefString ResourceTrafficAgent::FrameIdFor(InProcessFrame* frame) const {
  return frame != nullptr ? ProtocolIdOfFrame(frame) : MakeProtocolText("");
}

// Request reporting.

void ResourceTrafficAgent::OnWillSendRequest(InProcessFrame* frame, uint32_t identifier,
                                             DocumentLoadState* load, FetchRequestInfo* request,
                                             const FetchResponseInfo* redirect,
                                             const RequestInitiatorInfo& initiator) {
  // These two early returns come before any change to the request, so an ignored one keeps its own
  // headers and cache mode and gets no record.
  if (initiator.kind_name.EqualsCString(kIgnoredInitiatorKind)) return;
  if (initiator.kind_name.EqualsCString(kDocumentInitiatorKind) && load != nullptr &&
      load->ignore) {
    return;
  }
  if (const ProtocolObject* headers = extra_headers()) {
    for (uint32_t i = 0; i < headers->size(); ++i) {
      const ProtocolObject::Entry& entry = headers->EntryAt(i);
      RefString value;
      // Header values must be strings; a member of another kind, or without a value, is passed
      // over and the rest still apply.
      if (entry.value == nullptr || !entry.value->AsString(&value)) continue;
      SetTrafficHeader(&request->headers, RefStringToUtf8(entry.key), RefStringToUtf8(value));
    }
  }
  request->option_flags |= kRequestReportedToolFlag;
  if (GetAgentStateBoolean(kCacheDisabledKey)) {
    // Classes 4 to 6 get the media form of the bypass, except for the one request kind that keeps
    // its mode. So class 5 with another kind gets kCacheModeBypassForMedia, and class 3 gets
    // kCacheModeBypass.
    bool media = request->destination_class >= 4 && request->destination_class <= 6;
    request->cache_mode = media && request->request_kind != kRequestKindKeepsMediaCacheMode
                              ? kCacheModeBypassForMedia
                              : kCacheModeBypass;
    request->option_flags |= kRequestSkipsCachesFlag;
  }
  if (GetAgentStateBoolean(kRequestModeKey)) request->service_mode = kServiceModeNone;
  // The place of this call decides what the tool sees. The extra headers and cache settings above
  // are already in the reported request, while the tagging header and the id header below are put
  // on afterwards and so are not part of the report.
  ReportRequestStarting(frame, identifier, load, request, redirect, initiator);
  if (!tagging_header_.IsNull() && !tagging_header_.IsEmpty()) {
    request->SetTaggingHeader(RefStringToUtf8(tagging_header_));
  }
  SetTrafficHeader(&request->headers, kRequestIdHeaderName,
                   RefStringToUtf8(MakeProtocolIdentifier(identifier)));
}

void ResourceTrafficAgent::ReportRequestStarting(InProcessFrame* frame, uint32_t identifier,
                                                 DocumentLoadState* load, FetchRequestInfo* request,
                                                 const FetchResponseInfo* redirect,
                                                 const RequestInitiatorInfo& initiator) {
  RefString request_id = RequestIdFor(identifier);
  RefString loader_id = LoaderIdFor(load);
  // A request without an id gets no record, but its start is still reported.
  if (!request_id.IsNull()) {
    // A redirect: the first leg's body goes with its record.
    if (store_.Find(request_id) != nullptr) store_.Remove(request_id);
    auto entry = ResourceTrafficStoreEntry::Allocate();
    entry->request_id = request_id;
    entry->loader_id = loader_id;
    entry->url = request->url;
    entry->resource_kind = kTrafficKindOther;
    store_.AddEntry(entry);
  }
  // The first guess at the kind, from the initiator alone. OnResponse may put a better one in its
  // place once the resource is known.
  int32_t kind = kTrafficKindOther;
  if (initiator.kind_name.EqualsCString(kScriptRequestInitiatorKind)) {
    kind = kTrafficKindScriptRequest;
  } else if (initiator.kind_name.EqualsCString(kDocumentInitiatorKind)) {
    kind = kTrafficKindDocument;
  }
  ResourceTrafficStoreEntry* record = store_.Find(request_id);
  if (record != nullptr && kind != kTrafficKindOther) record->resource_kind = kind;
  InProcessFrame* load_frame = load != nullptr ? load->frame : nullptr;
  RefString frame_id = FrameIdFor(load_frame);
  Document* document = load_frame != nullptr ? load_frame->document() : nullptr;
  std::unique_ptr<ResourceTrafficInitiator> cause = BuildRequestCause(document, initiator);
  // The script that asked for a navigation is often no longer on the stack when the document
  // request starts. The cause that MarkNavigation saved for the frame is therefore preferred to
  // the one built above.
  if (initiator.kind_name.EqualsCString(kDocumentInitiatorKind)) {
    auto found = navigation_causes_.find(RefStringToUtf8(frame_id));
    if (found != navigation_causes_.end()) {
      ProtocolErrorCollector errors;
      // The notifier takes ownership of the cause, while the saved one must stay for a further
      // request of the same navigation, such as a redirect. The copy is made by writing the cause
      // out and parsing it again; if that fails, the cause built above remains.
      std::unique_ptr<ProtocolObject> written = found->second->ToObject();
      std::unique_ptr<ResourceTrafficInitiator> copy =
          ResourceTrafficInitiator::Parse(written.get(), &errors);
      if (copy != nullptr) cause = std::move(copy);
    }
  }
  std::unique_ptr<ResourceTrafficRequest> request_object = BuildOutgoingRequestObject(*request);
  request_object->mixed_content_type =
      MakeProtocolText(MixedContentClassName(request->mixed_content_class));
  request_object->referrer_policy =
      MakeProtocolText(ReferrerPolicyName(request->referrer_policy, false));
  if (initiator.preload) request_object->is_link_preload = true;
  std::unique_ptr<ResourceTrafficResponse> redirect_object =
      BuildReceivedResponseObject(redirect, nullptr, nullptr);
  RefString document_url = Utf8Text(load != nullptr ? load->url : std::string());
  if (Sending()) {
    notifier_->RequestStarting(request_id, frame_id, loader_id, document_url,
                               std::move(request_object), MonotonicSeconds(), WallSeconds(),
                               std::move(cause), std::move(redirect_object),
                               MakeProtocolText(TrafficKindName(kind)));
    // A synchronous script request blocks the thread once sent: the tool hears of it first.
    if (pending_replay_ != nullptr && !pending_replay_->asynchronous) {
      notifier_->channel()->FlushNotifications();
    }
  }
  (void)frame;
}

void ResourceTrafficAgent::OnRequestBlocked(InProcessFrame* frame, uint32_t identifier,
                                            FetchRequestInfo* request, DocumentLoadState* load,
                                            const RequestInitiatorInfo& initiator, int32_t reason) {
  // A blocked request does not pass through OnWillSendRequest, so its start is reported here. The
  // failure then follows under the same id, and the tool sees a complete pair. The extra headers
  // and cache settings are not applied.
  ReportRequestStarting(frame, identifier, load, request, nullptr, initiator);
  ResourceTrafficStoreEntry* record = store_.Find(RequestIdFor(identifier));
  int32_t kind = record != nullptr ? record->resource_kind : kTrafficKindOther;
  if (Sending()) {
    notifier_->LoadFailed(RequestIdFor(identifier), MonotonicSeconds(),
                          MakeProtocolText(TrafficKindName(kind)), MakeProtocolText(""), false,
                          MakeProtocolText(BlockedReasonName(reason)));
  }
}

void ResourceTrafficAgent::OnPriorityChanged(uint32_t identifier, int32_t priority) {
  if (Sending()) {
    notifier_->LevelChanged(RequestIdFor(identifier), MakeProtocolText(PriorityName(priority)),
                            MonotonicSeconds());
  }
}

void ResourceTrafficAgent::OnRequestReported(uint32_t identifier) {
  if (Sending()) notifier_->RequestNotice(RequestIdFor(identifier));
}

void ResourceTrafficAgent::OnResponse(InProcessFrame* frame, uint32_t identifier,
                                      DocumentLoadState* load, const FetchResponseInfo& response,
                                      const ResourceTrafficCachedResource* resource) {
  RefString request_id = RequestIdFor(identifier);
  int32_t status = response.HttpStatusCode();
  bool blank = true;
  std::unique_ptr<ResourceTrafficResponse> object =
      BuildReceivedResponseObject(&response, resource, &blank);
  // Without a cached resource the kind starts as other; the record may correct it below.
  int32_t kind =
      resource != nullptr ? KindForResourceKind(resource->ResourceKind()) : kTrafficKindOther;
  ResourceTrafficStoreEntry* record = store_.Find(request_id);
  if (record != nullptr) {
    int32_t own = record->resource_kind;
    // If the record already holds one of these kinds, it wins over the one derived from the
    // resource: 5 on the record stays 5 whatever the resource says. With any other value the
    // resource's kind is used and written back to the record further down.
    if (own == 0 || own == 5 || own == 7 || own == 8 || own == 9) kind = own;
  }
  // Has to come before the record is changed. It matches the early return in OnWillSendRequest,
  // which does not report ignored document loads either.
  if (kind == kTrafficKindDocument && load != nullptr && load->ignore) return;
  if (record != nullptr && resource != nullptr) record->cached_resource = resource;
  RefString frame_id = FrameIdFor(frame);
  RefString loader_id = LoaderIdFor(load);
  ResourceTrafficResponseFacts facts;
  facts.mime_type = Utf8Text(response.mime_type);
  if (!response.text_encoding.empty()) facts.text_encoding_name = Utf8Text(response.text_encoding);
  facts.http_status = status;
  for (const auto& header : response.headers) {
    std::string name = header.first;
    // Header names are lowered for ASCII letters only, whatever the locale; 'C' is 67, and 67 + 32
    // = 99 is 'c'. Names that differ only in case thus share one key, and the later value replaces
    // the earlier.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    facts.headers[name] = header.second;
  }
  store_.ApplyResponse(request_id, frame_id, facts);
  // The record is looked up again because the store has worked on it in between. The kind is
  // written after ApplyResponse so that the choice made above has the last word.
  record = store_.Find(request_id);
  if (record != nullptr) {
    record->resource_kind = kind;
    if (response.body_blob != nullptr) record->SetDownloadHandle(response.body_blob);
    if (response.security_state >= 2) {
      // Emptied first, so a second response for the same id replaces the chain and does not
      // lengthen it.
      record->string_list.clear();
      for (const std::string& link : response.connection_chain) {
        record->string_list.push_back(Utf8Text(link));
      }
    }
  }
  // A response with nothing to show is not sent, yet the record above was updated all the same.
  if (object != nullptr && !blank && Sending()) {
    notifier_->ResponseArrived(request_id, frame_id, loader_id, MonotonicSeconds(),
                               MakeProtocolText(TrafficKindName(kind)), std::move(object));
  }
  // A 304 answer brings no body, as the cached copy is used. Its size is reported as received
  // data, for example 5000 for a cached resource of 5000 bytes. The null pointer makes
  // OnDataReceived report the length without storing anything.
  if (status == 304 && resource != nullptr && resource->Size() != 0) {
    OnDataReceived(identifier, nullptr, static_cast<size_t>(resource->Size()));
  }
}

void ResourceTrafficAgent::OnDataReceived(uint32_t identifier, const uint8_t* bytes,
                                          size_t length) {
  RefString request_id = RequestIdFor(identifier);
  ResourceTrafficStoreEntry* record = store_.Find(request_id);
  // Bytes are kept if no cached resource is attached, if its load status is 1, or if the HTTP
  // status is 400 or above. Otherwise GetStoredBody can ask the resource, and a second copy would
  // only use up the store's limit. A 404 body is thus kept even with a resource attached.
  if (bytes != nullptr && record != nullptr &&
      (record->cached_resource == nullptr || record->cached_resource->LoadStatus() == 1 ||
       record->http_status > 399)) {
    store_.AddData(request_id, bytes, length);
  }
  record = store_.Find(request_id);
  int64_t pending = 0;
  if (record != nullptr) {
    // The encoded bytes counted since the last notice are sent and set back to 0, so each is
    // reported once. After lengths of 300 and 200, a piece of 1000 bytes is reported with 500, and
    // the next piece starts again from 0.
    pending = record->pending_encoded_length;
    record->pending_encoded_length = 0;
  }
  if (Sending()) {
    notifier_->DataArrived(request_id, MonotonicSeconds(), static_cast<int32_t>(length),
                           static_cast<int32_t>(pending));
  }
}

void ResourceTrafficAgent::OnEncodedDataLength(uint32_t identifier, int64_t length) {
  // Just adds up; the sum goes out with the next data notice or at the end of the load. Lengths
  // for an unknown request are dropped.
  ResourceTrafficStoreEntry* record = store_.Find(RequestIdFor(identifier));
  if (record != nullptr) record->pending_encoded_length += length;
}

void ResourceTrafficAgent::OnLoadFinished(uint32_t identifier, double finish_time,
                                          int64_t encoded_data_length) {
  RefString request_id = RequestIdFor(identifier);
  ResourceTrafficStoreEntry* record = store_.Find(request_id);
  if (record != nullptr) {
    int64_t pending = record->pending_encoded_length;
    record->pending_encoded_length = 0;
    // Encoded bytes that came in after the last piece of data would otherwise go unreported. They
    // are sent in a notice of their own with a data length of 0, ahead of the finish.
    if (pending > 0 && Sending()) {
      notifier_->DataArrived(request_id, MonotonicSeconds(), 0, static_cast<int32_t>(pending));
    }
    if (record->cached_resource == nullptr || record->cached_resource->LoadStatus() == 1 ||
        record->http_status > 399) {
      store_.AddData(request_id, nullptr, 0);
    }
  }
  record = store_.Find(request_id);
  if (record != nullptr && record->data != nullptr) {
    int64_t change = record->DecodeDataToContent();
    // Decoding changes the room a record takes up, and the store's total has to follow. Only
    // queued records are adjusted, here and in GetStoredBody; adjusting another would put the
    // total out of step.
    if (record->queued) store_.AdjustTotal(change);
    // Tested again after decoding, since the text can take more room than the bytes did. A record
    // over the limit loses its body but stays in the store, and its purged mark lets GetStoredBody
    // answer that the body was evicted.
    if (StoredTextSize(record->content) > store_.maximum_per_resource()) {
      record->purged = true;
      uint64_t freed = record->Purge();
      if (record->queued) store_.AdjustTotal(-static_cast<int64_t>(freed));
    }
  }
  // A finish time of 0 means that the caller has none, so the present moment is used.
  if (finish_time == 0) finish_time = MonotonicSeconds();
  if (Sending()) {
    notifier_->LoadFinished(request_id, finish_time, static_cast<double>(encoded_data_length));
  }
}

void ResourceTrafficAgent::OnLoadFailed(uint32_t identifier, const RefString& error_text,
                                        bool cancelled) {
  RefString request_id = RequestIdFor(identifier);
  ResourceTrafficStoreEntry* record = store_.Find(request_id);
  int32_t kind = record != nullptr ? record->resource_kind : kTrafficKindOther;
  if (Sending()) {
    // The last argument, the blocked reason, stays unset: this is a load that failed or was
    // cancelled, whereas OnRequestBlocked names a reason.
    notifier_->LoadFailed(request_id, MonotonicSeconds(), MakeProtocolText(TrafficKindName(kind)),
                          error_text, cancelled, std::nullopt);
  }
}

void ResourceTrafficAgent::OnContentAvailable(uint32_t identifier, const RefString& text) {
  store_.SetContent(RequestIdFor(identifier), text, false);
}

void ResourceTrafficAgent::MarkRecordKind5(uint32_t identifier) {
  ResourceTrafficStoreEntry* record = store_.Find(RequestIdFor(identifier));
  if (record != nullptr) record->resource_kind = kTrafficKindScript;
}

void ResourceTrafficAgent::OnMainFrameCommitted(const void*, DocumentLoadState* load) {
  // Commits in subframes are passed over, as they must not clear the records of the page around
  // them.
  if (load == nullptr || frames_ == nullptr || load->frame != frames_->root()) return;
  if (GetAgentStateBoolean(kCacheDisabledKey) && link_ != nullptr) link_->EvictSharedCache(1);
  store_.Clear(LoaderIdFor(load));
}

// A frame's navigation can be marked twice, as scheduled and as started. The cause is saved at the
// first mark only: when OnNavigationStarted follows OnNavigationScheduled, the id is already in
// the other set and the method returns, which keeps the cause from the time of scheduling, when
// the responsible script was more likely still running.
void ResourceTrafficAgent::MarkNavigation(InProcessFrame* frame, std::set<std::string>* marking,
                                          const std::set<std::string>& other) {
  std::string id = RefStringToUtf8(FrameIdFor(frame));
  marking->insert(id);
  if (other.count(id) != 0) return;
  RequestInitiatorInfo unknown;
  navigation_causes_[id] =
      BuildRequestCause(frame != nullptr ? frame->document() : nullptr, unknown);
}

void ResourceTrafficAgent::UnmarkNavigation(InProcessFrame* frame, std::set<std::string>* marking,
                                            const std::set<std::string>& other) {
  std::string id = RefStringToUtf8(FrameIdFor(frame));
  marking->erase(id);
  // The cause goes with the last of the two marks. If the schedule is cleared after the navigation
  // has started, it stays for the document request until OnNavigationEnded.
  if (other.count(id) == 0) navigation_causes_.erase(id);
}

void ResourceTrafficAgent::OnNavigationScheduled(InProcessFrame* frame, double) {
  MarkNavigation(frame, &scheduled_navigations_, navigations_);
}

void ResourceTrafficAgent::OnScheduledNavigationCleared(InProcessFrame* frame) {
  UnmarkNavigation(frame, &scheduled_navigations_, navigations_);
}

void ResourceTrafficAgent::OnNavigationStarted(InProcessFrame* frame) {
  MarkNavigation(frame, &navigations_, scheduled_navigations_);
}

void ResourceTrafficAgent::OnNavigationEnded(InProcessFrame* frame) {
  UnmarkNavigation(frame, &navigations_, scheduled_navigations_);
}

// Script requests.

void ResourceTrafficAgent::ClearPendingClient() {
  if (pending_kind_ == kTrafficKindScriptRequest) pending_replay_.reset();
  pending_client_ = nullptr;
}

void ResourceTrafficAgent::OnScriptRequestOpening(const void*, ExecutionContext* context,
                                                  const void* client, const RefString& method,
                                                  const std::string& url, bool asynchronous,
                                                  const std::vector<uint8_t>* body,
                                                  const TrafficHeaderMap& headers,
                                                  bool with_credentials) {
  // No identifier exists yet at this point, so the client's address serves as the key until
  // OnScriptRequestLinked brings the number. There is room for one pending request; opening
  // another replaces it.
  pending_client_ = client;
  pending_kind_ = kTrafficKindScriptRequest;
  auto record = RecordedRequest::Allocate();
  record->owner = context;
  record->method = method;
  record->url = url;
  record->asynchronous = asynchronous;
  record->has_body = body != nullptr;
  // Copied, because a replay may be asked for long after the script's own buffer has gone.
  if (body != nullptr) record->body = *body;
  for (const auto& header : headers) record->headers[header.first] = header.second;
  record->with_credentials = with_credentials;
  pending_replay_ = std::move(record);
}

void ResourceTrafficAgent::OnScriptRequestLinked(uint32_t identifier, const void* client) {
  // Only the client that was opened last is accepted, and only once, as the pending pointer is
  // cleared at the end.
  if (client == nullptr || client != pending_client_) return;
  clients_[client] = identifier;
  RefString request_id = RequestIdFor(identifier);
  // Linking belongs after ReportRequestStarting, which creates the record changed here. That
  // method also reads pending_replay_ to recognise a synchronous request, and the pointer is given
  // up below.
  if (ResourceTrafficStoreEntry* record = store_.Find(request_id)) {
    record->resource_kind = pending_kind_;
  }
  if (pending_kind_ == kTrafficKindScriptRequest) {
    store_.SetRecordedRequest(request_id, pending_replay_);
    pending_replay_.reset();
  }
  pending_client_ = nullptr;
}

void ResourceTrafficAgent::ReportFinishedToConsole(const char* prefix, const RefString& method,
                                                   const std::string& url, uint32_t identifier) {
  if (!GetAgentStateBoolean(kConsoleReportingKey)) return;
  InProcessFrame* root = frames_ != nullptr ? frames_->root() : nullptr;
  FrameMessageConsole* console =
      root != nullptr && root->window() != nullptr ? root->window()->FrameConsole() : nullptr;
  if (console == nullptr) return;
  ConsoleMessage message;
  message.source = kConsoleSourceNetwork;
  message.level = kConsoleLevelInfo;
  message.text =
      std::string(prefix) + RefStringToUtf8(method) + kConsoleSeparator + url + kConsoleClosing;
  std::unique_ptr<ScriptSourceLocation> location =
      CaptureSourceLocationOrFallback(Utf8Text(url), 0);
  message.url = RefStringToUtf8(location->url());
  message.line = location->line_number();
  message.column = location->column_number();
  message.request_identifier = identifier;
  // The console counts in milliseconds: 1.5 seconds becomes 1500.
  message.timestamp = WallSeconds() * kConsoleTimeFactor;
  console->AddMessage(std::move(message));
}

void ResourceTrafficAgent::OnScriptRequestFinished(const void*, const void* script_request,
                                                   const void* client, const RefString& method,
                                                   const std::string& url, bool succeeded) {
  // These two steps come before the lookup because they matter even for a request that was not
  // linked: one that ended early may still be pending, and a replayed one must be let go in any
  // case.
  ClearPendingClient();
  ReleaseReplayedRequest(script_request);
  auto found = clients_.find(client);
  if (found == clients_.end()) return;
  ReportFinishedToConsole(succeeded ? kScriptRequestFinishedPrefix : kScriptRequestFailedPrefix,
                          method, url, found->second);
  clients_.erase(client);
}

void ResourceTrafficAgent::OnFetchFinished(const void*, const void* client, const RefString& method,
                                           const std::string& url) {
  auto found = clients_.find(client);
  if (found == clients_.end()) return;
  ReportFinishedToConsole(kFetchFinishedPrefix, method, url, found->second);
  clients_.erase(client);
}

void ResourceTrafficAgent::ForgetScriptClient(const void* client) { clients_.erase(client); }

void ResourceTrafficAgent::OnScriptRequestGone(const void* client) {
  clients_.erase(client);
  ClearPendingClient();
}

// Addresses serve as keys here. A client that goes away has to leave the map, or a new one at the
// same address would take over its identifier.
void ResourceTrafficAgent::OnClientGone(const void* client) {
  if (client == pending_client_) ClearPendingClient();
  clients_.erase(client);
}

void ResourceTrafficAgent::OnContextDestroyed(const ExecutionContext* context) {
  // A recorded request can sit in the store or still be pending, so both places are searched. The
  // plain owner pointer is set to null and the record kept; ReplayRecordedRequest then sees that
  // the context has gone.
  for (ResourceTrafficStoreEntry* entry : store_.AllEntries()) {
    if (entry->recorded_request != nullptr && entry->recorded_request->owner == context) {
      entry->recorded_request->owner = nullptr;
    }
  }
  if (pending_replay_ != nullptr && pending_replay_->owner == context) {
    pending_replay_->owner = nullptr;
  }
}

ResponseStatus ResourceTrafficAgent::ReplayRecordedRequest(const RefString& request_id) {
  std::shared_ptr<RecordedRequest> request = store_.RecordedRequestFor(request_id);
  if (request == nullptr) {
    return ResponseStatus::ServerError(MakeProtocolText(kNoRecordedRequestMessage));
  }
  if (request->owner == nullptr) {
    // The record is of no more use without its context. Once it is dropped, a second try gets the
    // message for a missing recording.
    store_.SetRecordedRequest(request_id, nullptr);
    return ResponseStatus::ServerError(MakeProtocolText(kRequestContextGoneMessage));
  }
  // What opening, setting the headers and sending would refuse is refused here, before anything
  // is sent.
  if (!IsToken(RefStringToUtf8(request->method))) {
    return ResponseStatus::ServerError(MakeProtocolText(kBadReplayMethodMessage));
  }
  if (!runtime_base::ParsedUrl(request->url).is_valid()) {
    return ResponseStatus::ServerError(MakeProtocolText(kBadReplayUrlMessage));
  }
  for (const auto& header : request->headers) {
    if (!IsToken(header.first) || HasLineBreakOrNul(header.second)) {
      return ResponseStatus::ServerError(MakeProtocolText(kBadReplayHeaderMessage));
    }
  }
  // The link sends on a later task, a recorded synchronous request too: the command never
  // blocks the thread.
  std::shared_ptr<void> replayed = link_ != nullptr ? link_->ReplayRequest(*request) : nullptr;
  // A missing link and a link that gives nothing back are treated alike, as if the context had
  // gone.
  if (replayed == nullptr) {
    store_.SetRecordedRequest(request_id, nullptr);
    return ResponseStatus::ServerError(MakeProtocolText(kRequestContextGoneMessage));
  }
  // Read before the move below, which leaves the pointer empty. ReleaseReplayedRequest later finds
  // the entry by this address.
  const void* key = replayed.get();
  replays_[key] = std::move(replayed);
  return ResponseStatus::Success();
}

void ResourceTrafficAgent::ReleaseReplayedRequest(const void* script_request) {
  auto found = replays_.find(script_request);
  if (found == replays_.end()) return;
  // The object is set aside and not destroyed here, because this runs from the request's own
  // finish event and its code may still be on the stack. The posted task destroys it later.
  releases_.push_back(std::move(found->second));
  replays_.erase(found);
  // One task serves everything that gathers before it runs: three replays finishing in a row post
  // one task, which frees all three.
  if (release_timer_started_ || !base::HasCurrentTaskRunner()) return;
  release_timer_started_ = true;
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(
                          [](std::weak_ptr<bool> alive, ResourceTrafficAgent* agent) {
                            // The agent can be destroyed before the task runs. The weak pointer
                            // expires along with the agent's alive_, so the plain pointer is not
                            // used after that.
                            if (alive.expired()) return;
                            agent->ReleaseFinishedReplays();
                          },
                          std::weak_ptr<bool>(alive_), this));
}

void ResourceTrafficAgent::ReleaseFinishedReplays() {
  // Lets the next finished replay post a task again.
  release_timer_started_ = false;
  releases_.clear();
}

// Body reading.

bool ResourceTrafficAgent::CanReadBodyBlob(const RefString& request_id) const {
  if (request_id.IsNull()) return false;
  ResourceTrafficStoreEntry* record = store_.Find(request_id);
  if (record == nullptr || record->download_handle == nullptr) return false;
  if (frames_ == nullptr) return false;
  // A download alone is not enough: the frame that received it must still exist and have a
  // document. The frame id comes from the response, so a request without one does not qualify.
  InProcessFrame* frame = ParseProtocolIdentifier(*frames_, record->frame_id);
  return frame != nullptr && frame->document() != nullptr;
}

void ResourceTrafficAgent::ReadBodyBlob(const RefString& request_id,
                                        std::unique_ptr<GetStoredBodyCallback> callback) {
  ResourceTrafficStoreEntry* record = store_.Find(request_id);
  if (record == nullptr) {
    callback->SendFailure(ResponseStatus::ServerError(MakeProtocolText(kNoRecordForBodyMessage)));
    return;
  }
  InProcessFrame* frame =
      frames_ != nullptr ? ParseProtocolIdentifier(*frames_, record->frame_id) : nullptr;
  Document* document = frame != nullptr ? frame->document() : nullptr;
  // The callback moves into the reader, which from here on owes the tool its answer. The store's
  // limit for one resource also bounds how much of the download is read.
  auto reader = std::make_unique<BodyBlobReader>(record->download_handle, record->mime_type,
                                                 record->text_encoding_name, std::move(callback),
                                                 store_.maximum_per_resource());
  BodyBlobReader::Start(std::move(reader), document);
}

// Tries the sources from the nearest to the farthest and answers from the first that has a body.
// Each path either sends one answer and returns, or hands the callback on and returns; the failure
// at the end is reached only while the callback is still unused.
void ResourceTrafficAgent::GetStoredBody(const RefString& request_id,
                                         std::unique_ptr<GetStoredBodyCallback> callback) {
  const char* message = kNoRecordForBodyMessage;
  ResourceTrafficStoreEntry* record = request_id.IsNull() ? nullptr : store_.Find(request_id);
  if (record != nullptr) {
    // For a recorded script request the download is preferred even to content already in the
    // record.
    if (record->recorded_request != nullptr && CanReadBodyBlob(request_id)) {
      return ReadBodyBlob(request_id, std::move(callback));
    }
    if (!record->content.IsNull()) {
      callback->SendSuccess(record->content, record->base64);
      return;
    }
    // An evicted body ends the search, so the tool hears that it was dropped and not that there
    // was none.
    if (record->purged) {
      message = kBodyEvictedMessage;
    } else {
      // The bytes received so far are decoded in place, as the load's end would.
      if (record->data != nullptr) {
        int64_t change = record->DecodeDataToContent();
        if (record->queued) store_.AdjustTotal(change);
        if (!record->content.IsNull()) {
          callback->SendSuccess(record->content, record->base64);
          return;
        }
      }
      RefString text;
      bool base64 = false;
      // The buffer is passed as a copy, so the record keeps its bytes and a later call can decode
      // them again. Without a known encoding this source is skipped.
      if (!record->second_buffer.empty() && !record->text_encoding_name.IsNull() &&
          DecodeBytes(record->second_buffer, record->mime_type, record->text_encoding_name, &text,
                      &base64)) {
        callback->SendSuccess(text, base64);
        return;
      }
      if (record->cached_resource != nullptr && record->cached_resource->Content(&text, &base64)) {
        callback->SendSuccess(text, base64);
        return;
      }
      // The last source, since it may have to read files and then answers on a later task.
      if (CanReadBodyBlob(request_id)) return ReadBodyBlob(request_id, std::move(callback));
      message = kNoBodyFoundMessage;
    }
  }
  callback->SendFailure(ResponseStatus::ServerError(MakeProtocolText(message)));
}

// Sockets and streams.

void ResourceTrafficAgent::OnSocketCreated(Document* document, uint32_t identifier,
                                           const std::string& url) {
  std::unique_ptr<ResourceTrafficInitiator> cause;
  std::unique_ptr<ScriptSourceLocation> location =
      document != nullptr ? CaptureSourceLocation(document) : nullptr;
  // A cause is attached only if script was running when the socket was made. Otherwise it stays
  // null and the notice goes out without one.
  if (location != nullptr && location->stack_trace() != nullptr &&
      !location->stack_trace()->IsEmpty()) {
    cause = std::make_unique<ResourceTrafficInitiator>();
    cause->type = MakeProtocolText(kScriptCauseKind);
    cause->stack = BuildStackObject(*location->stack_trace());
  }
  if (Sending())
    notifier_->SocketAnnounced(RequestIdFor(identifier), Utf8Text(url), std::move(cause));
}

void ResourceTrafficAgent::OnSocketHandshakeRequest(const void*, uint32_t identifier,
                                                    const SocketHandshake& request) {
  auto object = std::make_unique<ResourceTrafficSocketRequest>();
  object->headers = BuildHeadersObject(request.headers);
  if (Sending()) {
    notifier_->SocketHandshakeStarting(RequestIdFor(identifier), MonotonicSeconds(), WallSeconds(),
                                       std::move(object));
  }
}

void ResourceTrafficAgent::OnSocketHandshakeResponse(const void*, uint32_t identifier,
                                                     const SocketHandshake* request,
                                                     const SocketHandshake& response) {
  auto object = std::make_unique<ResourceTrafficSocketResponse>();
  object->status = response.status;
  object->status_text = Utf8Text(response.status_text);
  object->headers = BuildHeadersObject(response.headers);
  // Raw header text is set only when there is some, so the tool can tell a missing text from an
  // empty one. The same holds for the request's text below.
  if (!response.headers_text.empty()) object->headers_text = Utf8Text(response.headers_text);
  if (request != nullptr) {
    object->request_headers = BuildHeadersObject(request->headers);
    if (!request->headers_text.empty())
      object->request_headers_text = Utf8Text(request->headers_text);
  }
  if (Sending()) {
    notifier_->SocketHandshakeFinished(RequestIdFor(identifier), MonotonicSeconds(),
                                       std::move(object));
  }
}

void ResourceTrafficAgent::OnSocketClosed(const void*, uint32_t identifier) {
  if (Sending()) notifier_->SocketNotice(RequestIdFor(identifier), MonotonicSeconds());
}

void ResourceTrafficAgent::SendSocketMessage(bool received, uint32_t identifier,
                                             int32_t operation_code, bool masked,
                                             const uint8_t* payload, size_t length) {
  // Leaves early so that payloads, which can be large and frequent, are not copied when nobody
  // listens.
  if (!Sending()) return;
  auto frame = std::make_unique<ResourceTrafficSocketFrame>();
  frame->opcode = operation_code;
  frame->mask = masked;
  // A null payload is taken as empty whatever length came with it.
  std::string bytes(reinterpret_cast<const char*>(payload), payload != nullptr ? length : 0);
  frame->payload_data = Utf8Text(bytes);
  // SocketFrameA carries received messages and SocketFrameB sent ones; the two notices are
  // otherwise built alike.
  if (received) {
    notifier_->SocketFrameA(RequestIdFor(identifier), MonotonicSeconds(), std::move(frame));
  } else {
    notifier_->SocketFrameB(RequestIdFor(identifier), MonotonicSeconds(), std::move(frame));
  }
}

void ResourceTrafficAgent::OnSocketMessageReceived(uint32_t identifier, int32_t operation_code,
                                                   bool masked, const uint8_t* payload,
                                                   size_t length) {
  SendSocketMessage(true, identifier, operation_code, masked, payload, length);
}

void ResourceTrafficAgent::OnSocketMessageSent(uint32_t identifier, int32_t operation_code,
                                               bool masked, const uint8_t* payload, size_t length) {
  SendSocketMessage(false, identifier, operation_code, masked, payload, length);
}

void ResourceTrafficAgent::OnSocketError(uint32_t identifier, const RefString& message) {
  if (Sending()) notifier_->SocketFrameError(RequestIdFor(identifier), MonotonicSeconds(), message);
}

void ResourceTrafficAgent::OnStreamMessage(const void* client, const RefString& first,
                                           const RefString& second, const RefString& third) {
  // The stream has no identifier of its own and is found by its client, which
  // OnScriptRequestLinked entered in the map. Messages from a client not linked, or already
  // forgotten, are dropped.
  auto found = clients_.find(client);
  if (found == clients_.end() || !Sending()) return;
  notifier_->StreamMessage(RequestIdFor(found->second), MonotonicSeconds(), first, second, third);
}

}  // namespace engine
