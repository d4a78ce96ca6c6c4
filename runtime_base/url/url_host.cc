#include "runtime_base/url/url_host.h"

#include <stdint.h>

#include "base/text/ascii_case.h"
#include "runtime_base/url/internal/ip_address.h"

namespace runtime_base {
namespace {

std::string_view DropTrailingDot(std::string_view text) {
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  return text;
}

}  // namespace

bool HostIsInDomain(std::string_view host, std::string_view domain) {
  host = DropTrailingDot(host);
  domain = DropTrailingDot(domain);
  if (domain.empty() || host.size() < domain.size()) return false;
  std::string_view tail = host.substr(host.size() - domain.size());
  if (!base::EqualIgnoringAsciiCase(tail, domain)) return false;
  // Either the whole host, or a whole label boundary before the domain.
  return host.size() == domain.size() || domain.front() == '.' ||
         host[host.size() - domain.size() - 1] == '.';
}

bool IsIpAddressHost(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    internal::Ipv6Address ignored;
    return internal::ParseIpv6Address(host.substr(1, host.size() - 2), &ignored);
  }
  // Only the parser's own dotted-decimal text: "1.2.3" or "0x7f.1" would be written otherwise.
  uint32_t address;
  return internal::ParseIpv4Address(host, &address) && internal::SerializeIpv4(address) == host;
}

}  // namespace runtime_base
