/*
 * Decides whether a document may read a response from another origin, and whether a request must
 * first be cleared by a preflight. ClassifyFetchResponse compares each URL of the chain with the
 * document's origin and turns to CorsCheckPasses only for a foreign HTTP response; PreflightAllows
 * runs the same check on the preflight's answer. FetchNeedsPreflight, PreflightRequestFields and
 * PreflightAllows each work out the field names anew through UnsafeFieldNames, so they agree only
 * when given the same fields. Nothing is kept between calls.
 */
#include "runtime_base/loader/cross_origin_fetch.h"

#include <algorithm>
#include <set>

#include "base/text/ascii_case.h"
#include "runtime_base/url/security_origin.h"

namespace runtime_base {

// The upper bound is the last enumerator, so a mode added after kUseCredentials is refused until
// the bound moves with it. On false `*mode` is left untouched.
bool FetchCorsModeFromWire(int32_t value, FetchCorsMode* mode) {
  if (value < 0 || value > static_cast<int32_t>(FetchCorsMode::kUseCredentials)) return false;
  *mode = static_cast<FetchCorsMode>(value);
  return true;
}

// Same scheme as FetchCorsModeFromWire with kOpaque as the bound: 2 converts, 7 does not, and
// `*type` is written only on success.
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

// CorsCheckPasses compares this text byte for byte with the header's value, so a change of
// spelling here changes which responses pass.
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
  // The temporary origin lives until the end of the full expression, so the reference stays valid
  // throughout the call.
  return IsSameOriginResource(*SecurityOrigin::ForUrl(document), resource);
}

bool IsSameOriginResource(const SecurityOrigin& origin, const ParsedUrl& resource) {
  // Has to precede the unique-origin test: a data: URL gets a unique origin of its own, which
  // would make it foreign to every document.
  if (resource.SchemeIs("data")) return true;
  if (!resource.is_valid()) return false;
  base::RefPtr<SecurityOrigin> other = SecurityOrigin::ForUrl(resource);
  // Two unique origins do not match even each other, so past this point both sides have a real
  // scheme, host and port.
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
  // The fields are counted by hand so that a repeat is noticed: two identical "*" fields give 2
  // and fail, and a missing field gives 0 and fails too.
  int given = 0;
  for (const auto& [name, value] : headers.headers()) {
    if (!base::EqualIgnoringAsciiCase(name, "access-control-allow-origin")) continue;
    allowed = value;
    ++given;
  }
  if (given != 1) return false;
  // "*" is accepted in this branch alone; the credentials comparison below knows only the exact
  // origin.
  if (mode == FetchCorsMode::kAnonymous) return allowed == "*" || allowed == origin;
  std::string credentials;
  return allowed == origin && headers.GetValue("Access-Control-Allow-Credentials", &credentials) &&
         credentials == "true";
}

bool ClassifyFetchResponse(const ParsedUrl& document, const std::vector<ParsedUrl>& url_chain,
                           FetchCorsMode mode, const ResponseHeaders* headers,
                           FetchResponseType* type) {
  // An empty chain starts as false, or the loop would leave it true and the response would be
  // basic. It ends up opaque, as `http` is false for it too.
  bool same_origin = !url_chain.empty();
  for (const ParsedUrl& url : url_chain)
    same_origin = same_origin && IsSameOriginFetch(document, url);
  if (same_origin) {
    *type = FetchResponseType::kBasic;
    return true;
  }
  // The last URL decides, as `headers` belong to the response the chain ended with. The empty()
  // test guards back(), which is undefined on an empty vector.
  const bool http = !url_chain.empty() &&
                    (url_chain.back().SchemeIs("http") || url_chain.back().SchemeIs("https"));
  // A null `headers` must be sorted out here because the check below dereferences it.
  if (mode == FetchCorsMode::kNoCors || !http || headers == nullptr) {
    *type = FetchResponseType::kOpaque;
    return true;
  }
  if (!CorsCheckPasses(*headers, SerializedOriginOf(document), mode)) return false;
  *type = FetchResponseType::kCors;
  return true;
}

