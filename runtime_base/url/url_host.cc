#include "runtime_base/url/url_host.h"

#include "base/text/ascii_case.h"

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
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return true;
  int parts = 0;
  size_t start = 0;
  while (start <= host.size()) {
    size_t end = host.find('.', start);
    if (end == std::string_view::npos) end = host.size();
    std::string_view part = host.substr(start, end - start);
    if (part.empty() || part.size() > 3) return false;
    int value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255 || ++parts > 4) return false;
    start = end + 1;
  }
  return parts == 4;
}

}  // namespace runtime_base
