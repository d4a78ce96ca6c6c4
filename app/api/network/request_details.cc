#include "app/api/network/request_details.h"

#include <atomic>
#include <cmath>

#include "app/api/binding/registered_index.h"
#include "app/api/network/request_records.h"
#include "base/time/time_values.h"
#include "runtime_base/loader/net_errors.h"

namespace app {
namespace {

std::atomic<FramePageViewFinder> g_page_view_finder{nullptr};

constexpr std::string_view kOtherResourceType = "other";

int32_t OwningPageViewId(const runtime_base::UrlRequest::ResourceRecord& record) {
  FramePageViewFinder finder = g_page_view_finder.load(std::memory_order_acquire);
  if (finder == nullptr) return 0;
  return FindRegisteredIndex(finder(record.child_process_id, record.frame_id));
}

bool IsSafeHeader(std::string_view name, std::string_view value) {
  return runtime_base::ResponseHeaders::IsToken(name) &&
         runtime_base::ResponseHeaders::IsSafeHeaderText(value);
}

}  // namespace

std::string_view ResourceTypeText(int32_t resource_type) {
  switch (resource_type) {
    case 0:
      return "mainFrame";
    case 1:
      return "subFrame";
    case 2:
      return "stylesheet";
    case 3:
      return "script";
    case 4:
      return "image";
    case 7:
      return "object";
    case 13:
      return "xhr";
  }
  return kOtherResourceType;
}

void SetFramePageViewFinder(FramePageViewFinder finder) {
  g_page_view_finder.store(finder, std::memory_order_release);
}

void FillRequestDetails(base::ValueDictionary* details, const runtime_base::UrlRequest& request) {
  FillRequestBasics(details, request);
  details->StoreIntegerForKey(kDetailsIdKey,
                              static_cast<int32_t>(static_cast<uint32_t>(request.identifier())));
  // The null time reads 0 and the maximum time infinity, which is stored as 0.
  double now = base::WallTime::Now().ToUnixSecondsDouble() * 1000.0;
  details->StoreDoubleForKey(kDetailsTimestampKey, std::isfinite(now) ? now : 0.0);
  const auto& record = request.resource_record();
  if (record) {
    if (int32_t id = OwningPageViewId(*record); id != 0) {
      details->StoreIntegerForKey(kDetailsPageViewKey, id);
    }
  }
  details->StoreStringForKey(kDetailsResourceTypeKey,
                             record ? ResourceTypeText(record->resource_type) : kOtherResourceType);
}

std::unique_ptr<base::ValueDictionary> NewRequestDetails(const runtime_base::UrlRequest& request) {
  auto details = std::make_unique<base::ValueDictionary>();
  FillRequestDetails(details.get(), request);
  return details;
}

void FillRequestHeaders(base::ValueDictionary* details,
                        const runtime_base::BaseNetworkDelegate::HeaderList& headers) {
  auto record = std::make_unique<base::ValueDictionary>();
  // Plain keys: a name with '.' must not nest under another header's entry.
  for (const auto& [name, value] : headers) {
    record->FindOrInsert(name) = base::Value(std::string(value));
  }
  details->StoreForKey(kDetailsRequestHeadersKey, std::move(record));
}

void FillResponseHeaders(base::ValueDictionary* details,
                         const runtime_base::ResponseHeaders& headers) {
  if (headers.status_line().empty()) return;
  auto record = std::make_unique<base::ValueDictionary>();
  for (const auto& [name, value] : headers.headers()) {
    // Plain keys, so "a.b" neither nests under "a" nor replaces another "a.b" list.
    base::ValueList* list = nullptr;
    if (!record->LookupListForKey(name, &list)) {
      record->StoreForKey(name, std::make_unique<base::ValueList>());
      record->LookupListForKey(name, &list);
    }
    list->AddLast(std::make_unique<base::Value>(std::string(value)));
  }
  details->StoreForKey(kDetailsResponseHeadersKey, std::move(record));
  details->StoreStringForKey(kDetailsStatusLineKey, headers.status_line());
  details->StoreIntegerForKey(kDetailsStatusCodeKey, headers.status_code());
}

void FillRedirectUrl(base::ValueDictionary* details, const runtime_base::ParsedUrl& url) {
  details->StoreStringForKey(kDetailsRedirectUrlKey, url.text());
}

void FillRemoteAddress(base::ValueDictionary* details, std::string_view host) {
  if (!host.empty()) details->StoreStringForKey(kDetailsRemoteAddressKey, host);
}

void FillFromCache(base::ValueDictionary* details, bool from_cache) {
  details->StoreBooleanForKey(kDetailsFromCacheKey, from_cache);
}

void FillError(base::ValueDictionary* details, int net_error) {
  details->StoreStringForKey(kDetailsErrorKey, runtime_base::NetErrorText(net_error));
}

// Note: the stack keeps no response cache, so no response ever comes from one.
constexpr bool kFromCache = false;

std::unique_ptr<base::ValueDictionary> DetailsWithRequestHeaders(
    const runtime_base::UrlRequest& request,
    const runtime_base::BaseNetworkDelegate::HeaderList& headers) {
  std::unique_ptr<base::ValueDictionary> details = NewRequestDetails(request);
  FillRequestHeaders(details.get(), headers);
  return details;
}

std::unique_ptr<base::ValueDictionary> DetailsWithResponseHeaders(
    const runtime_base::UrlRequest& request, const runtime_base::ResponseHeaders& headers) {
  std::unique_ptr<base::ValueDictionary> details = NewRequestDetails(request);
  FillResponseHeaders(details.get(), headers);
  return details;
}

std::unique_ptr<base::ValueDictionary> DetailsForRedirect(const runtime_base::UrlRequest& request,
                                                          const runtime_base::ParsedUrl& location) {
  std::unique_ptr<base::ValueDictionary> details = NewRequestDetails(request);
  FillRedirectUrl(details.get(), location);
  FillResponseHeaders(details.get(), request.response_headers());
  // FIXME: the stack does not report the peer's address yet, so no remote address is stored.
  FillRemoteAddress(details.get(), std::string_view());
  FillFromCache(details.get(), kFromCache);
  return details;
}

std::unique_ptr<base::ValueDictionary> DetailsForResponse(const runtime_base::UrlRequest& request) {
  std::unique_ptr<base::ValueDictionary> details = NewRequestDetails(request);
  FillResponseHeaders(details.get(), request.response_headers());
  FillFromCache(details.get(), kFromCache);
  return details;
}

std::unique_ptr<base::ValueDictionary> DetailsForError(const runtime_base::UrlRequest& request) {
  std::unique_ptr<base::ValueDictionary> details = NewRequestDetails(request);
  FillFromCache(details.get(), kFromCache);
  FillError(details.get(), request.net_error());
  return details;
}

void ReadRedirectUrl(const base::ValueDictionary& answer, runtime_base::ParsedUrl* target) {
  std::string text;
  if (answer.LookupStringForKey(kDetailsRedirectUrlKey, &text)) {
    *target = runtime_base::ParsedUrl(text);
  }
}

bool ReadRequestHeaders(const base::ValueDictionary& answer,
                        runtime_base::BaseNetworkDelegate::HeaderList* headers) {
  const base::ValueDictionary* record = nullptr;
  if (!answer.LookupDictionaryForKey(kDetailsRequestHeadersKey, &record)) return true;
  runtime_base::BaseNetworkDelegate::HeaderList replaced;
  for (const auto& [name, value] : *record) {
    std::string text;
    if (!value.AsString(&text)) continue;
    if (!IsSafeHeader(name, text)) return false;
    replaced.emplace_back(name, std::move(text));
  }
  *headers = std::move(replaced);
  return true;
}

bool ReadResponseHeaders(const base::ValueDictionary& answer,
                         std::shared_ptr<runtime_base::ResponseHeaders>* override_slot,
                         const std::string& received_status_line) {
  std::string status_line;
  if (!answer.LookupStringForKey(kDetailsStatusLineKey, &status_line)) {
    status_line = received_status_line;
  }
  const base::ValueDictionary* record = nullptr;
  if (!answer.LookupDictionaryForKey(kDetailsResponseHeadersKey, &record)) return true;
  auto headers = std::make_shared<runtime_base::ResponseHeaders>();
  if (!headers->ReplaceStatusLine(status_line)) return false;
  for (const auto& [name, value] : *record) {
    const base::ValueList* items = nullptr;
    if (!value.AsList(&items)) continue;
    headers->RemoveHeader(name);
    for (const base::Value& item : *items) {
      std::string text;
      if (!item.AsString(&text)) continue;
      if (!headers->AddHeader(name, text)) return false;
    }
  }
  *override_slot = std::move(headers);
  return true;
}

}  // namespace app