namespace {

// A byte no safelisted value may hold (controls but tab, and the delimiters below).
bool IsCorsUnsafeByte(unsigned char c) {
  // The parameter is unsigned so that bytes from 0x80 up compare above 0x20 and are accepted; as
  // negative chars they would count as controls. HasUnsafeByte casts for this reason.
  if ((c < 0x20 && c != '\t') || c == 0x7f) return true;
  return std::string_view("\"():<>?@[\\]{}").find(static_cast<char>(c)) != std::string_view::npos;
}

bool HasUnsafeByte(std::string_view value) {
  return std::any_of(value.begin(), value.end(),
                     [](char c) { return IsCorsUnsafeByte(static_cast<unsigned char>(c)); });
}

// The MIME type of a Content-Type value without its parameters, lower case and trimmed.
std::string MimeEssence(std::string_view value) {
  // Without a ';' find returns npos and substr keeps the whole value.
  value = value.substr(0, value.find(';'));
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return base::LowerAsciiLetters(value);
}

// The items of every `name` field of `headers`, split at commas and trimmed.
std::vector<std::string> ListOfField(const ResponseHeaders& headers, std::string_view name) {
  std::vector<std::string> items;
  for (const auto& [field, value] : headers.headers()) {
    // Repeated fields add to one list here, whereas CorsCheckPasses refuses a repeated
    // Access-Control-Allow-Origin.
    if (!base::EqualIgnoringAsciiCase(field, name)) continue;
    size_t start = 0;
    // `start` may equal the size, which happens after a trailing comma: "x-other," gives
    // "x-other", then an empty piece at 8 that is dropped, and `start` becomes 9 and ends the
    // loop.
    while (start <= value.size()) {
      size_t end = value.find(',', start);
      if (end == std::string::npos) end = value.size();
      std::string_view item(value.data() + start, end - start);
      while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
      while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
      if (!item.empty()) items.emplace_back(item);
      start = end + 1;
    }
  }
  return items;
}

// The names of the fields that are not safelisted: lower case, sorted, each once. All of them
// when the safelisted values together pass 1024 bytes.
std::vector<std::string> UnsafeFieldNames(const FetchRequestFields& fields) {
  std::set<std::string> names;
  size_t safelisted_bytes = 0;
  for (const auto& [name, value] : fields) {
    if (IsSafelistedFetchRequestField(name, value)) {
      safelisted_bytes += value.size();
    } else {
      names.insert(base::LowerAsciiLetters(name));
    }
  }
  // Eight Accept values of 128 bytes make exactly 1024 and stay safelisted; one more byte makes
  // 1025 and "accept" is listed. Names already in the set are not doubled.
  if (safelisted_bytes > 1024) {
    for (const auto& [name, value] : fields) names.insert(base::LowerAsciiLetters(name));
  }
  return std::vector<std::string>(names.begin(), names.end());
}

}  // namespace

bool IsForbiddenFetchMethod(std::string_view method) {
  return base::EqualIgnoringAsciiCase(method, "CONNECT") ||
         base::EqualIgnoringAsciiCase(method, "TRACE") ||
         base::EqualIgnoringAsciiCase(method, "TRACK");
}

// The exact comparison leaves "post" outside, so it takes a preflight and must then be named in
// that spelling by the answer.
bool IsSimpleFetchMethod(std::string_view method) {
  return method == "GET" || method == "HEAD" || method == "POST";
}

bool IsForbiddenFetchRequestField(std::string_view name) {
  static constexpr std::string_view kForbidden[] = {"accept-charset",
                                                    "accept-encoding",
                                                    "access-control-request-headers",
                                                    "access-control-request-method",
                                                    "connection",
                                                    "content-length",
                                                    "cookie",
                                                    "cookie2",
                                                    "date",
                                                    "dnt",
                                                    "expect",
                                                    "host",
                                                    "keep-alive",
                                                    "origin",
                                                    "referer",
                                                    "set-cookie",
                                                    "te",
                                                    "trailer",
                                                    "transfer-encoding",
                                                    "upgrade",
                                                    "via"};
  // Lowering once allows plain comparisons below, so an entry added to kForbidden matches only if
  // it is written in lower case.
  const std::string lower = base::LowerAsciiLetters(name);
  for (std::string_view forbidden : kForbidden) {
    if (lower == forbidden) return true;
  }
  // rfind from position 0 can match only at the start, which makes it a prefix test.
  return lower.rfind("proxy-", 0) == 0 || lower.rfind("sec-", 0) == 0;
}

