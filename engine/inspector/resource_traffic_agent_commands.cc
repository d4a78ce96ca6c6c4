#include "engine/inspector/resource_traffic_agent_commands.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/memory/ref_counted_object.h"
#include "base/text/base64.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_readers.h"
#include "engine/inspector/protocol_router.h"
#include "runtime_base/url/parsed_url.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

bool HasLineBreakOrNul(const RefString& text) {
  for (uint32_t i = 0; i < text.Length(); ++i) {
    char16_t c = text[i];
    if (c == '\r' || c == '\n' || c == 0) return true;
  }
  return false;
}

// The token characters a header name is made of.
bool IsTokenCharacter(char16_t c) {
  if (c >= '0' && c <= '9') return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  for (const char* p = "!#$%&'*+-.^_`|~"; *p != 0; ++p) {
    if (c == static_cast<char16_t>(*p)) return true;
  }
  return false;
}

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
  for (const runtime_base::BlobItem& item : download.blob->data().items) {
    if (item.kind == runtime_base::BlobItem::Kind::kBytes) {
      out->insert(out->end(), item.bytes.begin(), item.bytes.end());
    } else {
      int64_t size = files->FileSize(item.path);
      if (size < 0 || static_cast<uint64_t>(size) < item.offset) return false;
      uint64_t count = static_cast<uint64_t>(size) - item.offset;
      if (item.length >= 0) count = std::min<uint64_t>(count, static_cast<uint64_t>(item.length));
      if (out->size() + count > limit) return false;
      size_t at = out->size();
      out->resize(at + count);
      int64_t read = files->ReadRange(item.path, item.offset, count,
                                      reinterpret_cast<char*>(out->data() + at));
      if (read < 0) return false;
      out->resize(at + static_cast<size_t>(read));
    }
    if (out->size() > limit) return false;
  }
  return true;
}

}  // namespace

ResponseStatus ValidateIdentityOverride(const RefString& identity) {
  if (HasLineBreakOrNul(identity)) {
    return ResponseStatus::ServerError(MakeProtocolText(kForbiddenIdentityMessage));
  }
  return ResponseStatus::Success();
}

ResponseStatus ValidateExtraHeaders(const ResourceTrafficHeaders& headers) {
  for (uint32_t i = 0; i < headers.size(); ++i) {
    const ProtocolObject::Entry& entry = headers.EntryAt(i);
    bool name_ok = !entry.key.IsEmpty();
    for (uint32_t c = 0; name_ok && c < entry.key.Length(); ++c) {
      name_ok = IsTokenCharacter(entry.key[c]);
    }
    if (!name_ok) return ResponseStatus::ServerError(MakeProtocolText(kBadHeaderNameMessage));
    RefString value;
    if (entry.value == nullptr || !entry.value->AsString(&value) || HasLineBreakOrNul(value)) {
      return ResponseStatus::ServerError(MakeProtocolText(kBadHeaderValueMessage));
    }
  }
  return ResponseStatus::Success();
}

int32_t ConnectionKindFromText(const RefString& text) {
  int32_t index = 0;
  for (const char* kind : kConnectionKindTexts) {
    if (text.EqualsCString(kind)) return index;
    ++index;
  }
  return -1;
}

ResourceTrafficStandInAgent::ResourceTrafficStandInAgent(ResourceTrafficEngineLink* link)
    : link_(link) {
  store_.SetLimits(static_cast<uint64_t>(total_limit_), static_cast<uint64_t>(resource_limit_));
}

ResourceTrafficStandInAgent::~ResourceTrafficStandInAgent() = default;

void ResourceTrafficStandInAgent::Attach(ProtocolRouter* router) {
  router_ = router;
  ResourceTrafficDispatcher::Wire(router, this);
  notifier_ = std::make_unique<ResourceTrafficNotifier>(router->channel());
}

void ResourceTrafficStandInAgent::Detach() {
  (void)Disable();
  notifier_.reset();
  router_ = nullptr;
}

