#include "runtime_base/url/parsed_url.h"

#include <stdint.h>
#include <unicode/uidna.h>

#include <algorithm>
#include <string>
#include <vector>

namespace runtime_base {

namespace {

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiHexDigit(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
int HexValue(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  return ToLowerAscii(c) - 'a' + 10;
}

// The percent-encode sets of the parts, as predicates over one byte.
enum class EncodeSet { kC0Control, kFragment, kQuery, kSpecialQuery, kPath, kUserinfo };

bool InEncodeSet(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7e) return true;
  switch (set) {
    case EncodeSet::kC0Control:
      return false;
    case EncodeSet::kFragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::kQuery:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::kSpecialQuery:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '\'';
    case EncodeSet::kPath:
      return InEncodeSet(c, EncodeSet::kQuery) || c == '?' || c == '`' || c == '{' || c == '}';
    case EncodeSet::kUserinfo:
      return InEncodeSet(c, EncodeSet::kPath) || c == '/' || c == ':' || c == ';' || c == '=' ||
             c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '|';
  }
  return true;
}

void AppendEncoded(std::string_view text, EncodeSet set, std::string* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (InEncodeSet(byte, set)) {
      out->push_back('%');
      out->push_back(kHex[byte >> 4]);
      out->push_back(kHex[byte & 15]);
    } else {
      out->push_back(c);
    }
  }
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && IsAsciiHexDigit(text[i + 1]) &&
        IsAsciiHexDigit(text[i + 2])) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Leading and trailing C0 controls and spaces go; tabs and line breaks go everywhere.
std::string CleanInput(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  std::string out;
  out.reserve(end - begin);
  for (size_t i = begin; i < end; ++i) {
    if (text[i] != '\t' && text[i] != '\n' && text[i] != '\r') out.push_back(text[i]);
  }
  return out;
}

bool IsSingleDot(std::string_view segment) {
  return segment == "." || segment == "%2e" || segment == "%2E";
}

bool IsDoubleDot(std::string_view segment) {
  if (segment == "..") return true;
  if (segment.size() == 4 || segment.size() == 6) {
    std::string lower;
    for (char c : segment) lower.push_back(ToLowerAscii(c));
    return lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
  }
  return false;
}

bool IsWindowsDriveLetter(std::string_view segment) {
  return segment.size() == 2 && IsAsciiAlpha(segment[0]) &&
         (segment[1] == ':' || segment[1] == '|');
}

// IPv4 number parts: decimal, 0x hexadecimal or 0-led octal. False when the part is no number.
bool ParseIpv4Number(std::string_view part, uint64_t* value) {
  if (part.empty()) return false;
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
    int digit;
    if (radix == 16 && IsAsciiHexDigit(c)) {
      digit = HexValue(c);
    } else if (IsAsciiDigit(c) && c - '0' < radix) {
      digit = c - '0';
    } else {
      return false;
    }
    result = result * radix + digit;
    if (result > 0xffffffffull) result = 0x100000000ull;  // too large either way
  }
  *value = result;
  return true;
}

// True when the host's last label is a number, so the host must be an IPv4 address.
bool EndsInNumber(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  size_t dot = host.rfind('.');
  std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
  if (last.empty()) return false;
  bool all_digits = true;
  for (char c : last) all_digits &= IsAsciiDigit(c);
  if (all_digits) return true;
  uint64_t ignored;
  return ParseIpv4Number(last, &ignored) && last.size() >= 2 && last[0] == '0';
}

bool ParseIpv4(std::string_view host, std::string* out) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  std::vector<uint64_t> numbers;
  size_t start = 0;
  while (true) {
    size_t dot = host.find('.', start);
    std::string_view part = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
    uint64_t value;
    if (!ParseIpv4Number(part, &value)) return false;
    numbers.push_back(value);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (numbers.size() > 4) return false;
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return false;
  }
  uint64_t limit = 1ull << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return false;
  uint64_t address = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  *out = std::to_string((address >> 24) & 255) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
  return true;
}

