// SchemeRegistry: the process-wide list of URL schemes the application declares standard (parsed
// with a host, like http) and of those it declares secure (treated like https).
//
//   runtime_base::GetSchemeRegistry()->AddStandardScheme("kiln-application");
//   runtime_base::GetSchemeRegistry()->IsStandardScheme("kiln-application");   // true
//
// Names are compared without regard to ASCII case and kept lower-case; an empty name, or one that
// is no scheme (a letter, then letters, digits, '+', '-' or '.'), is refused. The main process's
// application host registers the application's own scheme when it is made; page processes
// register the same names. Later work grows this into the URL parser's and the loader's view of
// schemes: registered standard schemes then parse with an authority and a lower-cased host, and
// secure ones count as secure origins. Any thread.

#ifndef RUNTIME_BASE_URL_SCHEME_REGISTRY_H_
#define RUNTIME_BASE_URL_SCHEME_REGISTRY_H_

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace runtime_base {

class SchemeRegistry {
 public:
  virtual ~SchemeRegistry() = default;

  virtual bool IsStandardScheme(std::string_view scheme) const;
  // False (nothing kept) for a name that is no scheme; adding a name twice keeps it once.
  virtual bool AddStandardScheme(std::string_view scheme);
  virtual bool AddSecureScheme(std::string_view scheme);
  virtual bool IsSecureScheme(std::string_view scheme) const;
  // The standard schemes in the order they were first added.
  std::vector<std::string> GetStandardSchemes() const;

 private:
  mutable std::mutex lock_;
  std::vector<std::string> standard_;
  std::vector<std::string> secure_;
};

// The process's registry, made on first use and never destroyed.
SchemeRegistry* GetSchemeRegistry();

// `scheme` lower-cased when it is a valid scheme name, else empty.
std::string CanonicalSchemeName(std::string_view scheme);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_URL_SCHEME_REGISTRY_H_
