/*
 * Builds web origins and answers the questions asked of them: whether two match, whether one may
 * reach the other, whether one is trustworthy, and how one is written as text. Origins come from
 * the static factories, which wrap a private constructor in a counted pointer. Unique origins
 * carry an empty tuple, so the methods that compare or describe origins test the unique flag
 * before reading scheme, host or port.
 */
#include "runtime_base/url/security_origin.h"

#include <string_view>
#include <utility>

#include "base/check/check.h"
#include "runtime_base/url/scheme_registry.h"
#include "runtime_base/url/url_host.h"

namespace runtime_base {

SecurityOrigin::SecurityOrigin(std::string scheme, std::string host, uint16_t port, bool unique)
    : scheme_(std::move(scheme)), host_(std::move(host)), port_(port), unique_(unique) {}

base::RefPtr<SecurityOrigin> SecurityOrigin::Create(std::string scheme, std::string host,
                                                    uint16_t port) {
  return base::RefPtr<SecurityOrigin>(
      new SecurityOrigin(std::move(scheme), std::move(host), port, false));
}

base::RefPtr<SecurityOrigin> SecurityOrigin::ForUrl(const ParsedUrl& url) {
  if (!url.has_authority() || url.host().empty()) return CreateUnique();
  const int port = url.EffectivePort();
  // A negative effective port means none is known and is stored as 0. Casting it directly would
  // wrap, turning -1 into 65535.
  return Create(url.scheme(), url.host(), static_cast<uint16_t>(port < 0 ? 0 : port));
}

base::RefPtr<SecurityOrigin> SecurityOrigin::CreateUnique() {
  return base::RefPtr<SecurityOrigin>(new SecurityOrigin({}, {}, 0, true));
}

bool SecurityOrigin::IsLocalhost() const {
  if (unique_) return false;
  const std::string& host = host_;
  if (host == "localhost" || host == "[::1]") return true;
  constexpr std::string_view kSuffix = ".localhost";
  // The strict size test leaves out a bare ".localhost", and the leading dot keeps "notlocalhost"
  // from matching. For "a.localhost", 11 characters against 10, the last 10 are compared.
  if (host.size() > kSuffix.size() &&
      host.compare(host.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0) {
    return true;
  }
  // The prefix alone would also match a name such as "127.example.com", so the host must be an IP
  // address as well.
  return host.rfind("127.", 0) == 0 && IsIpAddressHost(host);
}

bool SecurityOrigin::IsPotentiallyTrustworthy() const {
  if (unique_) return trustworthy_unique_;
  if (scheme_ == "https" || scheme_ == "wss") return true;
  if (SchemeRegistry::Get()->IsSecureScheme(scheme_)) return true;
  return IsLocalhost();
}

namespace {

// Port 0 stands for the scheme's default port, so an origin made with 0 and one made from a URL
// (which carries the default port itself) name the same port.
int ComparablePort(const std::string& scheme, uint16_t port) {
  if (port != 0) return port;
  // A scheme with no default port yields a negative number, which becomes 0, so two such origins
  // both made with port 0 still compare equal.
  int default_port = DefaultPortForScheme(scheme);
  return default_port < 0 ? 0 : default_port;
}

}  // namespace

bool SecurityOrigin::IsSameSchemeHostPort(const SecurityOrigin& other) const {
  // Must come before the unique test, which would otherwise make a unique origin differ from
  // itself.
  if (this == &other) return true;
  if (unique_ || other.unique_) return false;
  return scheme_ == other.scheme_ && host_ == other.host_ &&
         ComparablePort(scheme_, port_) == ComparablePort(other.scheme_, other.port_);
}

bool SecurityOrigin::CanAccess(const SecurityOrigin& other) const {
  if (this == &other) return true;
  if (unique_ || other.unique_) return false;
  // The flag is compared, not the domain text, so an origin that set its domain to its own host no
  // longer reaches one that set nothing.
  if (domain_was_set_ != other.domain_was_set_) return false;
  if (domain_was_set_) return scheme_ == other.scheme_ && domain_ == other.domain_;
  return IsSameSchemeHostPort(other);
}

// Changes what CanAccess and domain() answer, while host_ stays as it was, so IsSameSchemeHostPort
// and ToString give the same results as before.
void SecurityOrigin::SetDomainFromDom(std::string domain) {
  KILN_CHECK(!unique_, "a domain set on a unique origin");
  domain_ = std::move(domain);
  domain_was_set_ = true;
}

std::string SecurityOrigin::ToString() const {
  if (unique_) return "null";
  // The scheme's default port is left out, as scripts see an origin (`https://a.example`).
  std::string text = scheme_ + "://" + host_;
  // A port is written only when it differs from the default: https with 443 shows none, http with
  // 443 shows ":443". For a scheme without a default, any nonzero port is written.
  if (port_ != 0 && port_ != DefaultPortForScheme(scheme_)) text += ":" + std::to_string(port_);
  return text;
}

}  // namespace runtime_base
