/*
 * Turns the text of IPv4 and IPv6 hosts into numbers and back into one canonical form. A caller
 * first asks EndsInIpv4Number whether a name has to be an IPv4 address, and then treats a failed
 * ParseIpv4Address as a bad host, not as a name. The functions share no state, and both address
 * parsers write their result only on success.
 */
#include "runtime_base/url/internal/ip_address.h"

#include <utility>
#include <vector>

namespace runtime_base::internal {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The dot-separated labels of `host`, without the empty label one trailing dot leaves.
std::vector<std::string_view> SplitIpv4Parts(std::string_view host) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t dot = host.find('.', start);
    parts.push_back(host.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // Only one empty label is dropped, so "1.2." has two parts while "1.." keeps an empty one and is
  // refused later. An empty host still gives one empty part, which is why callers may use back()
  // unchecked.
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  return parts;
}

// One number of an IPv4 address: decimal, "0x" hexadecimal ("0x" alone is 0) or 0-led octal.
// Values past 32 bits are kept as 2^32, too large for any place.
bool ParseIpv4Number(std::string_view part, uint64_t* value) {
  if (part.empty()) return false;
  // A lone "0" stays decimal. "08" is read as octal and refused for its 8, and "0x7f" gives 127.
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  uint64_t result = 0;
  for (char c : part) {
    int digit = radix == 16 ? HexDigitValue(c) : (IsDigit(c) ? c - '0' : -1);
    if (digit < 0 || digit >= radix) return false;
    result = result * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
    // Clamping keeps the next multiplication within 64 bits while the remaining characters are
    // still checked as digits. A clamped value stays clamped, since multiplying it by 8 or more
    // keeps it above the limit.
    if (result > 0xffffffffull) result = 0x100000000ull;
  }
  *value = result;
  return true;
}

}  // namespace

bool EndsInIpv4Number(std::string_view host) {
  std::vector<std::string_view> parts = SplitIpv4Parts(host);
  std::string_view last = parts.back();
  if (last.empty()) return false;
  bool all_digits = true;
  for (char c : last) all_digits &= IsDigit(c);
  uint64_t ignored;
  // The all-digits test catches labels such as "09", which the octal reading refuses. They still
  // count as numbers, so the host fails as an address instead of passing as a name.
  return all_digits || ParseIpv4Number(last, &ignored);
}

bool ParseIpv4Address(std::string_view host, uint32_t* address) {
  std::vector<std::string_view> parts = SplitIpv4Parts(host);
  if (parts.size() > 4) return false;
  std::vector<uint64_t> numbers;
  for (std::string_view part : parts) {
    uint64_t value;
    if (!ParseIpv4Number(part, &value)) return false;
    numbers.push_back(value);
  }
  // For "127.1" the first number must fit a byte and the last may use the three remaining ones, so
  // its limit is 2^24. The sum is 1 + (127 << 24), or 127.0.0.1. The 64-bit type is needed for a
  // single number, whose limit is 2^32.
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return false;
  }
  // The last number fills every byte the others leave.
  if (numbers.back() >= (uint64_t{1} << (8 * (5 - numbers.size())))) return false;
  uint64_t result = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) result += numbers[i] << (8 * (3 - i));
  *address = static_cast<uint32_t>(result);
  return true;
}

std::string SerializeIpv4(uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 255);
    if (shift != 0) out.push_back('.');
  }
  return out;
}

