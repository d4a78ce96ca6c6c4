/*
 * Turns one Set-Cookie line into a cookie record in two steps. ReadSetCookieLine does the syntax:
 * it splits the text at semicolons, checks the name and value and lets ApplyAttribute fill in what
 * each attribute says, with dates going through ReadCookieDate. MakeCookieFromLine then applies
 * the rules that depend on the URL and the current time: domain match, default path, secure
 * scheme, name prefixes and the lifetime cap. A malformed attribute is mostly ignored, while a
 * malformed name or value, or a broken rule in the second step, refuses the whole cookie.
 */
#include "runtime_base/loader/set_cookie_reader.h"

#include <limits>

#include "base/text/ascii_case.h"
#include "base/time/calendar_fields.h"
#include "base/time/time_values.h"
#include "runtime_base/loader/response_headers.h"
#include "runtime_base/url/url_host.h"

namespace runtime_base {
namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         base::EqualIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// Control characters other than the tab end a cookie.
bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return true;
  }
  return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The cookie date's delimiters: tab, 0x20-0x2F, 0x3B-0x40, 0x5B-0x60, 0x7B-0x7E.
bool IsDateDelimiter(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  return byte == 0x09 || (byte >= 0x20 && byte <= 0x2F) || (byte >= 0x3B && byte <= 0x40) ||
         (byte >= 0x5B && byte <= 0x60) || (byte >= 0x7B && byte <= 0x7E);
}

// Reads 1 to `max_digits` digits at the front of `token` followed by the end or a non-digit.
bool ReadLeadingNumber(std::string_view token, size_t min_digits, size_t max_digits, int* value,
                       size_t* used) {
  size_t count = 0;
  int number = 0;
  while (count < token.size() && IsDigit(token[count])) {
    // Too long a run of digits fails outright instead of being cut: with a maximum of 2, "2021" is
    // refused, not read as 20. This is what keeps a four-digit year from being taken for a day.
    if (++count > max_digits) return false;
    number = number * 10 + (token[count - 1] - '0');
  }
  if (count < min_digits) return false;
  *value = number;
  *used = count;
  return true;
}

// Reads a form such as "8:49:37", with one or two digits in each field; non-digits after the
// seconds are ignored. Fields already read stay written on failure, so "09" sets the hour to 9 and
// returns false. ReadCookieDate can bear that because a later match overwrites all three.
bool ReadTimeToken(std::string_view token, int* hour, int* minute, int* second) {
  int* fields[] = {hour, minute, second};
  for (int i = 0; i < 3; ++i) {
    size_t used = 0;
    if (!ReadLeadingNumber(token, 1, 2, fields[i], &used)) return false;
    token.remove_prefix(used);
    if (i < 2) {
      if (token.empty() || token.front() != ':') return false;
      token.remove_prefix(1);
    }
  }
  return true;
}

// Gives 1 to 12, or 0 for no month. Only the first three letters count, so "June" and "JUN" are
// both 6.
int MonthOf(std::string_view token) {
  static constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
  if (token.size() < 3) return 0;
  for (int i = 0; i < 12; ++i) {
    if (StartsWithIgnoringCase(token, kMonths[i])) return i + 1;
  }
  return 0;
}

// Accepts an optional '-' and then digits only; a '+', an empty text or a lone '-' is refused with
// `*out` untouched.
bool ParseInteger(std::string_view text, int64_t* out) {
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return false;
  int64_t value = 0;
  for (char c : text) {
    // Digits are still checked after the value has stopped growing, so a long number with a letter
    // at its end is refused, not capped.
    if (!IsDigit(c)) return false;
    // Far-off values saturate: any lifetime past the cap behaves the same.
    if (value < std::numeric_limits<int64_t>::max() / 100) value = value * 10 + (c - '0');
  }
  *out = negative ? -value : value;
  return true;
}

