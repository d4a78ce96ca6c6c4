#include "app/api/network/request_records.h"

#include <memory>
#include <string>
#include <vector>

#include "app/api/binding/certificate_values.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/image/argument_readers.h"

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

v8::Local<v8::Object> AuthChallengeToScriptObject(
    v8::Isolate* isolate, const runtime_base::AuthChallengeRecord& challenge) {
  ScriptDictionary object = ScriptDictionary::Create(isolate);
  object.SetBoolean(kChallengeIsProxyKey, challenge.is_proxy);
  object.SetString(kChallengeSchemeKey, challenge.scheme);
  object.SetString(kChallengeHostKey, challenge.challenger_host);
  object.SetInteger(kChallengePortKey, challenge.challenger_port);
  object.SetString(kChallengeRealmKey, challenge.realm);
  return object.GetHandle();
}

bool ScriptObjectToCertificate(v8::Isolate* isolate, v8::Local<v8::Value> value,
                               base::RefPtr<runtime_base::X509Certificate>* out) {
  if (value.IsEmpty() || !value->IsObject() || value->IsFunction()) return false;
  ScriptDictionary object(isolate, value.As<v8::Object>());
  v8::Local<v8::Value> data;
  std::string text;
  if (object.GetValue(kCertificateDataKey, &data)) text = ScriptValueToUtf8StringOrEmpty(data);
  base::RefPtr<runtime_base::X509Certificate> parsed;
  if (!ReadCertificateFromText(text, &parsed)) return false;
  v8::Local<v8::Value> issuer_value;
  base::RefPtr<runtime_base::X509Certificate> issuer;
  if (object.GetValue(kCertificateIssuerCertKey, &issuer_value) &&
      ScriptObjectToCertificate(isolate, issuer_value, &issuer)) {
    std::vector<std::string> chain{issuer->der()};
    chain.insert(chain.end(), issuer->intermediates().begin(), issuer->intermediates().end());
    base::RefPtr<runtime_base::X509Certificate> joined =
        runtime_base::X509Certificate::CreateFromDer(parsed->der(), std::move(chain));
    if (!joined) return false;
    *out = std::move(joined);
    return true;
  }
  *out = std::move(parsed);
  return true;
}

void AssignCertificateRef(base::RefPtr<runtime_base::X509Certificate>* slot,
                          runtime_base::X509Certificate* other) {
  base::RefPtr<runtime_base::X509Certificate> taken(other);
  *slot = std::move(taken);
}

}  // namespace app
