#include "runtime_base/url/parsed_url.h"

#include <stdint.h>
#include <unicode/uidna.h>

#include <string>
#include <vector>

#include "runtime_base/url/internal/ip_address.h"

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
      return InEncodeSet(c, EncodeSet::kQuery) || c == '?' || c == '^' || c == '`' || c == '{' ||
             c == '}';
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

// A letter and ':' or '|'; the normalised form has ':'.
bool IsWindowsDriveLetter(std::string_view text) {
  return text.size() == 2 && IsAsciiAlpha(text[0]) && (text[1] == ':' || text[1] == '|');
}
bool IsNormalizedWindowsDriveLetter(std::string_view text) {
  return IsWindowsDriveLetter(text) && text[1] == ':';
}

// A drive letter that is the whole first segment of `text`: "c:", "c|/x" and "c:#f" start with
// one, "c:x" does not.
bool StartsWithWindowsDriveLetter(std::string_view text) {
  if (text.size() < 2 || !IsWindowsDriveLetter(text.substr(0, 2))) return false;
  if (text.size() == 2) return true;
  char next = text[2];
  return next == '/' || next == '\\' || next == '?' || next == '#';
}

bool IsForbiddenHostByte(unsigned char c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == '/' ||
         c == ':' || c == '<' || c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' ||
         c == ']' || c == '^' || c == '|';
}

bool IsForbiddenDomainByte(unsigned char c) {
  return IsForbiddenHostByte(c) || c < 0x20 || c == '%' || c == 0x7f;
}

// "[...]": an IPv6 address, written in its canonical form.
bool ParseBracketedHost(std::string_view input, std::string* out) {
  if (!input.ends_with("]")) return false;
  internal::Ipv6Address address;
  if (!internal::ParseIpv6Address(input.substr(1, input.size() - 2), &address)) return false;
  *out = internal::SerializeIpv6(address);
  return true;
}

bool HasPunycodeLabel(std::string_view domain) {
  for (size_t start = 0; start <= domain.size();) {
    size_t dot = domain.find('.', start);
    if (dot == std::string_view::npos) dot = domain.size();
    std::string_view label = domain.substr(start, dot - start);
    if (label.size() >= 4 && ToLowerAscii(label[0]) == 'x' && ToLowerAscii(label[1]) == 'n' &&
        label[2] == '-' && label[3] == '-') {
      return true;
    }
    start = dot + 1;
  }
  return false;
}

// The UTS #46 conversion of a domain to its ASCII form with the checks URLs use: joiners (U+200C,
// U+200D) only where their context allows them and bidirectional rules on, hyphen places and DNS
// lengths not checked (an ASCII host is not held to them either), the non-transitional mapping.
bool DomainToAscii(const std::string& domain, std::string* out) {
  bool ascii = true;
  for (char c : domain) ascii &= static_cast<unsigned char>(c) < 0x80;
  if (ascii && !HasPunycodeLabel(domain)) {
    out->clear();
    for (char c : domain) out->push_back(ToLowerAscii(c));
    return !out->empty();
  }
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna =
      uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                          UIDNA_NONTRANSITIONAL_TO_UNICODE,
                      &status);
  if (U_FAILURE(status)) return false;
  constexpr uint32_t kUncheckedErrors =
      UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
      UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  std::string result(domain.size() * 4 + 64, '\0');
  int32_t length = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                               result.data(), static_cast<int32_t>(result.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && length > 0) {
      result.assign(static_cast<size_t>(length), '\0');
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~kUncheckedErrors) != 0) length = -1;
    break;
  }
  uidna_close(idna);
  if (length <= 0 || length > static_cast<int32_t>(result.size())) return false;
  result.resize(static_cast<size_t>(length));
  *out = std::move(result);
  return true;
}

// The host of a special URL: percent-decoded, converted to its ASCII form and checked; a name
// whose last label is a number is an IPv4 address or nothing.
bool ParseSpecialHost(std::string_view input, std::string* out) {
  if (input.starts_with("[")) return ParseBracketedHost(input, out);
  std::string domain;
  if (!DomainToAscii(PercentDecode(input), &domain)) return false;
  for (char c : domain) {
    if (IsForbiddenDomainByte(static_cast<unsigned char>(c))) return false;
  }
  if (internal::EndsInIpv4Number(domain)) {
    uint32_t address;
    if (!internal::ParseIpv4Address(domain, &address)) return false;
    *out = internal::SerializeIpv4(address);
    return true;
  }
  *out = std::move(domain);
  return true;
}

