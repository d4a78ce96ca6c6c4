/*
 * Decides whether a URL falls under one source expression by testing scheme, host, port and path
 * separately and then combining the results. Subsumes, Overlaps and IntersectWith reuse those part
 * tests on a second expression, passing its effective scheme, host, port and path as if they came
 * from a URL. The part tests are one-way, so which expression asks and which is asked matters.
 * Matching changes no field, but a host test can count a feature use through the policy.
 */
#include "engine/html/csp/csp_source.h"

#include <string>

#include "base/text/ascii_case.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/url/url_unescape.h"

namespace engine {
namespace {

constexpr std::string_view kHttp = "http";
constexpr std::string_view kHttps = "https";
constexpr std::string_view kWs = "ws";
constexpr std::string_view kWss = "wss";
constexpr std::string_view kSecureIsolated = kCspSecureIsolatedScheme;
constexpr std::string_view kInsecureIsolated = kCspInsecureIsolatedScheme;

// Every escape but '+' as a space: a source path and a URL path are compared as decoded text.
constexpr uint32_t kPathUnescapeRules =
    runtime_base::kUnescapeSpaces | runtime_base::kUnescapePathSeparators |
    runtime_base::kUnescapeUrlSpecial | runtime_base::kUnescapeControls |
    runtime_base::kUnescapeNonAscii;

bool EqualsAsciiIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (base::LowerAsciiUnit(a[i]) != base::LowerAsciiUnit(b[i])) return false;
  }
  return true;
}

// The size test comes first so that the subtraction cannot wrap below zero.
bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         EqualsAsciiIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// The default port of the schemes a source can name with a port; 0 for the others.
int32_t DefaultPort(std::string_view scheme) {
  if (scheme == kHttp || scheme == kWs || scheme == kInsecureIsolated) return 80;
  if (scheme == kHttps || scheme == kWss || scheme == kSecureIsolated) return 443;
  if (scheme == "ftp") return 21;
  return 0;
}

// Schemes without a known default give 0, and without the first test a port of 0 would pass as
// their default.
bool IsDefaultPort(int32_t port, std::string_view scheme) {
  int32_t default_port = DefaultPort(scheme);
  return default_port != 0 && port == default_port;
}

}  // namespace

CspSource* AllocateCspSource() { return MakeGarbageCollected<CspSource>(); }

// An empty, non-numeric or too large port text gives 0, so callers cannot tell these apart.
// Returning as soon as the value passes 65535 also keeps a long run of digits from overflowing.
int32_t CspUrlPort(const runtime_base::ParsedUrl& url) {
  const std::string& text = url.port();
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > 65535) return 0;
  }
  return static_cast<int32_t>(value);
}

void CspSource::Trace(runtime_base::GcTracer* tracer) const { TraceGcElement(tracer, policy_); }

void CspSource::Fill(CspPolicyHooks* policy, RefString scheme, RefString host, int32_t port,
                     RefString path, int32_t host_wildcard, int32_t port_wildcard) {
  policy_ = policy;
  scheme_ = std::move(scheme);
  host_ = std::move(host);
  port_ = port;
  path_ = std::move(path);
  host_wildcard_ = host_wildcard;
  port_wildcard_ = port_wildcard;
}

// Without a policy an empty scheme stays empty, and then matches only an empty scheme.
RefString CspSource::EffectiveScheme() const {
  if (!scheme_.IsEmpty() || policy_ == nullptr) return scheme_;
  return policy_->SelfScheme();
}

// An http source accepts https as an upgrade, while an https source refuses http. The comparison
// is case sensitive, so both sides must already be lower case.
int32_t CspSource::SchemePartMatches(std::string_view scheme) const {
  std::string own = RefStringToUtf8(EffectiveScheme());
  if (own == scheme) return kCspSchemeMatchedExactly;
  if ((own == kHttp && scheme == kHttps) || (own == kHttp && scheme == kSecureIsolated) ||
      (own == kWs && scheme == kWss)) {
    return kCspSchemeMatchedUpgrade;
  }
  if ((own == kHttp && scheme == kInsecureIsolated) ||
      (own == kHttps && scheme == kSecureIsolated)) {
    return kCspSchemeMatchedExactly;
  }
  return kCspSchemeNoMatch;
}

