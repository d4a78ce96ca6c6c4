// Scheme tests on URL text as written (no parsing): whether the text starts with a given scheme
// and its ':' separator, letters compared without case.
//
//   UrlHasScheme("DATA:,x", "data")   -> true
//   IsUrlOfFixedScheme("about:blank") -> true

#ifndef ENGINE_CSS_VALUES_URL_SCHEME_H_
#define ENGINE_CSS_VALUES_URL_SCHEME_H_

#include <string_view>

namespace engine {

// `scheme` is lower-case ASCII letters.
inline bool UrlHasScheme(std::string_view url, std::string_view scheme) {
  if (url.size() <= scheme.size() || url[scheme.size()] != ':') return false;
  for (size_t i = 0; i < scheme.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    if (c != scheme[i]) return false;
  }
  return true;
}

// Whether `url` is of the browser-internal "about" scheme (about:blank, about:srcdoc, ...), whose
// documents are never fetched.
inline bool IsUrlOfFixedScheme(std::string_view url) { return UrlHasScheme(url, "about"); }

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_URL_SCHEME_H_
