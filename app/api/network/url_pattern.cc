#include "app/api/network/url_pattern.h"

#include <vector>

#include "base/values/match_wildcard.h"
#include "runtime_base/url/url_host.h"

namespace app {
namespace {

constexpr std::string_view kStandardSeparator = "://";
constexpr std::string_view kWildcard = "*";
constexpr std::string_view kPathWildcardSuffix = "/*";
// Patterns of this scheme have no host and no port.
constexpr std::string_view kHostlessScheme = "file";
// The one scheme whose URLs wrap an inner URL ("filesystem:https://host/path").
constexpr std::string_view kNestedUrlScheme = "filesystem";

struct SchemeBit {
  std::string_view scheme;
  int32_t bit;
};
// The wildcard scheme keeps the first two.
constexpr SchemeBit kSchemeTable[] = {
    {"http", 1}, {"https", 2}, {"file", 4},        {"ws", 8},
    {"wss", 16}, {"data", 32}, {"filesystem", 64},
};
constexpr int32_t kWildcardSchemeBits = 3;

std::string_view TrimWhiteSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

std::string_view DropTrailingDot(std::string_view text) {
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  return text;
}

// Path and query, as a request line carries them.
std::string RequestPath(const runtime_base::ParsedUrl& url) {
  return url.has_query() ? url.path() + "?" + url.query() : url.path();
}

}  // namespace

UrlPattern::UrlPattern() : UrlPattern(0) { AssignPath("/"); }

UrlPattern::UrlPattern(int32_t valid_schemes) : valid_schemes_(valid_schemes) {}

bool UrlPattern::IsStandardScheme() const {
  return scheme_ == kWildcard || runtime_base::IsSpecialScheme(scheme_);
}

UrlPattern::ParseResult UrlPattern::ParseText(std::string_view text) {
  cached_text_.clear();
  match_all_urls_ = false;
  match_subdomains_ = false;
  port_ = std::string(kWildcard);

  if (text == kAllUrlsText) {
    match_all_urls_ = true;
    match_subdomains_ = true;
    scheme_ = std::string(kWildcard);
    host_.clear();
    AssignPath(kPathWildcardSuffix);
    return kParseSuccess;
  }

  // The scheme ends at "://", or else at the first ':'.
  size_t separator = text.find(kStandardSeparator);
  bool standard_separator = separator != std::string_view::npos;
  if (!standard_separator) {
    separator = text.empty() ? std::string_view::npos : text.find(':');
    if (separator == std::string_view::npos) return kMissingSchemeSeparator;
  }
  if (!AssignScheme(text.substr(0, separator))) return kInvalidScheme;
  bool standard = IsStandardScheme();
  if (standard != standard_separator) return kWrongSchemeSeparator;

  size_t host_start = separator + (standard ? kStandardSeparator.size() : 1);
  if (host_start >= text.size()) return kEmptyHost;

  size_t path_start = host_start;
  host_.clear();
  if (standard && scheme_ != kHostlessScheme) {
    path_start = text.find('/', host_start);
    if (path_start == host_start) return kEmptyHost;
    if (path_start == std::string_view::npos) return kEmptyPath;
    // Labels, white space trimmed; a leading wildcard label means "and every sub-domain".
    std::vector<std::string_view> labels;
    std::string_view host_text = text.substr(host_start, path_start - host_start);
    for (size_t at = 0;;) {
      size_t dot = host_text.find('.', at);
      labels.push_back(TrimWhiteSpace(
          host_text.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at)));
      if (dot == std::string_view::npos) break;
      at = dot + 1;
    }
    if (labels.size() == 1 && labels[0].empty()) return kEmptyHost;
    if (labels[0] == kWildcard) {
      match_subdomains_ = true;
      labels.erase(labels.begin());
    }
    for (size_t i = 0; i < labels.size(); ++i) {
      if (i != 0) host_ += '.';
      host_ += labels[i];
    }
  } else if (scheme_ == kHostlessScheme) {
    path_start = text.find('/', host_start);
    if (path_start == std::string_view::npos) path_start = host_start - 1;
  }
  AssignPath(text.substr(path_start));

  size_t colon = host_.find(':');
  if (colon != std::string::npos) {
    if (!AssignPort(std::string_view(host_).substr(colon + 1))) return kInvalidPort;
    host_.resize(colon);
  }
  if (host_.find('*') != std::string::npos) return kInvalidHostWildcard;
  if (host_.find('\0') != std::string::npos) return kInvalidHost;
  return kParseSuccess;
}