// Attributes are applied in line order, so a later one overrides an earlier one of the same name.
// An over-long value, an unknown name, or an unreadable date or number changes nothing and leaves
// an earlier setting in force.
void ApplyAttribute(std::string_view name, std::string_view value, SetCookieLine* out) {
  if (value.size() > kMaxAttributeValueLength) return;
  if (base::EqualIgnoringAsciiCase(name, "expires")) {
    int64_t time = 0;
    if (ReadCookieDate(value, &time)) out->expires = time;
  } else if (base::EqualIgnoringAsciiCase(name, "max-age")) {
    int64_t seconds = 0;
    if (ParseInteger(value, &seconds)) out->max_age_seconds = seconds;
  } else if (base::EqualIgnoringAsciiCase(name, "domain")) {
    // One leading dot is dropped, so ".Example.com" and "example.com" both become "example.com". A
    // value that is then empty undoes an earlier Domain, as if none had been given.
    if (!value.empty() && value.front() == '.') value.remove_prefix(1);
    if (value.empty()) {
      out->domain.reset();
    } else {
      out->domain = base::LowerAsciiLetters(value);
    }
  } else if (base::EqualIgnoringAsciiCase(name, "path")) {
    // A path that does not start with '/' undoes an earlier one, so the default path is used in
    // the end.
    if (value.empty() || value.front() != '/') {
      out->path.reset();
    } else {
      out->path = std::string(value);
    }
  } else if (base::EqualIgnoringAsciiCase(name, "secure")) {
    out->secure = true;
  } else if (base::EqualIgnoringAsciiCase(name, "httponly")) {
    out->http_only = true;
  } else if (base::EqualIgnoringAsciiCase(name, "samesite")) {
    if (base::EqualIgnoringAsciiCase(value, "none")) {
      out->same_site = 1;
    } else if (base::EqualIgnoringAsciiCase(value, "lax")) {
      out->same_site = 2;
    } else if (base::EqualIgnoringAsciiCase(value, "strict")) {
      out->same_site = 3;
    } else {
      // An unrecognised value resets the field to 0, even after an earlier valid SameSite.
      out->same_site = 0;
    }
  }
}

bool DomainEndsWith(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  return host.size() > domain.size() && host.substr(host.size() - domain.size()) == domain &&
         host[host.size() - domain.size() - 1] == '.';
}

}  // namespace

bool ReadSetCookieLine(std::string_view text, SetCookieLine* out) {
  *out = SetCookieLine();
  size_t semicolon = text.find(';');
  std::string_view pair = text.substr(0, semicolon);
  size_t equals = pair.find('=');
  // Only the text before the first ';' is searched, so "a; b=c" is refused. In "a=b=c" the first
  // '=' splits, giving the value "b=c".
  if (equals == std::string_view::npos) return false;
  std::string_view name = TrimHeaderSpaces(pair.substr(0, equals));
  std::string_view value = TrimHeaderSpaces(pair.substr(equals + 1));
  if (name.empty() || name.size() + value.size() > kMaxNameValueLength) return false;
  if (HasControlCharacter(name) || HasControlCharacter(value)) return false;
  out->name = std::string(name);
  out->value = std::string(value);
  std::string_view rest =
      semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
  while (!rest.empty()) {
    size_t end = rest.find(';');
    std::string_view attribute = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    size_t attribute_equals = attribute.find('=');
    std::string_view attribute_name = TrimHeaderSpaces(attribute.substr(0, attribute_equals));
    std::string_view attribute_value =
        attribute_equals == std::string_view::npos
            ? std::string_view()
            : TrimHeaderSpaces(attribute.substr(attribute_equals + 1));
    // A control character here costs only this attribute, whereas one in the cookie's name or
    // value refuses the line.
    if (HasControlCharacter(attribute_value)) continue;
    ApplyAttribute(attribute_name, attribute_value, out);
  }
  return true;
}

// Splits the text at delimiters and gives each token to the first field still missing that it
// fits, tried in the order time, day, month, year. In "Wed, 09 Jun 2021 10:18:14 GMT", "09" is the
// day, "Jun" the month, "2021" the year because it is too long for a day, and the two words left
// fit nothing. The colon is no delimiter, so a time stays one token.
bool ReadCookieDate(std::string_view text, int64_t* out) {
  bool found_time = false, found_day = false, found_month = false, found_year = false;
  int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsDateDelimiter(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsDateDelimiter(text[i])) ++i;
    std::string_view token = text.substr(start, i - start);
    if (token.empty()) continue;
    size_t used = 0;
    int number = 0;
    if (!found_time && ReadTimeToken(token, &hour, &minute, &second)) {
      found_time = true;
    } else if (!found_day && ReadLeadingNumber(token, 1, 2, &number, &used) &&
               (used == token.size() || !IsDigit(token[used]))) {
      found_day = true;
      day = number;
    } else if (!found_month && MonthOf(token) != 0) {
      found_month = true;
      month = MonthOf(token);
    } else if (!found_year && ReadLeadingNumber(token, 2, 4, &number, &used)) {
      found_year = true;
      year = number;
    }
  }
  // Two-digit years are placed in 1970 to 2069: 94 becomes 1994 and 21 becomes 2021. A three-digit
  // year is left alone and fails the 1601 limit below.
  if (found_year && year >= 70 && year <= 99) year += 1900;
  if (found_year && year >= 0 && year <= 69) year += 2000;
  if (!found_time || !found_day || !found_month || !found_year) return false;
  if (day < 1 || day > 31 || year < 1601 || hour > 23 || minute > 59 || second > 59) return false;
  base::CalendarFields fields{year, month, 0, day, hour, minute, second, 0};
  base::WallTime time;
  // The range check lets any day up to 31 through whatever the month, so 31 April gets as far as
  // this call. `*out` is written only when it succeeds.
  if (!base::WallTime::FromCalendarFields(false, fields, &time)) return false;
  *out = time.ToMicrosecondsSince1601();
  return true;
}

