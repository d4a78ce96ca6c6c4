// What a document may do with a resource it fetched: the mode its element's CORS setting asks
// for, the type the fetch layer gives the response, and the check between them.
//
//   // before the fetch:
//   if (mode != FetchCorsMode::kNoCors && !IsSameOriginFetch(document, url)) {
//     options.extra_headers = "Origin: " + SerializedOriginOf(document);
//   }
//   // once the response is in:
//   runtime_base::FetchResponseType type;
//   if (!runtime_base::ClassifyFetchResponse(document, url_chain, mode, headers, &type)) ...fail
//
// A response is basic when every URL the fetch went through is of the document's origin (or a
// data: URL); another origin's is cors when the fetch asked in a CORS mode and the response's
// headers let the document's origin read it, else opaque. A page may vouch for the bytes of a
// basic or cors response only (integrity metadata is checked on those and refuses an opaque one).
// A script's request may also carry a method, header fields and a body. Another origin's request
// that is not simple (a method but GET, HEAD or POST, or a field outside the safelisted ones) is
// sent only after a preflight OPTIONS request whose answer allows its method and fields:
//
//   if (FetchNeedsPreflight(method, fields)) {
//     ... OPTIONS with PreflightRequestFields(document, method, fields) ...
//     if (!PreflightAllows(answer_headers, origin, mode, method, fields)) ...fail
//   }
//
// Pure functions; any thread.

#ifndef RUNTIME_BASE_LOADER_CROSS_ORIGIN_FETCH_H_
#define RUNTIME_BASE_LOADER_CROSS_ORIGIN_FETCH_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime_base/loader/response_headers.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

class SecurityOrigin;

// The element's CORS setting: none (no CORS), "anonymous" (and any other value), or
// "use-credentials". The wire values are the enumerators'.
enum class FetchCorsMode : int32_t { kNoCors = 0, kAnonymous = 1, kUseCredentials = 2 };

// The type of a response as the page sees it. The wire values are the enumerators'.
enum class FetchResponseType : int32_t { kBasic = 0, kCors = 1, kOpaque = 2 };

// From a wire value; false for one outside the enumeration (outside input).
[[nodiscard]] bool FetchCorsModeFromWire(int32_t value, FetchCorsMode* mode);
[[nodiscard]] bool FetchResponseTypeFromWire(int32_t value, FetchResponseType* type);

// The mode of a CORS setting attribute's value (null: the attribute is missing).
FetchCorsMode FetchCorsModeOfAttribute(const std::string* value);

// The origin of the document at `document` as an Origin header writes it: "scheme://host" with
// ":port" unless it is the scheme's default, or "null" for an opaque origin.
std::string SerializedOriginOf(const ParsedUrl& document);

// Whether `resource` is of the origin of the document at `document` (a data: URL is the
// document's own; opaque origins are the same as nothing).
bool IsSameOriginFetch(const ParsedUrl& document, const ParsedUrl& resource);
// The same for a document of `origin`.
bool IsSameOriginResource(const SecurityOrigin& origin, const ParsedUrl& resource);

// Whether the response's Access-Control-Allow-Origin lets `origin` (serialized) read it: "*" when
// the fetch sends no credentials, else exactly the origin, and with credentials only when
// Access-Control-Allow-Credentials is "true". A header given twice passes nothing.
bool CorsCheckPasses(const ResponseHeaders& headers, std::string_view origin, FetchCorsMode mode);

// The type of the response to a fetch that the document at `document` made in `mode`, which went
// through `url_chain` (first to last) and ended with `headers` (null for a response without
// HTTP headers). False when the fetch fails its CORS check: another origin's HTTP response to a
// CORS-mode fetch that does not let the document read it is a network error. Another origin's
// response without HTTP headers (a file, say) is opaque, whatever the mode.
[[nodiscard]] bool ClassifyFetchResponse(const ParsedUrl& document,
                                         const std::vector<ParsedUrl>& url_chain,
                                         FetchCorsMode mode, const ResponseHeaders* headers,
                                         FetchResponseType* type);

// Header fields as name and value pairs.
using FetchRequestFields = std::vector<std::pair<std::string, std::string>>;

// Whether no page may send a request with `method` (CONNECT, TRACE, TRACK; ASCII case ignored).
bool IsForbiddenFetchMethod(std::string_view method);
// Whether `method` is GET, HEAD or POST (as given: methods are case-sensitive).
bool IsSimpleFetchMethod(std::string_view method);
// Whether no page may set the request field `name`: the ones the loader owns (Host, Cookie,
// Origin, Referer, Content-Length, ...), and every Proxy- and Sec- field.
bool IsForbiddenFetchRequestField(std::string_view name);
// Whether the field may go to another origin without a preflight: Accept, Accept-Language and
// Content-Language with plain values, and a Content-Type of a form or plain text, each at most
// 128 bytes.
bool IsSafelistedFetchRequestField(std::string_view name, std::string_view value);
// Whether another origin's request with this method and these fields needs a preflight.
bool FetchNeedsPreflight(std::string_view method, const FetchRequestFields& fields);
// The fields of the preflight for such a request from the document at `document`:
// Access-Control-Request-Method, and Access-Control-Request-Headers naming the fields that are
// not safelisted (lower case, sorted, each once) when there are any.
FetchRequestFields PreflightRequestFields(const std::string& method,
                                          const FetchRequestFields& fields);
// Whether the preflight's answer lets `origin` (serialized) send the request in `mode`: the
// answer passes the CORS check, names the method in Access-Control-Allow-Methods (a simple one
// needs no naming; "*" names all when no credentials go) and every field that is not safelisted
// in Access-Control-Allow-Headers ("*" names all but Authorization when no credentials go).
bool PreflightAllows(const ResponseHeaders& headers, std::string_view origin, FetchCorsMode mode,
                     const std::string& method, const FetchRequestFields& fields);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_CROSS_ORIGIN_FETCH_H_