bool CspSource::HostPartMatches(std::string_view host) const {
  std::string own = RefStringToUtf8(host_);
  if (host_wildcard_ == 0) return EqualsAsciiIgnoringCase(own, host);
  if (own.empty()) return true;
  if (EqualsAsciiIgnoringCase(own, host)) {
    // A wildcard never matches the host it is written with.
    if (policy_ != nullptr) policy_->CountFeatureUse(kCspWildcardHostMatchedItselfFeature);
    return false;
  }
  // The added dot keeps the match on a label boundary: *.a.com takes b.a.com but not ba.com.
  return EndsWithIgnoringAsciiCase(host, "." + own);
}

bool CspSource::PathPartMatches(std::string_view path) const {
  if (path_.IsEmpty()) return true;
  std::string own = RefStringToUtf8(path_);
  if (own == "/" && path.empty()) return true;
  std::string decoded = runtime_base::UnescapeUrlComponent(path, kPathUnescapeRules);
  // A decoded path shorter than the prefix compares unequal, so /a/ refuses /a.
  if (own.back() == '/') return decoded.compare(0, own.size(), own) == 0;
  return decoded == own;
}

int32_t CspSource::PortPartMatches(int32_t port, std::string_view scheme) const {
  if (port_wildcard_ != 0) return kCspPortMatchedWildcard;
  // Two absent ports count as a wildcard, not as exact, so an http source without a port still
  // matches an https URL without one; MatchesUrl would refuse that scheme upgrade with an exact
  // port.
  if (port == port_) return port == 0 ? kCspPortMatchedWildcard : kCspPortMatchedExactly;
  bool counts_as_http = EqualsIgnoringAsciiCase(scheme_, kHttp) ||
                        (scheme_.IsEmpty() && policy_ != nullptr && policy_->SelfSchemeIs(kHttp));
  if (port_ == 80 || (port_ == 0 && counts_as_http)) {
    if (port == 443) return kCspPortMatchedUpgrade;
    // The source's port must be 80 here, as two zero ports have returned above. A portless https
    // URL is then an upgrade, a portless http URL an exact match, and ftp no match.
    if (port == 0) {
      if (DefaultPort(scheme) == 443) return kCspPortMatchedUpgrade;
      return IsDefaultPort(port_, scheme) ? kCspPortMatchedExactly : kCspPortNoMatch;
    }
  } else if (port == 0) {
    return IsDefaultPort(port_, scheme) ? kCspPortMatchedExactly : kCspPortNoMatch;
  }
  if (port_ != 0) return kCspPortNoMatch;
  // The source has no port here, so an explicit one must be the scheme's default: under https, 443
  // matches and 8443 does not.
  return IsDefaultPort(port, scheme) ? kCspPortMatchedExactly : kCspPortNoMatch;
}

bool CspSource::MatchesUrl(const runtime_base::ParsedUrl& url, int32_t redirect_status) const {
  int32_t scheme_match = SchemePartMatches(url.scheme());
  if (scheme_match == kCspSchemeNoMatch) return false;
  if (IsSchemeOnly()) return true;
  bool path_matches = redirect_status != kCspNotRedirected || PathPartMatches(url.path());
  int32_t port_match = PortPartMatches(CspUrlPort(url), url.scheme());
  // A scheme upgrade needs a port that follows it (or any port); an exact scheme refuses a
  // port upgrade.
  if (scheme_match == kCspSchemeMatchedUpgrade) {
    // An http source with port 8080 refuses an https URL on 8080, since the scheme was upgraded
    // but the port matched exactly.
    if (port_match != kCspPortMatchedWildcard && port_match != kCspPortMatchedUpgrade) return false;
  } else if (port_match == kCspPortMatchedUpgrade) {
    // An https source with port 80 refuses a portless https URL, whose port counts as an upgrade
    // to 443.
    return false;
  }
  return HostPartMatches(url.host()) && port_match != kCspPortNoMatch && path_matches;
}

bool CspSource::HostsEqual(const CspSource& other) const {
  return EqualsAsciiIgnoringCase(RefStringToUtf8(host_), RefStringToUtf8(other.host_));
}

