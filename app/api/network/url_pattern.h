// UrlPattern: a URL match pattern ("https://*.example.test/img/*", "file:///home/*",
// "<all_urls>"): a scheme, a host that may match its sub-domains, an optional port and a path with
// wildcards. It parses a pattern text, says precisely why one is invalid, matches URLs and prints
// itself back in canonical form. UrlPatternSet is an ordered set of them.
//
//   app::UrlPattern pattern(app::UrlPattern::kAllSchemes);
//   if (pattern.ParseText("*://*.example.test/*") != app::UrlPattern::kParseSuccess) ...;
//   pattern.MatchUrl(runtime_base::ParsedUrl("https://img.example.test/a.png"));   // true
//   pattern.CanonicalText();                                           // "*://*.example.test/*"
//
// Standard schemes (http, https, ws, wss, file and the wildcard scheme) are written with "://",
// others with ":". The wildcard scheme stands for http and https only. A file pattern has no host
// and no port. Paths match with '*' for any run of characters; '?' and '\' in a pattern path are
// literal. A pattern path ending in "/*" also matches the path without it. The valid-schemes mask
// (bits of the scheme table in url_pattern.cc, or kAllSchemes) limits the schemes a pattern may
// name and match. A plain value type, used by one thread at a time.

#ifndef APP_API_NETWORK_URL_PATTERN_H_
#define APP_API_NETWORK_URL_PATTERN_H_

#include <stdint.h>

#include <set>
#include <string>
#include <string_view>

#include "runtime_base/url/parsed_url.h"

namespace app {

class UrlPattern {
 public:
  enum ParseResult : int32_t {
    kParseSuccess = 0,
    kMissingSchemeSeparator = 1,
    kInvalidScheme = 2,
    kWrongSchemeSeparator = 3,
    kEmptyHost = 4,
    kInvalidHostWildcard = 5,
    kEmptyPath = 6,
    kInvalidPort = 7,
    kInvalidHost = 8,
  };

  // Every scheme, known or not, may be named and matched.
  static constexpr int32_t kAllSchemes = -1;
  // The text that matches every URL.
  static constexpr std::string_view kAllUrlsText = "<all_urls>";

  // A pattern that allows no scheme (parsing any scheme but the wildcard then fails), with the
  // path "/".
  UrlPattern();
  explicit UrlPattern(int32_t valid_schemes);

  ParseResult ParseText(std::string_view text);

  // False when the valid-schemes mask refuses `scheme`.
  bool AssignScheme(std::string_view scheme);
  void AssignPath(std::string_view path);
  // False (nothing changed) when PortAllowed refuses it.
  bool AssignPort(std::string_view port);

  // True when the scheme table has `scheme` with a bit in the valid-schemes mask.
  bool SchemeAllowed(std::string_view scheme) const;
  // "*" always; else a decimal 0..65535, for schemes that have a default port only.
  static bool PortAllowed(std::string_view scheme, std::string_view port);

  bool MatchUrl(const runtime_base::ParsedUrl& url) const;
  bool MatchScheme(std::string_view scheme) const;
  bool MatchHost(const runtime_base::ParsedUrl& url) const;
  bool MatchPath(std::string_view path) const;

  const std::string& CanonicalText() const;

  int32_t valid_schemes() const { return valid_schemes_; }
  bool match_all_urls() const { return match_all_urls_; }
  const std::string& scheme() const { return scheme_; }
  const std::string& host() const { return host_; }
  bool match_subdomains() const { return match_subdomains_; }
  const std::string& port() const { return port_; }
  const std::string& path() const { return path_; }

  // Ordered and compared by canonical text.
  friend bool operator<(const UrlPattern& a, const UrlPattern& b) {
    return a.CanonicalText() < b.CanonicalText();
  }
  friend bool operator==(const UrlPattern& a, const UrlPattern& b) {
    return a.CanonicalText() == b.CanonicalText();
  }

 private:
  bool IsStandardScheme() const;

  int32_t valid_schemes_;
  bool match_all_urls_ = false;
  std::string scheme_;
  std::string host_;
  bool match_subdomains_ = false;
  std::string port_ = "*";
  std::string path_;
  std::string escaped_path_;
  mutable std::string cached_text_;
};

using UrlPatternSet = std::set<UrlPattern>;

}  // namespace app

#endif  // APP_API_NETWORK_URL_PATTERN_H_