// Drops the last '/' and what follows: "/docs/a.html" and "/docs/" both give "/docs", while "/a"
// gives "/". An empty or relative path also gives "/".
std::string DefaultCookiePath(std::string_view request_path) {
  if (request_path.empty() || request_path.front() != '/') return "/";
  size_t last = request_path.rfind('/');
  if (last == 0) return "/";
  return std::string(request_path.substr(0, last));
}

bool IsSecureCookieScheme(std::string_view scheme) { return scheme == "https" || scheme == "wss"; }

// Fills a local record and moves it to `*out` at the very end, so a refusal leaves `*out` as it
// was.
bool MakeCookieFromLine(const SetCookieLine& line, const ParsedUrl& url, int64_t now,
                        CookieRecord* out) {
  if (!url.is_valid() || url.host().empty()) return false;
  std::string host = base::LowerAsciiLetters(url.host());
  bool secure_scheme = IsSecureCookieScheme(url.scheme());
  CookieRecord cookie;
  cookie.name = line.name;
  cookie.value = line.value;
  if (line.domain) {
    const std::string& domain = *line.domain;
    if (IsIpAddressHost(host)) {
      // An address sets host-only cookies, and only for itself.
      if (domain != host) return false;
      cookie.domain = host;
    } else {
      if (!DomainEndsWith(host, domain)) return false;
      // A domain without a dot is accepted only as the host itself: "com" is refused for "a.com",
      // but "localhost" works for "localhost".
      if (domain.find('.') == std::string::npos && domain != host) return false;
      // The leading dot marks a cookie whose line named a domain; without one the bare host is
      // stored.
      cookie.domain = "." + domain;
    }
  } else {
    cookie.domain = host;
  }
  cookie.path = line.path ? *line.path : DefaultCookiePath(url.path());
  cookie.secure = line.secure;
  cookie.http_only = line.http_only;
  cookie.same_site = line.same_site;
  if (cookie.secure && !secure_scheme) return false;
  if (StartsWithIgnoringCase(cookie.name, "__Secure-") && !cookie.secure) return false;
  // Tests `line.domain` because `cookie.domain` is filled in either case. The path "/" may come
  // from the attribute or from the default.
  if (StartsWithIgnoringCase(cookie.name, "__Host-") &&
      (!cookie.secure || line.domain || cookie.path != "/")) {
    return false;
  }
  int64_t latest = (base::WallTime::FromMicrosecondsSince1601(now) +
                    base::Duration::FromMicroseconds(kMaxCookieLifetime))
                       .ToMicrosecondsSince1601();
  // Max-Age is looked at first, so Expires has no effect when both are present.
  if (line.max_age_seconds) {
    int64_t seconds = *line.max_age_seconds;
    if (seconds <= 0) {
      cookie.expiry = 1;  // the earliest time there is: already expired
    } else {
      // The comparison is made in seconds, before multiplying, so a huge Max-Age cannot overflow
      // the microsecond product. A Max-Age of 60 gives `now` plus 60000000.
      cookie.expiry = seconds >= kMaxCookieLifetime / 1000000 ? latest : now + seconds * 1000000;
    }
  } else if (line.expires) {
    cookie.expiry = *line.expires < 1 ? 1 : *line.expires;
  }
  // Caps a far-off Expires; a Max-Age result is already within the limit.
  if (cookie.expiry > latest) cookie.expiry = latest;
  cookie.creation = now;
  cookie.last_access = now;
  *out = std::move(cookie);
  return true;
}

}  // namespace runtime_base