bool IsSafelistedFetchRequestField(std::string_view name, std::string_view value) {
  if (value.size() > 128) return false;
  if (base::EqualIgnoringAsciiCase(name, "accept")) return !HasUnsafeByte(value);
  // Languages are held to a list of allowed bytes, while Accept only excludes some: "en-GB,
  // fr;q=0.5" passes and "en_GB" fails on the underscore. An empty value passes.
  if (base::EqualIgnoringAsciiCase(name, "accept-language") ||
      base::EqualIgnoringAsciiCase(name, "content-language")) {
    return std::all_of(value.begin(), value.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
             std::string_view(" *,-.;=").find(c) != std::string_view::npos;
    });
  }
  if (base::EqualIgnoringAsciiCase(name, "content-type")) {
    // Checked on the whole value before MimeEssence drops the parameters; otherwise text/plain;
    // a="b" would pass on its type alone.
    if (HasUnsafeByte(value)) return false;
    const std::string essence = MimeEssence(value);
    return essence == "application/x-www-form-urlencoded" || essence == "multipart/form-data" ||
           essence == "text/plain";
  }
  return false;
}

// Neither origin nor mode is looked at, so the answer matters only for a request already known to
// go to another origin.
bool FetchNeedsPreflight(std::string_view method, const FetchRequestFields& fields) {
  return !IsSimpleFetchMethod(method) || !UnsafeFieldNames(fields).empty();
}

FetchRequestFields PreflightRequestFields(const std::string& method,
                                          const FetchRequestFields& fields) {
  // The method field is present and first even when no preflight is needed.
  FetchRequestFields preflight = {{"Access-Control-Request-Method", method}};
  std::string names;
  for (const std::string& name : UnsafeFieldNames(fields)) {
    if (!names.empty()) names += ",";
    names += name;
  }
  if (!names.empty()) preflight.emplace_back("Access-Control-Request-Headers", names);
  return preflight;
}

bool PreflightAllows(const ResponseHeaders& headers, std::string_view origin, FetchCorsMode mode,
                     const std::string& method, const FetchRequestFields& fields) {
  // Integer division accepts any status from 200 to 299.
  if (mode == FetchCorsMode::kNoCors || headers.status_code() / 100 != 2 ||
      !CorsCheckPasses(headers, origin, mode)) {
    return false;
  }
  const bool credentials = mode == FetchCorsMode::kUseCredentials;
  const std::vector<std::string> methods = ListOfField(headers, "Access-Control-Allow-Methods");
  auto listed = [](const std::vector<std::string>& items, std::string_view wanted) {
    return std::any_of(items.begin(), items.end(), [wanted](const std::string& item) {
      return base::EqualIgnoringAsciiCase(item, wanted);
    });
  };
  const bool any_method = !credentials && listed(methods, "*");
  // std::find compares exactly, so "put" in the answer does not allow PUT, while field names go
  // through `listed`, which ignores case. With credentials "*" is just another name that has to
  // equal the method.
  if (!IsSimpleFetchMethod(method) && !any_method &&
      std::find(methods.begin(), methods.end(), method) == methods.end()) {
    return false;
  }
  const std::vector<std::string> allowed = ListOfField(headers, "Access-Control-Allow-Headers");
  const bool any_field = !credentials && listed(allowed, "*");
  for (const std::string& name : UnsafeFieldNames(fields)) {
    // A wildcard never covers Authorization.
    if (any_field && name != "authorization") continue;
    // Authorization gets here even under a wildcard, so "*, authorization" allows it through its
    // own entry.
    if (!listed(allowed, name)) return false;
  }
  return true;
}

}  // namespace runtime_base
