// CookieRecord: one cookie as the network stack stores it, the host-only test on its domain,
// and the causes of a change.
//
//   runtime_base::CookieRecord cookie{"id", "42", ".example.test", "/"};
//   bool host_only = runtime_base::DomainIsHostOnly(cookie.domain);   // false: a domain cookie
//   relay->CookieChanged(cookie, /*removed=*/false, runtime_base::kCookieChangeInserted);
//
// A domain starting with a dot is valid for its subdomains too; one without is sent to that host
// alone. Times are microseconds since 1601-01-01 UTC (base::WallTime units); an expiry of 0 is a
// session cookie. Plain value; any thread.

#ifndef RUNTIME_BASE_LOADER_COOKIE_RECORD_H_
#define RUNTIME_BASE_LOADER_COOKIE_RECORD_H_

#include <stdint.h>

#include <string>
#include <string_view>

namespace runtime_base {

struct CookieRecord {
  std::string name;
  std::string value;
  std::string domain;
  std::string path;
  // 0 for a session cookie.
  int64_t expiry = 0;
  bool secure = false;
  bool http_only = false;
  int64_t creation = 0;
  int64_t last_access = 0;
  // 0 unspecified, 1 none, 2 lax, 3 strict (see SameSiteContext in cookie_store.h).
  int32_t same_site = 0;
  // 0 low, 1 medium, 2 high.
  int32_t priority = 1;

  bool IsSession() const { return expiry == 0; }
  // True when an expiry is set and lies at or before `now`.
  bool IsExpiredAt(int64_t now) const { return expiry != 0 && expiry <= now; }

  friend bool operator==(const CookieRecord&, const CookieRecord&) = default;
};

// True when `domain` names one host only (it does not start with a dot).
inline bool DomainIsHostOnly(std::string_view domain) {
  return domain.empty() || domain.front() != '.';
}

// Why a cookie changed. Codes 1 to 5 are kinds of explicit change; 6 is a deletion of unknown
// cause.
enum CookieChangeCause : int32_t {
  kCookieChangeInserted = 0,
  kCookieChangeExplicit = 1,
  kCookieChangeUnknownDeletion = 6,
  kCookieChangeOverwrite = 7,
  kCookieChangeExpired = 8,
  kCookieChangeEvicted = 9,
  kCookieChangeExpiredOverwrite = 10,
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_COOKIE_RECORD_H_
