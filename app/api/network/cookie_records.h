// Cookie records for scripts: the script object made from one stored cookie, the text of a change
// cause, and the test of a cookie against a script's filter dictionary.
//
//   v8::Local<v8::Object> object = app::CookieRecordToScriptObject(isolate, cookie);
//   // {name, value, domain, hostOnly, path, secure, httpOnly, session[, expirationDate]}
//   bool wanted = app::CookieMatchesFilter(filter, cookie);   // on the network thread
//
// A filter may hold name, path (each compared exactly), domain (matched by DomainMatchesFilter),
// secure and session (booleans); an absent entry, or one of another type, places no condition.
// The conversions to script values run on the main thread; the filter tests are pure and run on
// any thread.

#ifndef APP_API_NETWORK_COOKIE_RECORDS_H_
#define APP_API_NETWORK_COOKIE_RECORDS_H_

#include <stdint.h>

#include <string>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include "base/values/value_dictionary.h"
#include "runtime_base/loader/cookie_record.h"

namespace app {

// The property names of a cookie object, also the keys of a filter and of set details.
inline constexpr char kCookieNameKey[] = "name";
inline constexpr char kCookieValueKey[] = "value";
inline constexpr char kCookieDomainKey[] = "domain";
inline constexpr char kCookieHostOnlyKey[] = "hostOnly";
inline constexpr char kCookiePathKey[] = "path";
inline constexpr char kCookieSecureKey[] = "secure";
inline constexpr char kCookieHttpOnlyKey[] = "httpOnly";
inline constexpr char kCookieSessionKey[] = "session";
inline constexpr char kCookieExpirationKey[] = "expirationDate";
inline constexpr char kCookieUrlKey[] = "url";
inline constexpr char kCookieCreationKey[] = "creationDate";
inline constexpr char kCookieLastAccessKey[] = "lastAccessDate";

// A new script object for `cookie` in the isolate's current context. The expiration is seconds
// since the Unix epoch, present for cookies that are not session cookies.
v8::Local<v8::Object> CookieRecordToScriptObject(v8::Isolate* isolate,
                                                 const runtime_base::CookieRecord& cookie);

// The text of a change cause: "explicit" for 0-5, "overwrite" for 7, "expired" for 8, "evicted"
// for 9, "expired-overwrite" for 10, "unknown" for everything else.
const char* CookieChangeCauseName(int32_t cause);
v8::Local<v8::String> CookieChangeCauseText(v8::Isolate* isolate, int32_t cause);

// True when a filter's domain matches the cookie's domain: the cookie's own domain and each parent
// domain it ends with at a dot, a leading dot on either side not counting.
bool DomainMatchesFilter(std::string filter_domain, const std::string& cookie_domain);
bool CookieMatchesFilter(const base::ValueDictionary& filter,
                         const runtime_base::CookieRecord& cookie);

}  // namespace app

#endif  // APP_API_NETWORK_COOKIE_RECORDS_H_