bool CspSource::Subsumes(const CspSource& other) const {
  std::string other_scheme = RefStringToUtf8(other.EffectiveScheme());
  if (SchemePartMatches(other_scheme) == kCspSchemeNoMatch) return false;
  // A scheme-only source covers every host under its scheme, while one that names a host cannot
  // cover a scheme-only one.
  if (IsSchemeOnly() || other.IsSchemeOnly()) return IsSchemeOnly();
  if ((host_wildcard_ == 0 && other.host_wildcard_ != 0) ||
      (port_wildcard_ == 0 && other.port_wildcard_ != 0)) {
    return false;
  }
  // Equal names are tried first because HostPartMatches refuses a wildcard's own name, which would
  // make *.a.com fail against *.a.com.
  bool hosts = HostsEqual(other) || HostPartMatches(RefStringToUtf8(other.host_));
  bool ports = port_wildcard_ != 0 || PortPartMatches(other.port_, other_scheme) != kCspPortNoMatch;
  bool paths = PathPartMatches(RefStringToUtf8(other.path_));
  return hosts && ports && paths;
}

// The parts are tried in both directions, since either side may be the wider one.
bool CspSource::Overlaps(const CspSource& other) const {
  std::string own_scheme = RefStringToUtf8(EffectiveScheme());
  std::string other_scheme = RefStringToUtf8(other.EffectiveScheme());
  if (SchemePartMatches(other_scheme) == kCspSchemeNoMatch &&
      other.SchemePartMatches(own_scheme) == kCspSchemeNoMatch) {
    return false;
  }
  if (IsSchemeOnly() || other.IsSchemeOnly()) return true;
  bool hosts = HostsEqual(other) || HostPartMatches(RefStringToUtf8(other.host_)) ||
               other.HostPartMatches(RefStringToUtf8(host_));
  bool ports = other.port_wildcard_ != 0 ||
               PortPartMatches(other.port_, other_scheme) != kCspPortNoMatch ||
               other.PortPartMatches(port_, own_scheme) != kCspPortNoMatch;
  bool paths = PathPartMatches(RefStringToUtf8(other.path_)) ||
               other.PathPartMatches(RefStringToUtf8(path_));
  return hosts && ports && paths;
}

CspSource* CspSource::IntersectWith(const CspSource& other) const {
  if (!Overlaps(other)) return nullptr;
  std::string own_scheme = RefStringToUtf8(EffectiveScheme());
  // The scheme that the other side accepts is the narrower one: https met with http keeps https
  // from either side.
  const RefString& scheme =
      other.SchemePartMatches(own_scheme) != kCspSchemeNoMatch ? scheme_ : other.scheme_;
  CspSource* result = AllocateCspSource();
  if (IsSchemeOnly() || other.IsSchemeOnly()) {
    // The scheme-only side has nothing to narrow with, so host, port, path and wildcards come from
    // the other.
    const CspSource& stricter = IsSchemeOnly() ? other : *this;
    result->Fill(policy_, scheme, stricter.host_, stricter.port_, stricter.path_,
                 stricter.host_wildcard_, stricter.port_wildcard_);
    return result;
  }
  const RefString& host = host_wildcard_ == 0 ? host_ : other.host_;
  const RefString& path = path_.Length() > other.path_.Length() ? path_ : other.path_;
  int32_t port;
  if (other.port_wildcard_ != 0 || other.port_ == 0) {
    port = port_;
  } else if (other.scheme_.Length() < scheme_.Length()) {
    // An https source on 443 met with an http one on 80 keeps 443, as the longer scheme name goes
    // with the upgraded side.
    port = port_;
  } else {
    port = other.port_;
  }
  // A wildcard survives only when both sides have one: *.a.com met with b.a.com gives the exact
  // host b.a.com.
  int32_t host_wildcard = host_wildcard_ != 0 ? other.host_wildcard_ : host_wildcard_;
  int32_t port_wildcard = port_wildcard_ != 0 ? other.port_wildcard_ : port_wildcard_;
  result->Fill(policy_, scheme, host, port, path, host_wildcard, port_wildcard);
  return result;
}

}  // namespace engine
