// CanonicalCookie: one cookie as the network stack stores it, and the causes of a change.
//
//   runtime_base::CanonicalCookie cookie{"id", "42", "example.test", "/"};
//   relay->CookieChanged(cookie, /*removed=*/false, runtime_base::kCookieChangeInserted);
//
// Plain value; any thread.

#ifndef RUNTIME_BASE_LOADER_CANONICAL_COOKIE_H_
#define RUNTIME_BASE_LOADER_CANONICAL_COOKIE_H_

#include <stdint.h>

#include <string>

namespace runtime_base {

struct CanonicalCookie {
  std::string name;
  std::string value;
  std::string domain;
  std::string path;
  // Microseconds since the Unix epoch; 0 for a session cookie.
  int64_t expiry = 0;
  bool secure = false;
  bool http_only = false;

  friend bool operator==(const CanonicalCookie&, const CanonicalCookie&) = default;
};

// Why a cookie changed.
enum CookieChangeCause : int32_t {
  kCookieChangeInserted = 0,
  kCookieChangeExplicit = 1,
  kCookieChangeOverwrite = 2,
  kCookieChangeExpired = 3,
  kCookieChangeEvicted = 4,
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_CANONICAL_COOKIE_H_
