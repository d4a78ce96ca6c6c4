// Request details and listener answers: the plain dictionary that tells the application's
// request listeners about a request at one point of its life, and the readers that apply a
// listener's answer back to the request (a new target, new request headers, new response
// headers and status line).
//
//   std::unique_ptr<base::ValueDictionary> details = app::NewRequestDetails(*request);
//   app::FillRequestHeaders(details.get(), headers);      // the before-send-headers form
//   ...the answer comes back as a dictionary:
//   if (!app::ReadRequestHeaders(answer, &headers)) ...fail the request with kNetInvalidHeader;
//
// Every details dictionary starts with the request's basics (request_records.h), its id (the
// identifier's low 32 bits), a timestamp (milliseconds since 1970), the owning page view's id
// when a page view made the request, and its resource type. Header names are stored as plain
// keys, so a name holding '.' stays one entry. Answers are outside input: entries of the wrong
// type are skipped, and header names that are no token or texts holding CR, LF or NUL are refused
// as a whole (the reader answers false and changes nothing). Network thread; the dictionaries are
// plain Values and may move to any thread.

#ifndef APP_API_NETWORK_REQUEST_DETAILS_H_
#define APP_API_NETWORK_REQUEST_DETAILS_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/values/value_dictionary.h"
#include "runtime_base/loader/base_network_delegate.h"
#include "runtime_base/loader/response_headers.h"
#include "runtime_base/loader/url_request.h"
#include "runtime_base/page/attached_records.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

inline constexpr char kDetailsIdKey[] = "id";
inline constexpr char kDetailsTimestampKey[] = "timestamp";
inline constexpr char kDetailsPageViewKey[] = "ownerPageView";
inline constexpr char kDetailsResourceTypeKey[] = "resourceType";
inline constexpr char kDetailsRequestHeadersKey[] = "requestHeaders";
inline constexpr char kDetailsResponseHeadersKey[] = "responseHeaders";
inline constexpr char kDetailsStatusLineKey[] = "statusLine";
inline constexpr char kDetailsStatusCodeKey[] = "statusCode";
inline constexpr char kDetailsRedirectUrlKey[] = "redirectURL";
inline constexpr char kDetailsRemoteAddressKey[] = "ip";
inline constexpr char kDetailsFromCacheKey[] = "fromCache";
inline constexpr char kDetailsErrorKey[] = "error";
// Read from answers only.
inline constexpr char kAnswerCancelKey[] = "cancel";

// The text of a resource type: main frame 0, sub frame 1, style sheet 2, script 3, image 4,
// object 7 and XHR 13 have their own; every other code (and a request without a resource
// record) reads "other".
std::string_view ResourceTypeText(int32_t resource_type);

// Finds the page view's host object of a page's frame, so details can carry its script object's
// id. Installed by the page layer; without one (or when it answers null) no id is stored. Called
// on the network thread.
using FramePageViewFinder = runtime_base::AttachedRecords* (*)(int32_t child_process_id,
                                                               int32_t frame_id);
void SetFramePageViewFinder(FramePageViewFinder finder);

// The entries every details dictionary starts with (see the header comment).
void FillRequestDetails(base::ValueDictionary* details, const runtime_base::UrlRequest& request);
std::unique_ptr<base::ValueDictionary> NewRequestDetails(const runtime_base::UrlRequest& request);

// {name: value} under the request-headers key, in the list's order (a repeated name keeps its
// last value).
void FillRequestHeaders(base::ValueDictionary* details,
                        const runtime_base::BaseNetworkDelegate::HeaderList& headers);
// {name: [values in line order]} under the response-headers key (names as sent), then the status
// line and the status code. Nothing when `headers` holds no response (no status line).
void FillResponseHeaders(base::ValueDictionary* details,
                         const runtime_base::ResponseHeaders& headers);
void FillRedirectUrl(base::ValueDictionary* details, const runtime_base::ParsedUrl& url);
// Only a non-empty host is stored.
void FillRemoteAddress(base::ValueDictionary* details, std::string_view host);
void FillFromCache(base::ValueDictionary* details, bool from_cache);
// The network stack's text of `net_error`.
void FillError(base::ValueDictionary* details, int net_error);

// The details of each point of a request's life.
std::unique_ptr<base::ValueDictionary> DetailsWithRequestHeaders(
    const runtime_base::UrlRequest& request,
    const runtime_base::BaseNetworkDelegate::HeaderList& headers);
std::unique_ptr<base::ValueDictionary> DetailsWithResponseHeaders(
    const runtime_base::UrlRequest& request, const runtime_base::ResponseHeaders& headers);
std::unique_ptr<base::ValueDictionary> DetailsForRedirect(const runtime_base::UrlRequest& request,
                                                          const runtime_base::ParsedUrl& location);
// Response started and completed.
std::unique_ptr<base::ValueDictionary> DetailsForResponse(const runtime_base::UrlRequest& request);
std::unique_ptr<base::ValueDictionary> DetailsForError(const runtime_base::UrlRequest& request);

// A string redirect-URL entry replaces `*target` with the URL parsed from it (which may be
// invalid: the request then fails). Anything else leaves it.
void ReadRedirectUrl(const base::ValueDictionary& answer, runtime_base::ParsedUrl* target);
// A dictionary request-headers entry replaces `*headers` by its string entries in key order;
// other entries are skipped. False, with `*headers` unchanged, when a name is no token or a
// value holds CR, LF or NUL.
bool ReadRequestHeaders(const base::ValueDictionary& answer,
                        runtime_base::BaseNetworkDelegate::HeaderList* headers);
// A dictionary response-headers entry becomes a new header block in `*override_slot`: the
// status line is the answer's string status-line entry, else `received_status_line`; then each
// list entry in key order replaces the lines of its name by one line per string item (other
// entries and items are skipped). Without that dictionary nothing changes. False, with the slot
// unchanged, when the status line does not read as one or a name or text is unsafe.
bool ReadResponseHeaders(const base::ValueDictionary& answer,
                         std::shared_ptr<runtime_base::ResponseHeaders>* override_slot,
                         const std::string& received_status_line);

}  // namespace app

#endif  // APP_API_NETWORK_REQUEST_DETAILS_H_
