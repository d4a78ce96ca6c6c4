// CspSource: one source expression of a content security policy's source list, split into
// scheme, host, port and path with their wildcards; whether a URL matches it, and the
// comparisons between two expressions that embedded enforcement needs (subsumption, overlap,
// intersection).
//
//   CspSource* source = engine::AllocateCspSource();          // then filled by the list parser
//   source->Fill(policy, scheme, host, port, path, host_wildcard, port_wildcard);
//   bool allowed = source->MatchesUrl(runtime_base::ParsedUrl("https://b.a.com/x"),
//                                     kCspNotRedirected);
//
// An expression with an empty scheme takes the policy's self scheme. Hosts compare without
// regard to ASCII case, as URL hosts are lower case while the written ones may not be. Scheme and
// port upgrades (http to https, port 80 to 443) are allowed only together. A record is filled
// once and not changed afterwards. Collected heap; main thread only.

#ifndef ENGINE_HTML_CSP_CSP_SOURCE_H_
#define ENGINE_HTML_CSP_CSP_SOURCE_H_

#include <stdint.h>

#include <string_view>

#include "engine/heap/ref_string.h"
#include "engine/html/csp/csp_policy_hooks.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

// Redirect status of the policy's URL checks.
inline constexpr int32_t kCspRedirected = 0;
inline constexpr int32_t kCspNotRedirected = 1;

// SchemePartMatches results.
inline constexpr int32_t kCspSchemeNoMatch = 0;
inline constexpr int32_t kCspSchemeMatchedUpgrade = 1;
inline constexpr int32_t kCspSchemeMatchedExactly = 2;

// PortPartMatches results.
inline constexpr int32_t kCspPortNoMatch = 0;
inline constexpr int32_t kCspPortMatchedWildcard = 1;
inline constexpr int32_t kCspPortMatchedUpgrade = 2;
inline constexpr int32_t kCspPortMatchedExactly = 3;

// The secure scheme of isolated origins and its insecure counterpart: they match like https and
// http.
inline constexpr char kCspSecureIsolatedScheme[] = "https-isolated";
inline constexpr char kCspInsecureIsolatedScheme[] = "http-isolated";

class CspSource {
 public:
  void Trace(runtime_base::GcTracer* tracer) const;

  // Fills a new record; `scheme` is expected lower case.
  void Fill(CspPolicyHooks* policy, RefString scheme, RefString host, int32_t port, RefString path,
            int32_t host_wildcard, int32_t port_wildcard);

  // Whether `url` matches; after a redirect (kCspRedirected) the path is not compared.
  bool MatchesUrl(const runtime_base::ParsedUrl& url, int32_t redirect_status) const;

  // Scheme match of a lower-case scheme: kCspScheme*.
  int32_t SchemePartMatches(std::string_view scheme) const;
  // Whether `host` is this expression's host, or below it for a wildcard host.
  bool HostPartMatches(std::string_view host) const;
  // Port match of `port` (0 when the URL has none) under `scheme`: kCspPort*.
  int32_t PortPartMatches(int32_t port, std::string_view scheme) const;
  // Whether the (percent-encoded) `path` matches: a path ending in '/' is a prefix, any other
  // path must be the whole decoded path.
  bool PathPartMatches(std::string_view path) const;

  // Whether this expression allows everything `other` allows.
  bool Subsumes(const CspSource& other) const;
  // Whether some URL matches both.
  bool Overlaps(const CspSource& other) const;
  // A new expression (of this expression's policy) allowing what both allow, or null when they
  // do not overlap.
  CspSource* IntersectWith(const CspSource& other) const;

  // No host and no host wildcard: the expression names a scheme only.
  bool IsSchemeOnly() const { return host_.IsEmpty() && host_wildcard_ == 0; }

  CspPolicyHooks* policy() const { return policy_; }
  const RefString& scheme() const { return scheme_; }
  const RefString& host() const { return host_; }
  int32_t port() const { return port_; }
  const RefString& path() const { return path_; }
  int32_t host_wildcard() const { return host_wildcard_; }
  int32_t port_wildcard() const { return port_wildcard_; }

 private:
  // The scheme matched against: the expression's own, else the policy's self scheme.
  RefString EffectiveScheme() const;
  bool HostsEqual(const CspSource& other) const;

  CspPolicyHooks* policy_ = nullptr;
  RefString scheme_;
  RefString host_;
  int32_t port_ = 0;
  RefString path_;
  int32_t host_wildcard_ = 0;
  int32_t port_wildcard_ = 0;
};

// A new, empty record on the collected heap for the caller to fill.
CspSource* AllocateCspSource();

// The port number of a URL: 0 when it has none (or gives the scheme's default), else its value.
int32_t CspUrlPort(const runtime_base::ParsedUrl& url);

}  // namespace engine

#endif  // ENGINE_HTML_CSP_CSP_SOURCE_H_