// An IPv6 address in brackets, lower-cased and kept as written once its shape checks out: hex
// pieces of up to 4 digits between colons, at most one "::", eight pieces without it, and an
// optional dotted IPv4 tail.
bool ParseIpv6(std::string_view inside, std::string* out) {
  if (inside.empty()) return false;
  int pieces = 0;
  bool compressed = false;
  size_t i = 0;
  if (inside.starts_with("::")) {
    compressed = true;
    i = 2;
  } else if (inside[0] == ':') {
    return false;
  }
  while (i < inside.size()) {
    size_t end = inside.find(':', i);
    std::string_view piece = inside.substr(i, end == std::string_view::npos ? end : end - i);
    if (piece.empty()) {
      if (compressed) return false;
      compressed = true;
    } else if (piece.find('.') != std::string_view::npos) {
      std::string ignored;
      if (end != std::string_view::npos || !ParseIpv4(piece, &ignored) ||
          std::count(piece.begin(), piece.end(), '.') != 3) {
        return false;
      }
      pieces += 2;
    } else {
      if (piece.size() > 4) return false;
      for (char c : piece) {
        if (!IsAsciiHexDigit(c)) return false;
      }
      ++pieces;
    }
    if (end == std::string_view::npos) break;
    i = end + 1;
    if (i == inside.size() && !inside.ends_with("::")) return false;
  }
  if (pieces > 8 || (!compressed && pieces != 8) || (compressed && pieces == 8)) return false;
  out->assign("[");
  for (char c : inside) out->push_back(ToLowerAscii(c));
  out->push_back(']');
  return true;
}

bool IsForbiddenHostByte(unsigned char c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == '/' ||
         c == ':' || c == '<' || c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' ||
         c == ']' || c == '^' || c == '|';
}

// The host of a special URL: percent-decoded, converted to its ASCII form, lower-cased and
// checked; IPv4 and IPv6 addresses in canonical or checked form.
bool ParseSpecialHost(std::string_view input, std::string* out) {
  if (input.starts_with("[")) {
    if (!input.ends_with("]")) return false;
    return ParseIpv6(input.substr(1, input.size() - 2), out);
  }
  std::string decoded = PercentDecode(input);
  bool ascii = true;
  for (char c : decoded) ascii &= static_cast<unsigned char>(c) < 0x80;
  std::string domain;
  if (ascii) {
    for (char c : decoded) domain.push_back(ToLowerAscii(c));
  } else {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
    if (U_FAILURE(status)) return false;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    char buffer[256];
    int32_t length =
        uidna_nameToASCII_UTF8(idna, decoded.data(), static_cast<int32_t>(decoded.size()), buffer,
                               sizeof(buffer), &info, &status);
    uidna_close(idna);
    if (U_FAILURE(status) || info.errors != 0 || length <= 0 ||
        length > static_cast<int32_t>(sizeof(buffer))) {
      return false;
    }
    domain.assign(buffer, static_cast<size_t>(length));
  }
  if (domain.empty()) return false;
  for (char c : domain) {
    auto byte = static_cast<unsigned char>(c);
    if (IsForbiddenHostByte(byte) || byte < 0x20 || byte == '%' || byte == 0x7f) return false;
  }
  if (EndsInNumber(domain)) return ParseIpv4(domain, out);
  *out = std::move(domain);
  return true;
}

// The host of a URL of another scheme: kept as written, C0 controls and non-ASCII bytes
// percent-encoded; forbidden characters refuse it.
bool ParseOpaqueHost(std::string_view input, std::string* out) {
  if (input.starts_with("[")) {
    if (!input.ends_with("]")) return false;
    return ParseIpv6(input.substr(1, input.size() - 2), out);
  }
  for (char c : input) {
    if (IsForbiddenHostByte(static_cast<unsigned char>(c))) return false;
  }
  out->clear();
  AppendEncoded(input, EncodeSet::kC0Control, out);
  return true;
}

}  // namespace

// The parser's state for one parse: the URL being filled and, for a relative reference, its
// base. Each step reads the rest of the input.
class UrlParser {
 public:
  UrlParser(std::string input, const ParsedUrl* base) : input_(std::move(input)), base_(base) {}