ResponseStatus ResourceTrafficStandInAgent::Enable(std::optional<int32_t> max_total_buffer_size,
                                                   std::optional<int32_t> max_resource_buffer_size) {
  int32_t total = max_total_buffer_size.value_or(kDefaultTrafficTotalLimit);
  int32_t resource = max_resource_buffer_size.value_or(kDefaultTrafficResourceLimit);
  if (total < 0 || resource < 0) {
    return ResponseStatus::ServerError(MakeProtocolText(kNegativeBufferLimitMessage));
  }
  if (router_ == nullptr) return ResponseStatus::Success();
  bool was_enabled = enabled_;
  enabled_ = true;
  total_limit_ = total;
  resource_limit_ = resource;
  store_.SetLimits(static_cast<uint64_t>(total), static_cast<uint64_t>(resource));
  if (!was_enabled && link_ != nullptr) link_->JoinLoadHooks();
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficStandInAgent::Disable() {
  bool was_enabled = enabled_;
  enabled_ = false;
  identity_ = RefString();
  if (was_enabled && link_ != nullptr) link_->LeaveLoadHooks();
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficStandInAgent::SetIdentityOverride(const RefString& identity) {
  ResponseStatus status = ValidateIdentityOverride(identity);
  if (status.IsSuccess()) identity_ = identity;
  return status;
}

ResponseStatus ResourceTrafficStandInAgent::SetExtraHeaders(
    std::unique_ptr<ProtocolObject> headers) {
  if (headers == nullptr) return ResponseStatus::Success();
  // Each member becomes a header of every outgoing request, so a line break would start a header
  // (or a request) of the tool's making.
  ResponseStatus status = ValidateExtraHeaders(*headers);
  if (status.IsSuccess()) extra_headers_ = std::move(headers);
  return status;
}

void ResourceTrafficStandInAgent::GetStoredBody(const RefString& request_id,
                                                std::unique_ptr<GetStoredBodyCallback> callback) {
  ResourceTrafficStoreEntry* entry = store_.Find(request_id);
  if (entry == nullptr) {
    callback->SendFailure(ResponseStatus::ServerError(MakeProtocolText(kNoResourceWithIdMessage)));
    return;
  }
  if (entry->download_handle != nullptr && entry->content.IsNull() && entry->data == nullptr) {
    ResourceTrafficStoreEntry read;
    read.mime_type = entry->mime_type;
    read.text_encoding_name = entry->text_encoding_name;
    auto bytes = std::make_unique<std::vector<uint8_t>>();
    if (ReadDownload(*entry->download_handle, store_.maximum_per_resource(), bytes.get())) {
      read.data = std::move(bytes);
      (void)read.DecodeDataToContent();
      callback->SendSuccess(read.content, read.base64);
      return;
    }
  }
  if (!entry->content.IsNull()) {
    callback->SendSuccess(entry->content, entry->base64);
    return;
  }
  if (entry->data != nullptr) {
    int64_t change = entry->DecodeDataToContent();
    if (entry->queued) store_.AdjustTotal(change);
    callback->SendSuccess(entry->content, entry->base64);
    return;
  }
  callback->SendFailure(ResponseStatus::ServerError(MakeProtocolText(kNoBodyDataMessage)));
}

ResponseStatus ResourceTrafficStandInAgent::SetBlockedPatterns(
    std::unique_ptr<std::vector<RefString>> patterns) {
  auto object = std::make_unique<ProtocolObject>();
  if (patterns != nullptr) {
    for (const RefString& pattern : *patterns) {
      object->Put(pattern, MakeProtocolBoolean(true));
    }
  }
  blocked_patterns_ = std::move(object);
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficStandInAgent::ReplayRecordedRequest(const RefString& request_id) {
  std::shared_ptr<RecordedRequest> request = store_.RecordedRequestFor(request_id);
  if (request == nullptr) {
    return ResponseStatus::ServerError(MakeProtocolText(kNoRecordedRequestMessage));
  }
  if (request->owner == nullptr || link_ == nullptr || !link_->ReplayRequest(*request)) {
    return ResponseStatus::ServerError(MakeProtocolText(kRequestContextGoneMessage));
  }
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficStandInAgent::SetRequestLogging(bool enabled) {
  request_logging_ = enabled;
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficStandInAgent::QueryFirstCapability(bool* out_result) {
  *out_result = true;
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficStandInAgent::QuerySecondCapability(bool* out_result) {
  *out_result = true;
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficStandInAgent::EmulateConditions(
    bool offline, double latency, double download_throughput, double upload_throughput,
    std::optional<RefString> connection_type) {
  int32_t kind = 0;
  if (connection_type.has_value()) {
    kind = ConnectionKindFromText(*connection_type);
    if (kind < 0) {
      return ResponseStatus::ServerError(MakeProtocolText(kUnknownConnectionKindMessage));
    }
  }
  // A NaN differs from 0 too.
  bool any = offline || !(latency == 0) || !(download_throughput == 0) ||
             !(upload_throughput == 0);
  if (link_ != nullptr) {
    if (any) {
      link_->SetConnectionOverride(!offline, kind, download_throughput * kBandwidthFactor);
    } else {
      link_->ClearConnectionOverride();
    }
  }
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficStandInAgent::SetLoadModeOverride(bool bypass_cache) {
  load_mode_override_ = bypass_cache;
  if (bypass_cache && link_ != nullptr) link_->LoadModeOverrideTurnedOn();
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficStandInAgent::SetDispatchModeOverride(bool bypass_workers) {
  dispatch_mode_override_ = bypass_workers;
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficStandInAgent::SetBufferLimits(int32_t total_buffer_limit,
                                                            int32_t resource_buffer_limit) {
  if (total_buffer_limit < 0 || resource_buffer_limit < 0) {
    return ResponseStatus::ServerError(MakeProtocolText(kNegativeBufferLimitMessage));
  }
  store_.SetLimits(static_cast<uint64_t>(total_buffer_limit),
                   static_cast<uint64_t>(resource_buffer_limit));
  return ResponseStatus::Success();
}

ResponseStatus ResourceTrafficStandInAgent::GetOriginStringList(
    const RefString& origin, std::unique_ptr<std::vector<RefString>>* out_names) {
  auto names = std::make_unique<std::vector<RefString>>();
  std::string wanted = RefStringToUtf8(origin);
  for (ResourceTrafficStoreEntry* entry : store_.AllEntries()) {
    if (entry->string_list.empty() || OriginOf(entry->url) != wanted) continue;
    for (const RefString& item : entry->string_list) {
      std::string bytes = RefStringToUtf8(item);
      names->push_back(MakeProtocolTextFromUtf8(base::EncodeBase64(bytes.data(), bytes.size())));
    }
  }
  *out_names = std::move(names);
  return ResponseStatus::Success();
}

}  // namespace engine
