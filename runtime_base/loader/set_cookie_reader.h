// The Set-Cookie reader: a response's Set-Cookie line read into its name, value and attributes,
// the cookie date format, and the checks that turn a read line into a cookie for the URL that set
// it (domain and path defaults, the host and prefix rules, the expiry).
//
//   runtime_base::SetCookieLine line;
//   runtime_base::CookieRecord cookie;
//   if (runtime_base::ReadSetCookieLine("id=42; Path=/; Max-Age=60", &line) &&
//       runtime_base::MakeCookieFromLine(line, url, now, &cookie)) store(cookie);
//
// The text is outside input: a line without '=' in its first pair, with an empty name, with
// control characters in the name or value, or longer than kMaxNameValueLength is refused;
// attributes that do not read (a bad date, a non-number Max-Age, a value over
// kMaxAttributeValueLength) are ignored, the last of each kind counting. Pure functions; any
// thread.

#ifndef RUNTIME_BASE_LOADER_SET_COOKIE_READER_H_
#define RUNTIME_BASE_LOADER_SET_COOKIE_READER_H_

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>

#include "runtime_base/loader/cookie_record.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

struct SetCookieLine {
  std::string name;
  std::string value;
  // Lower-case, without a leading dot; absent when the line named none (or an empty one).
  std::optional<std::string> domain;
  // Absent unless the line gave a path starting with '/'.
  std::optional<std::string> path;
  std::optional<int64_t> max_age_seconds;
  // Microseconds since 1601 (base::WallTime units).
  std::optional<int64_t> expires;
  bool secure = false;
  bool http_only = false;
  int32_t same_site = 0;
};

inline constexpr size_t kMaxNameValueLength = 4096;
inline constexpr size_t kMaxAttributeValueLength = 1024;
// How far ahead an expiry may lie: 400 days.
inline constexpr int64_t kMaxCookieLifetime = int64_t{400} * 24 * 3600 * 1000000;

// Reads one Set-Cookie value. False (and `*out` unspecified) for a line that sets no cookie.
bool ReadSetCookieLine(std::string_view text, SetCookieLine* out);

// Reads a cookie date ("Sun, 06 Nov 1994 08:49:37 GMT" and the other forms servers send) into
// microseconds since 1601. Two-digit years 70-99 are 1970-1999, 0-69 are 2000-2069.
bool ReadCookieDate(std::string_view text, int64_t* out);

// The default path of a request path: up to its last '/' (not included), or "/".
std::string DefaultCookiePath(std::string_view request_path);

// Checks a read line against the URL that set it and makes the cookie, with `now` as its creation
// and last access time. False when the URL may not set it: a Domain that the host does not end
// with at a dot, that has no inner dot, or that names another address; Secure (or a __Secure- or
// __Host- name) from a scheme that is not secure; __Host- with a Domain or a path other than
// "/". The expiry comes from Max-Age (a value of 0 or below: already expired), else Expires,
// and is held to kMaxCookieLifetime from now.
bool MakeCookieFromLine(const SetCookieLine& line, const ParsedUrl& url, int64_t now,
                        CookieRecord* out);

// True for the schemes whose cookies may be Secure (https and wss).
bool IsSecureCookieScheme(std::string_view scheme);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_SET_COOKIE_READER_H_