  bool Parse(ParsedUrl* url) {
    url_ = url;
    std::string_view rest = input_;
    if (ReadScheme(&rest)) return AfterScheme(rest);
    return Relative(input_);
  }

 private:
  bool Special() const { return IsSpecialScheme(url_->scheme_); }
  bool IsSlash(char c) const { return c == '/' || (Special() && c == '\\'); }

  // A scheme and its colon at the start of `rest`; `rest` moves past them.
  bool ReadScheme(std::string_view* rest) {
    std::string_view text = *rest;
    if (text.empty() || !IsAsciiAlpha(text[0])) return false;
    size_t i = 1;
    while (i < text.size() && (IsAsciiAlpha(text[i]) || IsAsciiDigit(text[i]) || text[i] == '+' ||
                               text[i] == '-' || text[i] == '.')) {
      ++i;
    }
    if (i >= text.size() || text[i] != ':') return false;
    url_->scheme_.clear();
    for (size_t k = 0; k < i; ++k) url_->scheme_.push_back(ToLowerAscii(text[k]));
    rest->remove_prefix(i + 1);
    return true;
  }

  bool AfterScheme(std::string_view rest) {
    if (url_->scheme_ == "file") return File(rest);
    if (Special()) {
      // A special URL of the base's scheme without slashes is relative to that base.
      if (base_ != nullptr && base_->valid_ && base_->scheme_ == url_->scheme_ &&
          !(rest.size() >= 1 && IsSlash(rest[0]))) {
        return Relative(rest);
      }
      while (!rest.empty() && IsSlash(rest[0])) rest.remove_prefix(1);
      return Authority(rest);
    }
    if (rest.starts_with("//")) return Authority(rest.substr(2));
    if (!rest.empty() && rest[0] == '/') return PathStart(rest);
    return OpaquePath(rest);
  }