bool UrlPattern::AssignScheme(std::string_view scheme) {
  cached_text_.clear();
  scheme_ = std::string(scheme);
  if (scheme == kWildcard) {
    valid_schemes_ &= kWildcardSchemeBits;
    return true;
  }
  return valid_schemes_ == kAllSchemes || SchemeAllowed(scheme);
}

void UrlPattern::AssignPath(std::string_view path) {
  cached_text_.clear();
  path_ = std::string(path);
  // MatchWildcard reads '\' as an escape and '?' as a wildcard; in patterns both are literal.
  escaped_path_.clear();
  for (char c : path_) {
    if (c == '\\') escaped_path_ += '\\';
    if (c == '?') escaped_path_ += '\\';
    escaped_path_ += c;
  }
}

bool UrlPattern::AssignPort(std::string_view port) {
  cached_text_.clear();
  if (!PortAllowed(scheme_, port)) return false;
  port_ = std::string(port);
  return true;
}

bool UrlPattern::SchemeAllowed(std::string_view scheme) const {
  for (const SchemeBit& entry : kSchemeTable) {
    if (entry.scheme == scheme && (entry.bit & valid_schemes_) != 0) return true;
  }
  return false;
}

bool UrlPattern::PortAllowed(std::string_view scheme, std::string_view port) {
  if (port == kWildcard) return true;
  if (runtime_base::DefaultPortForScheme(scheme) < 0) return false;
  std::string_view digits = port;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 6) return false;
  int32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (port[0] == '-') value = -value;
  return value >= 0 && value <= 65535;
}

bool UrlPattern::MatchUrl(const runtime_base::ParsedUrl& url) const {
  if (!url.is_valid()) return false;
  const runtime_base::ParsedUrl* tested = &url;
  runtime_base::ParsedUrl inner;
  if (url.SchemeIs(kNestedUrlScheme)) {
    // Note: the URL library keeps the inner URL as the opaque path; its request path is the
    // inner URL's path and query.
    inner = runtime_base::ParsedUrl(RequestPath(url));
    if (!inner.is_valid()) return false;
    tested = &inner;
  }
  if (!MatchScheme(tested->scheme())) return false;
  if (match_all_urls_) return true;
  if (scheme_ != kHostlessScheme) {
    if (!MatchHost(*tested)) return false;
    if (port_ != kWildcard && port_ != std::to_string(tested->EffectivePort())) return false;
  }
  return MatchPath(RequestPath(*tested));
}

bool UrlPattern::MatchScheme(std::string_view scheme) const {
  if (valid_schemes_ != kAllSchemes && !SchemeAllowed(scheme)) return false;
  return scheme_ == kWildcard || scheme == scheme_;
}

bool UrlPattern::MatchHost(const runtime_base::ParsedUrl& url) const {
  std::string_view url_host = DropTrailingDot(url.host());
  std::string_view host = DropTrailingDot(host_);
  if (url_host == host) return true;
  if (!match_subdomains_) return false;
  if (host.empty()) return true;
  if (runtime_base::IsIpAddressHost(url_host)) return false;
  return url_host.size() > host.size() + 1 && url_host.ends_with(host) &&
         url_host[url_host.size() - host.size() - 1] == '.';
}

bool UrlPattern::MatchPath(std::string_view path) const {
  if (escaped_path_.size() == path.size() + kPathWildcardSuffix.size() &&
      escaped_path_.starts_with(path) && escaped_path_.ends_with(kPathWildcardSuffix)) {
    return true;
  }
  return base::MatchWildcard(base::StringSpan(path), base::StringSpan(escaped_path_));
}

const std::string& UrlPattern::CanonicalText() const {
  if (!cached_text_.empty()) return cached_text_;
  if (match_all_urls_) {
    cached_text_ = std::string(kAllUrlsText);
    return cached_text_;
  }
  bool standard = IsStandardScheme();
  std::string text = scheme_ + std::string(standard ? kStandardSeparator : ":");
  if (standard && scheme_ != kHostlessScheme) {
    if (match_subdomains_) {
      text += kWildcard;
      if (!host_.empty()) text += '.';
    }
    text += host_;
    if (port_ != kWildcard) text += ":" + port_;
  }
  text += path_;
  cached_text_ = std::move(text);
  return cached_text_;
}

}  // namespace app
