// SchemeRegistry: the process-wide tables of URL schemes the application declares: standard
// schemes (parsed with a host, like http, each with its flags), secure schemes (treated like
// https for mixed-content and secure-context checks), and schemes pages may fetch from.
//
//   runtime_base::SchemeRegistry::Get()->AddStandardScheme("kiln-application");
//   runtime_base::SchemeRegistry::Get()->IsStandardScheme("Kiln-Application");   // true
//   if (runtime_base::SchemeRegistry::Get()->IsSecureScheme(url.scheme())) ...
//
// Names are compared without regard to ASCII case and kept lower-case, each once; an empty name,
// or one that is no scheme (a letter, then letters, digits, '+', '-' or '.'), is refused. The
// main process's application host registers the application's own scheme when it is made, the
// scheme module the names a script declares; page processes register the same names. Later work
// grows this into the URL parser's and the loader's view of schemes: registered standard schemes
// then parse with an authority and a lower-cased host. Any thread (a lock guards the tables).

#ifndef RUNTIME_BASE_URL_SCHEME_REGISTRY_H_
#define RUNTIME_BASE_URL_SCHEME_REGISTRY_H_

#include <stdint.h>

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace runtime_base {

class SchemeRegistry {
 public:
  // The process's registry, made on first use and never destroyed.
  static SchemeRegistry* Get();

  // Adds a standard scheme, or gives one already there the new flags. False (nothing kept) for a
  // name that is no scheme.
  bool AddStandardScheme(std::string_view scheme, int32_t flags = 0);
  bool AddSecureScheme(std::string_view scheme);
  bool AddFetchableScheme(std::string_view scheme);

  // Whether `scheme` is a standard scheme, and then its flags.
  bool IsStandardScheme(std::string_view scheme, int32_t* flags = nullptr) const;
  bool IsSecureScheme(std::string_view scheme) const;
  bool IsFetchableScheme(std::string_view scheme) const;
  // The standard schemes in the order they were first added.
  std::vector<std::string> GetStandardSchemes() const;

  void ClearForTesting();

 private:
  mutable std::mutex lock_;
  std::vector<std::pair<std::string, int32_t>> standard_;
  std::vector<std::string> secure_;
  std::vector<std::string> fetchable_;
};

// `scheme` lower-cased when it is a valid scheme name, else empty.
std::string CanonicalSchemeName(std::string_view scheme);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_URL_SCHEME_REGISTRY_H_
