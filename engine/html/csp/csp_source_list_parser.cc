// The parser of source-list values: keywords, nonces, hashes and source expressions.

#include <string>
#include <vector>

#include "base/text/base64.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/csp/csp_directive_type.h"
#include "engine/html/csp/csp_source_list.h"
#include "runtime_base/url/url_unescape.h"

namespace engine {
namespace {

// Two spellings may share an algorithm bit, so "'sha256-" and "'sha-256-" with the same digest
// give equal hash values and a single entry in the set.
struct HashPrefix {
  const char* text;
  int32_t algorithm;
};
// Searched in order; each prefix includes its opening quote.
constexpr HashPrefix kHashPrefixes[] = {
    {"'sha256-", kCspHashSha256},   {"'sha384-", kCspHashSha384},  {"'sha512-", kCspHashSha512},
    {"'sha-256-", kCspHashSha256},  {"'sha-384-", kCspHashSha384}, {"'sha-512-", kCspHashSha512},
    {"'ed25519-", kCspHashEd25519},
};

constexpr char kNoneKeyword[] = "'none'";
constexpr char kNoncePrefix[] = "'nonce-";
// Length of kNoncePrefix: the quote, five letters and the hyphen, 1 + 5 + 1 = 7. ParseNonce skips
// this many characters, so the two must change together.
constexpr size_t kNoncePrefixLength = 7;

// Every escape but '+' as a space.
constexpr uint32_t kPathUnescapeRules =
    runtime_base::kUnescapeSpaces | runtime_base::kUnescapePathSeparators |
    runtime_base::kUnescapeUrlSpecial | runtime_base::kUnescapeControls |
    runtime_base::kUnescapeNonAscii;

bool IsAsciiAlpha(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlphanumeric(char16_t c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }

// base64-value characters of both alphabets; '=' comes only at the end.
bool IsBase64Character(char16_t c) {
  // '=' is left out so that ParseHash can count the padding itself.
  return IsAsciiAlphanumeric(c) || c == '+' || c == '/' || c == '-' || c == '_';
}
// Nonces are kept as text and not decoded, so '=' is accepted at any position: "'nonce-a=b'" is
// well formed.
bool IsNonceCharacter(char16_t c) { return IsBase64Character(c) || c == '='; }
bool IsSchemeCharacter(char16_t c) {
  return IsAsciiAlphanumeric(c) || c == '+' || c == '-' || c == '.';
}
// The underscore is not included, so ParseHost rejects "my_host.com".
bool IsHostCharacter(char16_t c) { return IsAsciiAlphanumeric(c) || c == '-'; }
// A path component runs until a query or fragment starts.
bool IsPathCharacter(char16_t c) { return c != '?' && c != '#'; }

char16_t LowerAscii(char16_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Whether [begin, end) is `text` (ASCII), letters compared without case.
bool EqualsKeyword(const char16_t* begin, const char16_t* end, const char* text) {
  size_t length = strlen(text);
  if (static_cast<size_t>(end - begin) != length) return false;
  for (size_t i = 0; i < length; ++i) {
    // Lowers the input but not `text`, so `text` must be given in lower case or its capitals will
    // not match.
    if (LowerAscii(begin[i]) != static_cast<char16_t>(text[i])) return false;
  }
  return true;
}

bool StartsWithKeyword(const char16_t* begin, const char16_t* end, const char* text) {
  size_t length = strlen(text);
  // The length test comes first because EqualsKeyword is handed begin + length, which could
  // otherwise lie past `end`.
  return static_cast<size_t>(end - begin) >= length && EqualsKeyword(begin, begin + length, text);
}

RefString MakeText(const char16_t* begin, const char16_t* end) {
  return MakeRefString16(begin, static_cast<uint32_t>(end - begin));
}

RefString MakeLowerText(const char16_t* begin, const char16_t* end) {
  std::u16string lower(begin, end);
  for (char16_t& c : lower) c = LowerAscii(c);
  return MakeRefString16(lower.data(), static_cast<uint32_t>(lower.size()));
}

const char16_t* SkipWhitespace(const char16_t* position, const char16_t* end) {
  while (position < end && IsCspWhitespace(*position)) ++position;
  return position;
}

const char16_t* SkipToken(const char16_t* position, const char16_t* end) {
  while (position < end && !IsCspWhitespace(*position)) ++position;
  return position;
}

// Returns `end` when no character satisfies `stop`, so callers must check for that before reading
// the position.
const char16_t* Find(const char16_t* position, const char16_t* end, bool (*stop)(char16_t)) {
  while (position < end && !stop(*position)) ++position;
  return position;
}

// Base64 of either alphabet, padding optional, decoded; false when it does not decode.
bool DecodeNormalizedBase64(std::u16string_view text, std::vector<uint8_t>* bytes) {
  std::string standard;
  // Room for the padding added below, which is at most three characters.
  standard.reserve(text.size() + 3);
  for (char16_t c : text) {
    // Beyond ASCII nothing can be Base64, and the check makes the narrowing to char below
    // lossless.
    if (c > 0x7F) return false;
    // The URL-safe alphabet's two characters become the standard alphabet's.
    if (c == '-') c = '+';
    if (c == '_') c = '/';
    standard.push_back(static_cast<char>(c));
  }
  while (standard.size() % 4 != 0) standard.push_back('=');
  return base::DecodeBase64(standard, bytes);
}

bool IsColonOrSlash(char16_t c) { return c == ':' || c == '/'; }
bool IsSlash(char16_t c) { return c == '/'; }

}  // namespace

bool ParseBase64Digest(std::u16string_view text, std::vector<uint8_t>* digest) {
  // Decoded into a local first, so `digest` stays as it was unless both checks pass.
  std::vector<uint8_t> bytes;
  if (!DecodeNormalizedBase64(text, &bytes)) return false;
  if (bytes.empty() || bytes.size() > kCspMaxDigestSize) return false;
  digest->insert(digest->end(), bytes.begin(), bytes.end());
  return true;
}

// 'none' counts when it is the sole token, in any letter case and with whitespace around it.
// "'none' https:" is false here, and Parse then reports the 'none' token as invalid and keeps
// "https:".
bool CspSourceList::IsNoneValue(const char16_t* begin, const char16_t* end) {
  const char16_t* position = SkipWhitespace(begin, end);
  const char16_t* token_end = SkipToken(position, end);
  if (!EqualsKeyword(position, token_end, kNoneKeyword)) return false;
  return SkipWhitespace(token_end, end) == end;
}

void CspSourceList::Parse(const char16_t* begin, const char16_t* end) {
  if (IsNoneValue(begin, end)) return;
  const char16_t* position = SkipWhitespace(begin, end);
  while (position < end) {
    const char16_t* token_end = SkipToken(position, end);
    // Declared inside the loop so that each token starts with null text and zero numbers; the test
    // after parsing relies on it.
    RefString scheme;
    RefString host;
    RefString path;
    int32_t port = 0;
    int32_t host_wildcard = 0;
    int32_t port_wildcard = 0;
    if (!ParseSourceExpression(position, token_end, &scheme, &host, &port, &path, &host_wildcard,
                               &port_wildcard)) {
      // The keywords, nonces and hashes have been stored by ParseSourceExpression itself and leave
      // the output parameters untouched. The next branch therefore recognises a host or scheme
      // source by any of them being set.
      policy()->ReportInvalidSourceExpression(name(), MakeText(position, token_end));
    } else if (!scheme.IsEmpty() || !host.IsEmpty() || host_wildcard != 0) {
      // Note: a bare wildcard host ("*:8080", "https://*") is an expression of its own too.
      if (GetDirectiveType(host) != kCspNoDirective) {
        // A directive name among the sources, as in "script-src a.com style-src b.com" where a
        // semicolon was left out, is a valid host by syntax. It is reported but still added as a
        // source.
        policy()->ReportDirectiveAsSourceExpression(name(), host);
      }
      CspSource* source = AllocateCspSource();
      source->Fill(policy(), scheme, host, port, path, host_wildcard, port_wildcard);
      sources_.Append(source);
    }
    position = SkipWhitespace(token_end, end);
  }
}

// Tries keywords, then nonce, then hash, then scheme and host forms. A quoted token that none of
// the first three takes ends in ParseHost, which refuses the quote, so a misspelt keyword is
// reported as invalid. On false the output parameters may be partly set and must be ignored.
bool CspSourceList::ParseSourceExpression(const char16_t* begin, const char16_t* end,
                                          RefString* scheme, RefString* host, int32_t* port,
                                          RefString* path, int32_t* host_wildcard,
                                          int32_t* port_wildcard) {
  // Keywords.
  if (EqualsKeyword(begin, end, kNoneKeyword)) return false;
  if (end - begin == 1 && *begin == '*') {
    allow_star_ = 1;
    return true;
  }
  struct Keyword {
    const char* text;
    // Points at the flag member to set, so a new keyword needs a table row and a uint8_t member,
    // with no further branch.
    uint8_t CspSourceList::*flag;
  };
  static constexpr Keyword kKeywords[] = {
      {"'self'", &CspSourceList::allow_self_},
      {"'unsafe-inline'", &CspSourceList::allow_inline_},
      {"'unsafe-eval'", &CspSourceList::allow_eval_},
      {"'strict-dynamic'", &CspSourceList::allow_dynamic_},
      {"'unsafe-hashed-attributes'", &CspSourceList::allow_hashed_attributes_},
      {"'report-sample'", &CspSourceList::report_sample_},
  };
  for (const Keyword& keyword : kKeywords) {
    if (!EqualsKeyword(begin, end, keyword.text)) continue;
    this->*keyword.flag = 1;
    return true;
  }

  // Nonces and hashes.
  RefString nonce;
  // False means a malformed nonce. True with a null nonce means the token is something else, so
  // parsing goes on.
  if (!ParseNonce(begin, end, &nonce)) return false;
  if (!nonce.IsNull()) {
    nonces_.Add(nonce.record());
    return true;
  }
  int32_t algorithm = 0;
  std::vector<uint8_t> digest;
  if (!ParseHash(begin, end, &algorithm, &digest)) return false;
  // An empty digest means there was no hash token or its text did not decode; both fall through to
  // the host forms.
  if (!digest.empty()) {
    hashes_.Add(CspHashValue::Make(algorithm, digest.data(), static_cast<uint32_t>(digest.size())));
    // The algorithm bits go up to 32 and so fit in the 8-bit mask, which HasHashOrNonce reads to
    // tell that a hash is present.
    hash_algorithms_used_ |= static_cast<uint8_t>(algorithm);
    return true;
  }

  // A host source: [scheme "://"] host [":" port] [path], or a scheme source "scheme:".
  const char16_t* position = Find(begin, end, IsColonOrSlash);
  if (position == end) return ParseHost(begin, end, host, host_wildcard);
  if (*position == '/') {
    // A token that starts with '/' gives an empty host here, which ParseHost refuses.
    return ParseHost(begin, position, host, host_wildcard) && ParsePath(position, end, path);
  }
  // A colon at the very end makes a scheme source, so "localhost:" is read as a scheme and not as
  // a host lacking its port.
  if (position + 1 == end) return ParseScheme(begin, position, scheme);

  const char16_t* host_begin = begin;
  if (position[1] == '/') {
    if (!ParseScheme(begin, position, scheme)) return false;
    // Needs both slashes: "https:/a.com" is refused. The length is tested first so that
    // position[2] lies within the token.
    if (end - position < 3 || position[2] != '/') return false;
    host_begin = position + 3;
    if (host_begin == end) return false;
    position = Find(host_begin, end, IsColonOrSlash);
  }
  const char16_t* port_begin = nullptr;
  const char16_t* path_begin = nullptr;
  if (position < end && *position == ':') {
    // Points at the colon itself, which ParsePort skips.
    port_begin = position;
    position = Find(position, end, IsSlash);
  }
  if (position < end && *position == '/') {
    if (position == host_begin) return false;
    path_begin = position;
  }
  // The host ends at whichever part follows it first: port, path or the end of the token.
  const char16_t* host_end =
      port_begin != nullptr ? port_begin : (path_begin != nullptr ? path_begin : end);
  if (!ParseHost(host_begin, host_end, host, host_wildcard)) return false;
  if (port_begin != nullptr) {
    const char16_t* port_end = path_begin != nullptr ? path_begin : end;
    if (!ParsePort(port_begin, port_end, port, port_wildcard)) return false;
  } else {
    *port = 0;
  }
  if (path_begin != nullptr && !ParsePath(path_begin, end, path)) return false;
  return true;
}

bool CspSourceList::ParseNonce(const char16_t* begin, const char16_t* end, RefString* nonce) {
  // The bare prefix or anything shorter is not treated as a nonce; if it has the quote, it later
  // fails as a host.
  if (static_cast<size_t>(end - begin) <= kNoncePrefixLength) return true;
  if (!StartsWithKeyword(begin, end, kNoncePrefix)) return true;
  const char16_t* nonce_begin = begin + kNoncePrefixLength;
  const char16_t* position = nonce_begin;
  while (position < end && IsNonceCharacter(*position)) ++position;
  // At least one nonce character, then the closing quote as the token's last character: "'nonce-'"
  // and "'nonce-abc'x" are both malformed.
  if (position == nonce_begin || position + 1 != end || *position != '\'') return false;
  *nonce = MakeText(nonce_begin, position);
  return true;
}

bool CspSourceList::ParseHash(const char16_t* begin, const char16_t* end, int32_t* algorithm,
                              std::vector<uint8_t>* digest) {
  *algorithm = 0;
  const HashPrefix* prefix = nullptr;
  for (const HashPrefix& entry : kHashPrefixes) {
    // The token must be longer than the prefix, so a bare "'sha256-" is not treated as a hash and
    // later fails as a host.
    if (strlen(entry.text) < static_cast<size_t>(end - begin) &&
        StartsWithKeyword(begin, end, entry.text)) {
      prefix = &entry;
      break;
    }
  }
  if (prefix == nullptr) return true;
  const char16_t* digest_begin = begin + strlen(prefix->text);
  const char16_t* position = digest_begin;
  while (position < end && IsBase64Character(*position)) ++position;
  // At most two '=' are skipped; a third would stand where the closing quote must be and fail the
  // next test.
  for (int padding = 0; padding < 2 && position < end && *position == '='; ++padding) ++position;
  if (position == digest_begin || position + 1 != end || *position != '\'') return false;
  std::vector<uint8_t> decoded;
  // Text that does not decode gives no digest: the token is then read as a host, which its
  // quote fails.
  if (!DecodeNormalizedBase64(std::u16string_view(digest_begin, position - digest_begin),
                              &decoded)) {
    decoded.clear();
  }
  // Keeps the size within what CspHashValue::Make accepts, since ParseSourceExpression passes the
  // digest straight to it.
  if (decoded.size() > kCspMaxDigestSize) return false;
  *algorithm = prefix->algorithm;
  *digest = std::move(decoded);
  return true;
}

bool CspSourceList::ParseScheme(const char16_t* begin, const char16_t* end, RefString* scheme) {
  // A scheme starts with a letter; digits, '+', '-' and '.' are allowed after the first character.
  if (begin == end || !IsAsciiAlpha(*begin)) return false;
  for (const char16_t* position = begin + 1; position < end; ++position) {
    if (!IsSchemeCharacter(*position)) return false;
  }
  *scheme = MakeLowerText(begin, end);
  return true;
}

// The wildcard is kept apart from the name: "*.example.com" sets `*host_wildcard` and stores
// "example.com", without the star and dot.
bool CspSourceList::ParseHost(const char16_t* begin, const char16_t* end, RefString* host,
                              int32_t* host_wildcard) {
  if (begin == end) return false;
  const char16_t* position = begin;
  if (*position == '*') {
    *host_wildcard = 1;
    // A lone '*' leaves the host null, so Parse has to test the wildcard flag to see that there is
    // a source.
    if (end - begin == 1) {
      *host = RefString();
      return true;
    }
    // After the star there must be a dot, so "*example.com" is refused. The lone star was handled
    // above, so position[1] is within the token.
    if (position[1] != '.') return false;
    position += 2;
  }
  const char16_t* host_begin = position;
  if (position == end) return false;
  // Reads one label per turn. An empty label fails, as in "a..com", and so does a trailing dot, as
  // in "a.com.".
  while (position < end) {
    const char16_t* label_begin = position;
    while (position < end && IsHostCharacter(*position)) ++position;
    if (position == label_begin) return false;
    if (position == end) break;
    if (*position != '.') return false;
    ++position;
    if (position == end) return false;
  }
  // Hosts compare without case; the lower-case form is kept.
  *host = MakeLowerText(host_begin, end);
  return true;
}

bool CspSourceList::ParsePort(const char16_t* begin, const char16_t* end, int32_t* port,
                              int32_t* port_wildcard) {
  if (begin < end && *begin == ':') ++begin;
  if (begin == end) return false;
  // Any port is recorded as port 0 plus the wildcard flag, which tells it apart from a token with
  // no port.
  if (end - begin == 1 && *begin == '*') {
    *port = 0;
    *port_wildcard = 1;
    return true;
  }
  // The limit is tested after every digit, so the value before a step is at most 2147483647 and
  // after it at most 21474836479, which fits in 64 bits however long the digits run.
  int64_t value = 0;
  for (const char16_t* position = begin; position < end; ++position) {
    if (!IsAsciiDigit(*position)) return false;
    value = value * 10 + (*position - '0');
    if (value > INT32_MAX) return false;
  }
  *port = static_cast<int32_t>(value);
  return true;
}

// Cuts the path at the first '?' or '#': "/app.js?v=1" is reported with '?' and kept as "/app.js".
// It still returns true, so the source stays in the list.
bool CspSourceList::ParsePath(const char16_t* begin, const char16_t* end, RefString* path) {
  const char16_t* position = begin;
  while (position < end && IsPathCharacter(*position)) ++position;
  if (position < end) {
    policy()->ReportInvalidPathCharacter(name(), MakeText(begin, end), *position);
  }
  // Unescaping works on UTF-8 text, so the path is converted first and the decoded result
  // converted back; "/a%20b" is stored as "/a b".
  std::string encoded = RefStringToUtf8(MakeText(begin, position));
  std::string decoded = runtime_base::UnescapeUrlComponent(encoded, kPathUnescapeRules);
  MakeRefStringFromUtf8(path, decoded.data(), decoded.size());
  return true;
}

}  // namespace engine