// The host of a URL of another scheme: kept as written, C0 controls and non-ASCII bytes
// percent-encoded; forbidden characters refuse it.
bool ParseOpaqueHost(std::string_view input, std::string* out) {
  if (input.starts_with("[")) return ParseBracketedHost(input, out);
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
    return NoScheme(input_);
  }

 private:
  bool Special() const { return IsSpecialScheme(url_->scheme_); }
  bool IsSlash(char c) const { return c == '/' || (Special() && c == '\\'); }
  bool BaseIsFile() const { return base_ != nullptr && base_->valid_ && base_->scheme_ == "file"; }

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
      // With a base of the same scheme, "http:x", "http:/x" and "http://x" read as references
      // to it: only two slashes or more start an authority.
      if (base_ != nullptr && base_->valid_ && base_->scheme_ == url_->scheme_) {
        return Relative(rest);
      }
      while (!rest.empty() && IsSlash(rest[0])) rest.remove_prefix(1);
      return Authority(rest);
    }
    if (rest.starts_with("//")) return Authority(rest.substr(2));
    if (!rest.empty() && rest[0] == '/') return PathStart(rest);
    return OpaquePath(rest);
  }

  // Text without a scheme: a reference to the base, which must have one.
  bool NoScheme(std::string_view rest) {
    if (base_ == nullptr || !base_->valid_) return false;
    if (base_->opaque_path_) {
      // Only a fragment can be added to a path that is no list of segments.
      if (rest.empty() || rest[0] != '#') return false;
      CopyBase(/*path=*/true, /*query=*/true);
      return QueryAndFragment(rest);
    }
    url_->scheme_ = base_->scheme_;
    if (url_->scheme_ == "file") return File(rest);
    return Relative(rest);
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
      // Only a URL of another scheme may have an empty host, and then with no userinfo and no
      // port, not even an empty one ("sc://:/").
      if (Special() || colon != std::string_view::npos || at != std::string_view::npos) {
        return false;
      }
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

  // A file URL, or a reference against a file base. A drive letter ("c:", "c|") at the start of
  // the path is kept as the path's first segment, written "c:", and never replaced by or added
  // to the base's path.
  bool File(std::string_view rest) {
    url_->scheme_ = "file";
    url_->has_authority_ = true;
    if (!rest.empty() && IsSlash(rest[0])) {
      rest.remove_prefix(1);
      if (!rest.empty() && IsSlash(rest[0])) return FileHost(rest.substr(1));
      // One slash: a path on the base's host, under the base's drive when it names none itself.
      std::vector<std::string> segments;
      if (BaseIsFile()) {
        url_->host_ = base_->host_;
        std::vector<std::string> base_segments = BaseSegments();
        if (!StartsWithWindowsDriveLetter(rest) && !base_segments.empty() &&
            IsNormalizedWindowsDriveLetter(base_segments.front())) {
          segments.push_back(std::move(base_segments.front()));
        }
      }
      return PathStart(rest, std::move(segments));
    }
    if (!BaseIsFile()) return PathStart(rest);
    url_->host_ = base_->host_;
    if (rest.empty() || rest[0] == '?' || rest[0] == '#') {
      CopyBase(/*path=*/true, /*query=*/rest.empty() || rest[0] == '#');
      return QueryAndFragment(rest);
    }
    // A relative path replaces the base's last segment, or the whole path when it names a drive.
    std::vector<std::string> segments;
    if (!StartsWithWindowsDriveLetter(rest)) segments = ShortenedBaseSegments();
    return PathStart(rest, std::move(segments));
  }

  // After "file://": a host up to the path, or a drive letter that starts the path itself.
  bool FileHost(std::string_view rest) {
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

  // The path, then the query and the fragment. `segments` holds segments taken over from a base.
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
        ShortenPath(&segments);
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

  // Drops the last segment; a file path's drive letter stays.
  void ShortenPath(std::vector<std::string>* segments) const {
    if (url_->scheme_ == "file" && segments->size() == 1 &&
        IsNormalizedWindowsDriveLetter(segments->front())) {
      return;
    }
    if (!segments->empty()) segments->pop_back();
  }

  std::vector<std::string> BaseSegments() const {
    std::vector<std::string> segments;
    std::string_view path = base_->path_;
    if (path.empty()) return segments;
    if (path[0] == '/') path.remove_prefix(1);
    for (size_t start = 0;;) {
      size_t slash = path.find('/', start);
      segments.emplace_back(
          path.substr(start, slash == std::string_view::npos ? slash : slash - start));
      if (slash == std::string_view::npos) break;
      start = slash + 1;
    }
    return segments;
  }

  std::vector<std::string> ShortenedBaseSegments() const {
    std::vector<std::string> segments = BaseSegments();
    ShortenPath(&segments);
    return segments;
  }

  // An opaque path keeps its text, C0 controls and non-ASCII bytes percent-encoded; a space just
  // before the query or fragment is written "%20", so that the text read back keeps it.
  bool OpaquePath(std::string_view rest) {
    url_->opaque_path_ = true;
    size_t end = 0;
    while (end < rest.size() && rest[end] != '?' && rest[end] != '#') ++end;
    std::string_view path = rest.substr(0, end);
    bool space_before_suffix = end < rest.size() && path.ends_with(' ');
    if (space_before_suffix) path.remove_suffix(1);
    AppendEncoded(path, EncodeSet::kC0Control, &url_->path_);
    if (space_before_suffix) url_->path_ += "%20";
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

  // A reference against a base of a scheme other than file: a new authority after two slashes
  // (any number past two for special schemes), a new path on the base's authority after one, or
  // a path, query or fragment relative to the base's.
  bool Relative(std::string_view rest) {
    url_->scheme_ = base_->scheme_;
    if (!rest.empty() && IsSlash(rest[0])) {
      rest.remove_prefix(1);
      if (!rest.empty() && IsSlash(rest[0])) {
        if (!Special()) return Authority(rest.substr(1));
        while (!rest.empty() && IsSlash(rest[0])) rest.remove_prefix(1);
        return Authority(rest);
      }
      CopyBase(/*path=*/false, /*query=*/false);
      return PathStart(rest);
    }
    if (rest.empty() || rest[0] == '?' || rest[0] == '#') {
      CopyBase(/*path=*/true, /*query=*/rest.empty() || rest[0] == '#');
      return QueryAndFragment(rest);
    }
    CopyBase(/*path=*/false, /*query=*/false);
    return PathStart(rest, ShortenedBaseSegments());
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

std::string ParsedUrl::TextWithoutCredentials() const {
  if (!valid_ || (username_.empty() && password_.empty())) return text_;
  // The canonical text is scheme "://" user [":" password] "@" host...
  const size_t authority = scheme_.size() + 3;
  size_t user_information = username_.size() + 1;
  if (!password_.empty()) user_information += password_.size() + 1;
  return text_.substr(0, authority) + text_.substr(authority + user_information);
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
