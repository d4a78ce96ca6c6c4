#include "app/api/network/request_records.h"

#include <memory>

namespace app {

void UploadElementsToValueList(base::ValueList* out, const runtime_base::UrlRequest& request) {
  if (!request.upload()) return;
  for (const runtime_base::UploadElement& element : request.upload()->elements()) {
    auto entry = std::make_unique<base::ValueDictionary>();
    if (element.kind == runtime_base::UploadElement::Kind::kBytes) {
      std::vector<uint8_t> bytes(element.bytes.begin(), element.bytes.end());
      entry->StoreForKey(kUploadBytesKey, std::make_unique<base::Value>(std::move(bytes)));
    } else {
      entry->StoreStringForKey(kUploadFileKey, element.path);
    }
    out->AddLast(std::move(entry));
  }
}

void FillRequestBasics(base::ValueDictionary* out, const runtime_base::UrlRequest& request) {
  out->StoreStringForKey(kRequestMethodKey, request.method());
  out->StoreStringForKey(kRequestUrlKey,
                         request.url_chain().empty() ? std::string() : request.url().text());
  std::string referrer;
  request.GetExtraHeader("Referer", &referrer);
  out->StoreStringForKey(kRequestReferrerKey, referrer);
  if (request.upload() && !request.upload()->elements().empty()) {
    auto uploads = std::make_unique<base::ValueList>();
    UploadElementsToValueList(uploads.get(), request);
    out->StoreForKey(kRequestUploadKey, std::move(uploads));
  }
  auto headers = std::make_unique<base::ValueDictionary>();
  // Plain keys: a name with '.' must not nest under another header's entry.
  for (const auto& [name, value] : request.extra_headers()) headers->StoreStringForKey(name, value);
  out->StoreForKey(kRequestHeadersKey, std::move(headers));
}

std::unique_ptr<base::ValueDictionary> ResponseHeadersToValue(
    const runtime_base::ResponseHeaders& headers) {
  auto out = std::make_unique<base::ValueDictionary>();
  for (const auto& [name, value] : headers.headers()) {
    std::string key;
    for (char c : name) key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    // Plain keys: a name with '.' must not nest under another header's entry.
    base::ValueList* list = nullptr;
    if (!out->LookupListForKey(key, &list)) {
      out->StoreForKey(key, std::make_unique<base::ValueList>());
      out->LookupListForKey(key, &list);
    }
    list->AddLast(std::make_unique<base::Value>(std::string(value)));
  }
  return out;
}

}  // namespace app
