// Tests on the host part of a URL: whether a host lies in a domain, and whether it is an IP
// address rather than a name.
//
//   runtime_base::HostIsInDomain("img.example.test", "example.test");   // true
//   runtime_base::HostIsInDomain("badexample.test", "example.test");    // false
//   runtime_base::IsIpAddressHost("127.0.0.1");                         // true
//
// Hosts are compared as canonical URL hosts (lower-case ASCII; IPv6 addresses in brackets), so
// the domain is compared without ASCII case. Pure functions; any thread.

#ifndef RUNTIME_BASE_URL_URL_HOST_H_
#define RUNTIME_BASE_URL_URL_HOST_H_

#include <string_view>

namespace runtime_base {

// True when `host` is `domain` or a name under it ("a.b.example" is under "example" and
// "b.example"). One trailing '.' on either side is ignored; an empty domain matches nothing.
bool HostIsInDomain(std::string_view host, std::string_view domain);

// True for the texts the URL parser writes for address hosts: a canonical dotted-decimal IPv4
// address (four numbers up to 255, no leading zeros) or a bracketed text the parser reads as an
// IPv6 address.
bool IsIpAddressHost(std::string_view host);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_URL_URL_HOST_H_