  // Userinfo, host and port up to the path, query or fragment.
  bool Authority(std::string_view rest) {
    size_t end = 0;
    while (end < rest.size() && !IsSlash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
    std::string_view authority = rest.substr(0, end);
    rest.remove_prefix(end);
    size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
      std::string_view userinfo = authority.substr(0, at);
      size_t colon = userinfo.find(':');
      AppendEncoded(userinfo.substr(0, colon), EncodeSet::kUserinfo, &url_->username_);
      if (colon != std::string_view::npos) {
        AppendEncoded(userinfo.substr(colon + 1), EncodeSet::kUserinfo, &url_->password_);
      }
      authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    size_t colon = std::string_view::npos;
    bool in_brackets = false;
    for (size_t i = 0; i < authority.size(); ++i) {
      if (authority[i] == '[') in_brackets = true;
      if (authority[i] == ']') in_brackets = false;
      if (authority[i] == ':' && !in_brackets) {
        colon = i;
        break;
      }
    }
    if (colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
    }
    url_->has_authority_ = true;
    if (host.empty()) {
      if (Special() || !port.empty() || at != std::string_view::npos) return false;
    } else if (!(Special() ? ParseSpecialHost(host, &url_->host_)
                           : ParseOpaqueHost(host, &url_->host_))) {
      return false;
    }
    if (!ReadPort(port)) return false;
    return PathStart(rest);
  }

  bool ReadPort(std::string_view port) {
    if (port.empty()) return true;
    uint32_t value = 0;
    for (char c : port) {
      if (!IsAsciiDigit(c)) return false;
      value = value * 10 + static_cast<uint32_t>(c - '0');
      if (value > 65535) return false;
    }
    if (static_cast<int>(value) != DefaultPortForScheme(url_->scheme_)) {
      url_->port_ = std::to_string(value);
    }
    return true;
  }

  bool File(std::string_view rest) {
    url_->has_authority_ = true;
    if (rest.size() >= 2 && IsSlash(rest[0]) && IsSlash(rest[1])) {
      rest.remove_prefix(2);
      size_t end = 0;
      while (end < rest.size() && !IsSlash(rest[end]) && rest[end] != '?' && rest[end] != '#') {
        ++end;
      }
      std::string_view host = rest.substr(0, end);
      // "file://c:/x" names a drive, not a host.
      if (IsWindowsDriveLetter(host)) return PathStart(rest);
      rest.remove_prefix(end);
      if (!host.empty()) {
        if (!ParseSpecialHost(host, &url_->host_)) return false;
        if (url_->host_ == "localhost") url_->host_.clear();
      }
      return PathStart(rest);
    }
    if (base_ != nullptr && base_->valid_ && base_->scheme_ == "file" &&
        !(rest.size() >= 1 && IsSlash(rest[0]))) {
      return Relative(rest);
    }
    return PathStart(rest);
  }

  // The path, then the query and the fragment. `prefix` holds segments taken over from a base.
  bool PathStart(std::string_view rest, std::vector<std::string> segments = {}) {
    size_t end = 0;
    while (end < rest.size() && rest[end] != '?' && rest[end] != '#') ++end;
    std::string_view path = rest.substr(0, end);
    rest.remove_prefix(end);
    // A path of just "/" is a path too: "x:/" keeps its slash.
    bool any = !path.empty() || Special() || !segments.empty();
    if (!path.empty() && IsSlash(path[0])) path.remove_prefix(1);
    bool ends_open = false;
    size_t start = 0;
    while (any) {
      size_t slash = start;
      while (slash < path.size() && !IsSlash(path[slash])) ++slash;
      std::string_view segment = path.substr(start, slash - start);
      bool last = slash >= path.size();
      ends_open = false;
      if (IsDoubleDot(segment)) {
        bool keep_drive =
            url_->scheme_ == "file" && segments.size() == 1 && IsWindowsDriveLetter(segments[0]);
        if (!segments.empty() && !keep_drive) segments.pop_back();
        ends_open = true;
      } else if (IsSingleDot(segment)) {
        ends_open = true;
      } else {
        std::string encoded;
        AppendEncoded(segment, EncodeSet::kPath, &encoded);
        if (url_->scheme_ == "file" && segments.empty() && IsWindowsDriveLetter(encoded)) {
          encoded[1] = ':';
        }
        segments.push_back(std::move(encoded));
      }
      if (last) break;
      start = slash + 1;
    }
    url_->path_.clear();
    if (any) {
      for (const std::string& segment : segments) {
        url_->path_.push_back('/');
        url_->path_ += segment;
      }
      if (ends_open || url_->path_.empty()) url_->path_.push_back('/');
    }
    return QueryAndFragment(rest);
  }

  bool OpaquePath(std::string_view rest) {
    url_->opaque_path_ = true;
    size_t end = 0;
    while (end < rest.size() && rest[end] != '?' && rest[end] != '#') ++end;
    AppendEncoded(rest.substr(0, end), EncodeSet::kC0Control, &url_->path_);
    return QueryAndFragment(rest.substr(end));
  }

  bool QueryAndFragment(std::string_view rest) {
    if (!rest.empty() && rest[0] == '?') {
      size_t hash = rest.find('#');
      std::string_view query = rest.substr(1, hash == std::string_view::npos ? hash : hash - 1);
      url_->has_query_ = true;
      url_->query_.clear();
      AppendEncoded(query, Special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery, &url_->query_);
      rest.remove_prefix(hash == std::string_view::npos ? rest.size() : hash);
    }
    if (!rest.empty() && rest[0] == '#') {
      url_->has_fragment_ = true;
      url_->fragment_.clear();
      AppendEncoded(rest.substr(1), EncodeSet::kFragment, &url_->fragment_);
    }
    return true;
  }

  // A reference without a scheme (or a special one of the base's scheme without slashes).
  bool Relative(std::string_view rest) {
    if (base_ == nullptr || !base_->valid_) return false;
    const ParsedUrl& base = *base_;
    if (base.opaque_path_) {
      if (rest.empty() || rest[0] != '#') return false;
      CopyBase(/*path=*/true, /*query=*/true);
      return QueryAndFragment(rest);
    }
    url_->scheme_ = base.scheme_;
    if (rest.size() >= 2 && IsSlash(rest[0]) && IsSlash(rest[1])) {
      if (url_->scheme_ == "file") return File(rest);
      return Authority(rest.substr(2));
    }
    if (rest.empty()) {
      CopyBase(true, true);
      return true;
    }
    if (IsSlash(rest[0])) {
      CopyBase(false, false);
      return PathStart(rest);
    }
    if (rest[0] == '?') {
      CopyBase(true, false);
      return QueryAndFragment(rest);
    }
    if (rest[0] == '#') {
      CopyBase(true, true);
      return QueryAndFragment(rest);
    }
    CopyBase(false, false);
    // The base's path without its last segment, then the reference's segments.
    std::vector<std::string> segments;
    std::string_view base_path = base.path_;
    if (!base_path.empty() && base_path[0] == '/') base_path.remove_prefix(1);
    size_t start = 0;
    while (start <= base_path.size() && !base_path.empty()) {
      size_t slash = base_path.find('/', start);
      if (slash == std::string_view::npos) break;  // the last segment is dropped
      segments.emplace_back(base_path.substr(start, slash - start));
      start = slash + 1;
    }
    if (url_->scheme_ == "file" && segments.empty() && !base_path.empty()) {
      std::string_view first = base_path.substr(0, base_path.find('/'));
      if (IsWindowsDriveLetter(first) && !IsWindowsDriveLetter(rest.substr(0, 2))) {
        segments.emplace_back(first);
      }
    }
    return PathStart(rest, std::move(segments));
  }

  void CopyBase(bool path, bool query) {
    const ParsedUrl& base = *base_;
    url_->scheme_ = base.scheme_;
    url_->username_ = base.username_;
    url_->password_ = base.password_;
    url_->host_ = base.host_;
    url_->port_ = base.port_;
    url_->has_authority_ = base.has_authority_;
    if (path) {
      url_->path_ = base.path_;
      url_->opaque_path_ = base.opaque_path_;
    }
    if (query) {
      url_->has_query_ = base.has_query_;
      url_->query_ = base.query_;
    }
  }

  std::string input_;
  const ParsedUrl* base_;
  ParsedUrl* url_ = nullptr;
};

ParsedUrl::ParsedUrl(std::string_view text) {
  if (text.empty()) return;
  UrlParser parser(CleanInput(text), nullptr);
  if (parser.Parse(this)) {
    valid_ = true;
    Rebuild();
    return;
  }
  *this = ParsedUrl();
  text_.assign(text);
}

void ParsedUrl::Rebuild() {
  text_ = scheme_;
  text_.push_back(':');
  if (has_authority_) {
    text_ += "//";
    if (!username_.empty() || !password_.empty()) {
      text_ += username_;
      if (!password_.empty()) {
        text_.push_back(':');
        text_ += password_;
      }
      text_.push_back('@');
    }
    text_ += host_;
    if (!port_.empty()) {
      text_.push_back(':');
      text_ += port_;
    }
  } else if (!opaque_path_ && path_.starts_with("//")) {
    // A path that would read as an authority is marked so.
    text_ += "/.";
  }
  text_ += path_;
  if (has_query_) {
    text_.push_back('?');
    text_ += query_;
  }
  if (has_fragment_) {
    text_.push_back('#');
    text_ += fragment_;
  }
}

bool ParsedUrl::IsSpecial() const { return IsSpecialScheme(scheme_); }

int ParsedUrl::EffectivePort() const {
  if (!port_.empty()) return std::stoi(port_);
  return DefaultPortForScheme(scheme_);
}

ParsedUrl ParsedUrl::Resolve(std::string_view reference) const {
  ParsedUrl result;
  UrlParser parser(CleanInput(reference), this);
  if (parser.Parse(&result)) {
    result.valid_ = true;
    result.Rebuild();
    return result;
  }
  result = ParsedUrl();
  result.text_.assign(reference);
  return result;
}

std::string ParsedUrl::SpecWithoutFragment() const {
  if (!valid_ || !has_fragment_) return text_;
  return text_.substr(0, text_.size() - fragment_.size() - 1);
}

bool IsSpecialScheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "file";
}

int DefaultPortForScheme(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return -1;
}

}  // namespace runtime_base
