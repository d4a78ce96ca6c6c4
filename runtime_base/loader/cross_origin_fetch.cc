#include "runtime_base/loader/cross_origin_fetch.h"

#include "base/text/ascii_case.h"
#include "runtime_base/url/security_origin.h"

namespace runtime_base {

bool FetchCorsModeFromWire(int32_t value, FetchCorsMode* mode) {
  if (value < 0 || value > static_cast<int32_t>(FetchCorsMode::kUseCredentials)) return false;
  *mode = static_cast<FetchCorsMode>(value);
  return true;
}

bool FetchResponseTypeFromWire(int32_t value, FetchResponseType* type) {
  if (value < 0 || value > static_cast<int32_t>(FetchResponseType::kOpaque)) return false;
  *type = static_cast<FetchResponseType>(value);
  return true;
}

FetchCorsMode FetchCorsModeOfAttribute(const std::string* value) {
  if (value == nullptr) return FetchCorsMode::kNoCors;
  // The invalid value default and the empty value are "anonymous".
  return base::EqualIgnoringAsciiCase(*value, "use-credentials") ? FetchCorsMode::kUseCredentials
                                                                 : FetchCorsMode::kAnonymous;
}

std::string SerializedOriginOf(const ParsedUrl& document) {
  base::RefPtr<SecurityOrigin> origin = SecurityOrigin::ForUrl(document);
  if (origin->IsUnique()) return "null";
  std::string text = origin->scheme() + "://" + origin->host();
  if (origin->port() != 0 && origin->port() != DefaultPortForScheme(origin->scheme())) {
    text += ":" + std::to_string(origin->port());
  }
  return text;
}

bool IsSameOriginFetch(const ParsedUrl& document, const ParsedUrl& resource) {
  return IsSameOriginResource(*SecurityOrigin::ForUrl(document), resource);
}

bool IsSameOriginResource(const SecurityOrigin& origin, const ParsedUrl& resource) {
  if (resource.SchemeIs("data")) return true;
  if (!resource.is_valid()) return false;
  base::RefPtr<SecurityOrigin> other = SecurityOrigin::ForUrl(resource);
  if (origin.IsUnique() || other->IsUnique()) return false;
  // Port 0 of an origin stands for its scheme's default port.
  auto effective = [](const SecurityOrigin& of) {
    return of.port() != 0 ? static_cast<int>(of.port()) : DefaultPortForScheme(of.scheme());
  };
  return origin.scheme() == other->scheme() && origin.host() == other->host() &&
         effective(origin) == effective(*other);
}

bool CorsCheckPasses(const ResponseHeaders& headers, std::string_view origin, FetchCorsMode mode) {
  if (mode == FetchCorsMode::kNoCors) return false;
  std::string allowed;
  int given = 0;
  for (const auto& [name, value] : headers.headers()) {
    if (!base::EqualIgnoringAsciiCase(name, "access-control-allow-origin")) continue;
    allowed = value;
    ++given;
  }
  if (given != 1) return false;
  if (mode == FetchCorsMode::kAnonymous) return allowed == "*" || allowed == origin;
  std::string credentials;
  return allowed == origin && headers.GetValue("Access-Control-Allow-Credentials", &credentials) &&
         credentials == "true";
}

bool ClassifyFetchResponse(const ParsedUrl& document, const std::vector<ParsedUrl>& url_chain,
                           FetchCorsMode mode, const ResponseHeaders* headers,
                           FetchResponseType* type) {
  bool same_origin = !url_chain.empty();
  for (const ParsedUrl& url : url_chain)
    same_origin = same_origin && IsSameOriginFetch(document, url);
  if (same_origin) {
    *type = FetchResponseType::kBasic;
    return true;
  }
  const bool http = !url_chain.empty() &&
                    (url_chain.back().SchemeIs("http") || url_chain.back().SchemeIs("https"));
  if (mode == FetchCorsMode::kNoCors || !http || headers == nullptr) {
    *type = FetchResponseType::kOpaque;
    return true;
  }
  if (!CorsCheckPasses(*headers, SerializedOriginOf(document), mode)) return false;
  *type = FetchResponseType::kCors;
  return true;
}

}  // namespace runtime_base
