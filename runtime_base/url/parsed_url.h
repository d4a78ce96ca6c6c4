// ParsedUrl: a URL value made from text, with a validity flag, its parts, resolution of a
// relative reference against it and its canonical text.
//
//   runtime_base::ParsedUrl base("https://Example.test:443/a/b?q#f");
//   base.is_valid();                        // true
//   base.text();                            // "https://example.test/a/b?q#f"
//   base.Resolve("../c").text();            // "https://example.test/c"
//   runtime_base::ParsedUrl("data:text/plain,hi").path();   // "text/plain,hi" (opaque)
//
// Parsing follows the standard URL parsing rules: http, https, ws, wss and file are special
// schemes (authority required except for file, '\' read as '/', dot segments removed, default
// ports dropped, hosts lower-cased, IPv4 and IPv6 addresses written in their canonical forms,
// non-ASCII hosts converted to their ASCII form with joiners checked but neither hyphen places
// nor DNS lengths, drive letters kept as the first segment of file paths); any other
// scheme keeps an authority when the text after its colon starts with "//" and otherwise has an
// opaque path (data, about, blob, mailto and the application's own schemes). Characters outside
// each part's allowed set are percent-encoded as UTF-8 bytes. Text that is no URL gives an invalid
// value whose text() is the text as given; the empty value (default-constructed, or from empty
// text) is invalid and has empty text.
//
// A plain value type: copy, move and compare freely on any thread.

#ifndef RUNTIME_BASE_URL_PARSED_URL_H_
#define RUNTIME_BASE_URL_PARSED_URL_H_

#include <stddef.h>

#include <string>
#include <string_view>

namespace runtime_base {

class ParsedUrl {
 public:
  // The empty, invalid value.
  ParsedUrl() = default;
  // Parses `text` as an absolute URL (UTF-8).
  explicit ParsedUrl(std::string_view text);
  ParsedUrl(const char* data, size_t length) : ParsedUrl(std::string_view(data, length)) {}

  ParsedUrl(const ParsedUrl&) = default;
  ParsedUrl& operator=(const ParsedUrl&) = default;
  ParsedUrl(ParsedUrl&&) noexcept = default;
  ParsedUrl& operator=(ParsedUrl&&) noexcept = default;

  bool is_valid() const { return valid_; }
  bool is_empty() const { return text_.empty(); }
  // The canonical text of a valid URL; the text as given for an invalid one.
  const std::string& text() const { return text_; }

  // The parts of a valid URL (empty for an invalid one). The scheme is lower-case, without its
  // colon; the port is its decimal text, empty when absent or the scheme's default; the query
  // and the fragment come without their '?' and '#'.
  const std::string& scheme() const { return scheme_; }
  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }
  const std::string& host() const { return host_; }
  const std::string& port() const { return port_; }
  const std::string& path() const { return path_; }
  const std::string& query() const { return query_; }
  const std::string& fragment() const { return fragment_; }
  bool has_authority() const { return has_authority_; }
  bool has_query() const { return has_query_; }
  bool has_fragment() const { return has_fragment_; }
  // True for a path that is not a list of segments (data:, mailto: and the like).
  bool has_opaque_path() const { return opaque_path_; }

  bool SchemeIs(std::string_view lower_case_scheme) const { return scheme_ == lower_case_scheme; }
  // http, https, ws, wss or file.
  bool IsSpecial() const;
  // The explicit port, else the scheme's default (80, 443), else -1.
  int EffectivePort() const;

  // `reference` resolved against this URL; invalid when this URL is invalid and the reference is
  // not absolute, or when the result is no URL.
  ParsedUrl Resolve(std::string_view reference) const;

  // The URL without its fragment, as text.
  std::string SpecWithoutFragment() const;
  // The URL without its user name and password (credentials, which logs and reports never
  // carry), as text; the text as it is when it has none.
  std::string TextWithoutCredentials() const;

  friend bool operator==(const ParsedUrl& a, const ParsedUrl& b) {
    return a.valid_ == b.valid_ && a.text_ == b.text_;
  }
  friend bool operator!=(const ParsedUrl& a, const ParsedUrl& b) { return !(a == b); }

 private:
  friend class UrlParser;

  void Rebuild();

  bool valid_ = false;
  bool has_authority_ = false;
  bool has_query_ = false;
  bool has_fragment_ = false;
  bool opaque_path_ = false;
  std::string text_;
  std::string scheme_;
  std::string username_;
  std::string password_;
  std::string host_;
  std::string port_;
  std::string path_;
  std::string query_;
  std::string fragment_;
};

// True for the special schemes: http, https, ws, wss and file (lower-case).
bool IsSpecialScheme(std::string_view scheme);

// The default port of a special scheme, -1 for others (and for file).
int DefaultPortForScheme(std::string_view scheme);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_URL_PARSED_URL_H_
