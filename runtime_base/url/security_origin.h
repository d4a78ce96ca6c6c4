// SecurityOrigin: the counted record of a web origin, a (scheme, host, port) tuple, or a unique
// (opaque) origin that is the same as no other.
//
//   base::RefPtr<runtime_base::SecurityOrigin> origin =
//       runtime_base::SecurityOrigin::Create("https", "example.org", 443);
//   origin->ToString();                      // "https://example.org"
//   runtime_base::SecurityOrigin::CreateUnique()->ToString();   // "null"
//
//   origin->SetDomainFromDom("example.org");   // script relaxed the document's domain
//   origin->CanAccess(*other);                  // the same origin-domain test
//
// The tuple and the unique flag never change after creation, so any thread may read them and
// hold references (the count is atomic). The domain is the one part that changes: a document's
// script sets it, and it is set and read only on that document's thread. Creation from a parsed
// URL comes with the loader's origins.

#ifndef RUNTIME_BASE_URL_SECURITY_ORIGIN_H_
#define RUNTIME_BASE_URL_SECURITY_ORIGIN_H_

#include <stdint.h>

#include <string>

#include "base/memory/ref_counted_object.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

class SecurityOrigin final : public base::RefCountedObject {
 public:
  // A tuple origin; scheme and host are kept as given (callers pass them canonical, lower-case).
  // Port 0 stands for the scheme's default port.
  static base::RefPtr<SecurityOrigin> Create(std::string scheme, std::string host, uint16_t port);
  static base::RefPtr<SecurityOrigin> CreateUnique();
  // The origin of a document at `url`: unique without an authority or host, else the URL's
  // scheme, host and effective port.
  static base::RefPtr<SecurityOrigin> ForUrl(const ParsedUrl& url);

  const std::string& scheme() const { return scheme_; }
  const std::string& host() const { return host_; }
  uint16_t port() const { return port_; }
  bool IsUnique() const { return unique_; }

  // True for two tuple origins with the same scheme, host and port; a unique origin is the same
  // only as itself.
  bool IsSameSchemeHostPort(const SecurityOrigin& other) const;
  // The same origin-domain test of script access: a unique origin reaches only itself; two
  // origins whose domains script set reach each other when scheme and domain agree (ports do not
  // count); two whose domains nobody set, when scheme, host and port agree; one with and one
  // without a set domain never.
  bool CanAccess(const SecurityOrigin& other) const;

  // Script set the origin's domain to `domain` (the document checked it: canonical, the host or
  // a suffix of it). Not for unique origins.
  void SetDomainFromDom(std::string domain);
  bool domain_was_set() const { return domain_was_set_; }
  // The domain set by script, else the host.
  const std::string& domain() const { return domain_was_set_ ? domain_ : host_; }

  // "scheme://host", with ":port" when a port is given; "null" for a unique origin.
  std::string ToString() const;

  // Whether content of the origin counts as delivered securely: https, wss and the registered
  // secure schemes, and local hosts (localhost and its subdomains, 127.0.0.0/8, [::1]); a unique
  // origin only once marked (a sandboxed document keeps what its owner had).
  bool IsPotentiallyTrustworthy() const;
  void MarkUniqueAsPotentiallyTrustworthy() { trustworthy_unique_ = true; }
  // Whether the origin's host names this machine.
  bool IsLocalhost() const;
  // Whether the origin may load local (file) resources; set for an inheriting sandboxed document.
  bool can_load_local_resources() const { return can_load_local_resources_; }
  void GrantLoadLocalResources() { can_load_local_resources_ = true; }

 private:
  SecurityOrigin(std::string scheme, std::string host, uint16_t port, bool unique);

  std::string scheme_;
  std::string host_;
  uint16_t port_;
  bool unique_;
  bool domain_was_set_ = false;
  std::string domain_;
  bool trustworthy_unique_ = false;
  bool can_load_local_resources_ = false;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_URL_SECURITY_ORIGIN_H_