bool ParseIpv6Address(std::string_view text, Ipv6Address* result) {
  Ipv6Address address{};
  size_t piece = 0;
  int compress = -1;  // the piece a "::" stands before
  size_t i = 0;
  // Reading past the end yields a NUL, which is no digit, colon or dot, so the lookaheads below
  // need no bounds checks of their own.
  auto at = [&](size_t k) { return k < text.size() ? text[k] : '\0'; };
  if (at(0) == ':') {
    if (at(1) != ':') return false;
    i = 2;
    // The "::" takes up a piece of its own, so it stands for at least one zero, and compress is
    // the index of the piece after it.
    compress = static_cast<int>(++piece);
  }
  while (i < text.size()) {
    if (piece == 8) return false;
    if (text[i] == ':') {
      // The colon following a piece is consumed further down, so a colon seen here is the second
      // of a "::". Only one such gap is allowed.
      if (compress >= 0) return false;
      ++i;
      compress = static_cast<int>(++piece);
      continue;
    }
    uint32_t value = 0;
    size_t length = 0;
    while (length < 4 && HexDigitValue(at(i)) >= 0) {
      value = value * 16 + static_cast<uint32_t>(HexDigitValue(at(i)));
      ++i;
      ++length;
    }
    if (at(i) == '.') {
      // A dotted IPv4 tail in the last two pieces: four decimal bytes without leading zeros.
      if (length == 0 || piece > 6) return false;
      // The first byte was already read as hexadecimal digits; step back and read it again as
      // decimal.
      i -= length;
      int numbers_seen = 0;
      while (i < text.size()) {
        if (numbers_seen > 0) {
          if (text[i] != '.' || numbers_seen >= 4) return false;
          ++i;
        }
        if (!IsDigit(at(i))) return false;
        int byte = -1;
        while (IsDigit(at(i))) {
          int digit = at(i) - '0';
          // Another digit after a leading 0 is refused, while a single "0" is accepted.
          if (byte == 0) return false;
          byte = byte < 0 ? digit : byte * 10 + digit;
          if (byte > 255) return false;
          ++i;
        }
        // Two bytes share a piece: 127 and 0 make 0x7f00, then 0 and 1 make 0x0001.
        address[piece] = static_cast<uint16_t>(address[piece] * 0x100 + byte);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return false;
      break;
    }
    if (at(i) == ':') {
      ++i;
      // A single colon at the end is refused, whereas in "1::" the second colon is still to come.
      if (i == text.size()) return false;
    } else if (i < text.size()) {
      return false;
    }
    address[piece++] = static_cast<uint16_t>(value);
  }
  if (compress >= 0) {
    // The pieces after the "::" move to the end; zeros fill the gap.
    size_t swaps = piece - static_cast<size_t>(compress);
    // For "1::2:3", compress is 2 and piece is 4, so two swaps move indexes 3 and 2 to 7 and 6.
    // Swapping, unlike copying, brings the zeros back into the gap.
    for (size_t to = 7; to != 0 && swaps > 0; --to, --swaps) {
      std::swap(address[to], address[static_cast<size_t>(compress) + swaps - 1]);
    }
  } else if (piece != 8) {
    return false;
  }
  *result = address;
  return true;
}

std::string SerializeIpv6(const Ipv6Address& address) {
  // The first longest run of two or more zero pieces.
  int compress = -1;
  // Starting at 1 keeps a lone zero piece from being shortened, and the strict comparison below
  // lets the first of equally long runs win.
  size_t longest = 1;
  for (size_t start = 0; start < 8;) {
    size_t end = start;
    while (end < 8 && address[end] == 0) ++end;
    if (end - start > longest) {
      longest = end - start;
      compress = static_cast<int>(start);
    }
    start = end == start ? start + 1 : end;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  for (size_t i = 0; i < 8; ++i) {
    if (static_cast<int>(i) == compress) {
      // A preceding piece has already written its colon, so one more completes the "::". The skip
      // is one short of the run because the loop adds the last step.
      out += i == 0 ? "::" : ":";
      i += longest - 1;
      continue;
    }
    bool leading = true;
    for (int shift = 12; shift >= 0; shift -= 4) {
      int digit = (address[i] >> shift) & 15;
      // Leading zero digits are dropped except the last digit, so 0x0db8 becomes "db8" and a zero
      // piece becomes "0".
      if (leading && digit == 0 && shift != 0) continue;
      leading = false;
      out.push_back(kHex[digit]);
    }
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

}  // namespace runtime_base::internal
