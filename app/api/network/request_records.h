// Plain-value records of network requests for scripts: the basics a handler of a script-answered
// scheme is told about the request it answers, and response headers.
//
//   base::ValueDictionary details;
//   app::FillRequestBasics(&details, *request);   // on the network thread
//   // details: {method, url, referrer, headers: {name: value}, uploadData: [...] (when any)}
//
// Header names are stored as plain keys, so a name holding '.' stays one entry. Network thread
// (the records are plain Values and may then move to any thread).

#ifndef APP_API_NETWORK_REQUEST_RECORDS_H_
#define APP_API_NETWORK_REQUEST_RECORDS_H_

#include <memory>

#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "runtime_base/loader/url_request.h"

namespace app {

inline constexpr char kRequestMethodKey[] = "method";
inline constexpr char kRequestUrlKey[] = "url";
inline constexpr char kRequestReferrerKey[] = "referrer";
inline constexpr char kRequestUploadKey[] = "uploadData";
inline constexpr char kRequestHeadersKey[] = "headers";
inline constexpr char kUploadBytesKey[] = "bytes";
inline constexpr char kUploadFileKey[] = "file";

// Stores method, URL, referrer, the upload list (only when the request has upload elements)
// and the extra headers (later duplicates replacing earlier ones) into `out`.
void FillRequestBasics(base::ValueDictionary* out, const runtime_base::UrlRequest& request);

// One dictionary per upload element in order: {bytes: binary} or {file: path}.
void UploadElementsToValueList(base::ValueList* out, const runtime_base::UrlRequest& request);

// The response headers as {lower-case name: [values in line order]}; names differing only in
// case share one list. Scripts see it through ValueToScriptValue (arrays of strings).
std::unique_ptr<base::ValueDictionary> ResponseHeadersToValue(
    const runtime_base::ResponseHeaders& headers);

}  // namespace app

#endif  // APP_API_NETWORK_REQUEST_RECORDS_H_
