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
// Pure functions; any thread.

#ifndef RUNTIME_BASE_LOADER_CROSS_ORIGIN_FETCH_H_
#define RUNTIME_BASE_LOADER_CROSS_ORIGIN_FETCH_H_

#include <stdint.h>

#include <string>
#include <string_view>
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

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_CROSS_ORIGIN_FETCH_H_
