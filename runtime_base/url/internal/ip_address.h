// The IP-address hosts of URLs: reading IPv4 and IPv6 addresses by the URL host rules and writing
// their canonical texts. Shared by the URL parser and the host tests (url_host.h), so that both
// agree on what an address is.
//
//   uint32_t v4;
//   ParseIpv4Address("0x7f.1", &v4);            // true: 127.0.0.1
//   Ipv6Address v6;
//   ParseIpv6Address("::127.0.0.1", &v6);       // true
//   SerializeIpv6(v6);                          // "[::7f00:1]"
//
// Pure functions; any thread.

#ifndef RUNTIME_BASE_URL_INTERNAL_IP_ADDRESS_H_
#define RUNTIME_BASE_URL_INTERNAL_IP_ADDRESS_H_

#include <stdint.h>

#include <array>
#include <string>
#include <string_view>

namespace runtime_base::internal {

using Ipv6Address = std::array<uint16_t, 8>;

// True when the last dot-separated label of `host` (one trailing dot ignored) is a number, so the
// host must be read as an IPv4 address or refused.
bool EndsInIpv4Number(std::string_view host);

// Reads one to four dot-separated numbers (decimal, 0x hexadecimal or 0-led octal; one trailing
// dot allowed), the last filling the remaining bytes. False for anything else or out of range.
[[nodiscard]] bool ParseIpv4Address(std::string_view host, uint32_t* address);

// Dotted decimal: "127.0.0.1".
std::string SerializeIpv4(uint32_t address);

// Reads the text inside the brackets: eight hex pieces of up to four digits, at most one "::"
// standing for a run of zero pieces, and an optional tail of four decimal bytes (no leading
// zeros) in place of the last two pieces. False for anything else.
[[nodiscard]] bool ParseIpv6Address(std::string_view text, Ipv6Address* address);

// Bracketed, lower-case hex pieces without leading zeros, the first longest run of two or more
// zero pieces written as "::": "[2001:db8::1]".
std::string SerializeIpv6(const Ipv6Address& address);

}  // namespace runtime_base::internal

#endif  // RUNTIME_BASE_URL_INTERNAL_IP_ADDRESS_H_
