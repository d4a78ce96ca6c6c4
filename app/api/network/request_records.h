// Plain-value records of network requests for scripts: the basics a handler of a script-answered
// scheme is told about the request it answers, and response headers.
//
//   base::ValueDictionary details;
//   app::FillRequestBasics(&details, *request);   // on the network thread
//   // details: {method, url, referrer, headers: {name: value}, uploadData: [...] (when any)}
//
// Header names are stored as plain keys, so a name holding '.' stays one entry. Network thread
// (the records are plain Values and may then move to any thread).
//
// Certificates come back from scripts through ScriptObjectToCertificate, which reads the shape
// CertificateToScriptObject makes (app/api/binding/certificate_values.h): the PEM text under
// "data" and, nested under "issuerCert", the issuers that form its chain. Authentication
// challenges go to scripts as {isProxy, scheme, host, port, realm}. The script-side converters
// run on the engine thread inside a handle scope with a current context.

#ifndef APP_API_NETWORK_REQUEST_RECORDS_H_
#define APP_API_NETWORK_REQUEST_RECORDS_H_

#include <memory>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "runtime_base/loader/login_handler.h"
#include "runtime_base/loader/url_request.h"
#include "runtime_base/loader/x509_certificate.h"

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

inline constexpr char kChallengeIsProxyKey[] = "isProxy";
inline constexpr char kChallengeSchemeKey[] = "scheme";
inline constexpr char kChallengeHostKey[] = "host";
inline constexpr char kChallengePortKey[] = "port";
inline constexpr char kChallengeRealmKey[] = "realm";

v8::Local<v8::Object> AuthChallengeToScriptObject(
    v8::Isolate* isolate, const runtime_base::AuthChallengeRecord& challenge);

// Reads a certificate object back: an object (not a function) whose "data" parses as PEM. When its
// "issuerCert" converts too, the result carries the issuer and the issuer's own chain as its
// intermediates (false when that chain does not make a certificate); a broken issuer is ignored.
// False, with `out` untouched, for anything else.
bool ScriptObjectToCertificate(v8::Isolate* isolate, v8::Local<v8::Value> value,
                               base::RefPtr<runtime_base::X509Certificate>* out);

// Counted assignment: takes a reference to `other` first, then releases the slot's old one.
void AssignCertificateRef(base::RefPtr<runtime_base::X509Certificate>* slot,
                          runtime_base::X509Certificate* other);

}  // namespace app

#endif  // APP_API_NETWORK_REQUEST_RECORDS_H_
