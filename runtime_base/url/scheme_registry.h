// SchemeRegistry: the process-wide tables of URL schemes by the policy they get: standard
// schemes (parsed with a host, like http, each with its flags), secure schemes (treated like
// https for mixed-content and secure-context checks), schemes allowed cross-origin requests,
// those that pass content policies, those whose pages may register workers, those pages may
// fetch from, and those outside links may open.
//
//   runtime_base::SchemeRegistry::Get()->AddStandardScheme("kiln-application");
//   runtime_base::SchemeRegistry::Get()->IsStandardScheme("Kiln-Application");   // true
//   if (runtime_base::SchemeRegistry::Get()->IsSecureScheme(url.scheme())) ...
//   runtime_base::SchemeRegistry::Get()->Add(runtime_base::SchemeKind::kCorsEnabled, "notes");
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

enum class SchemeKind : int32_t {
  kStandard = 1,
  kSecure = 2,
  kCorsEnabled = 3,
  kBypassesContentPolicy = 4,
  kWorkersAllowed = 5,
  kFetchAllowed = 6,
  kOpenableOutside = 7,
};

class SchemeRegistry {
 public:
  // The process's registry, made on first use and never destroyed.
  static SchemeRegistry* Get();

  // Any kind: false (nothing kept) for a name that is no scheme; a standard scheme added this way
  // keeps the flags it has (0 when new).
  bool Add(SchemeKind kind, std::string_view scheme);
  bool Has(SchemeKind kind, std::string_view scheme) const;
  // The names of a kind in the order they were first added.
  std::vector<std::string> List(SchemeKind kind) const;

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
  static constexpr int kKindCount = 8;

  std::vector<std::pair<std::string, int32_t>> standard_;
  // The other kinds' names, by the kind's number.
  std::vector<std::string> lists_[kKindCount];
};

// `scheme` lower-cased when it is a valid scheme name, else empty.
std::string CanonicalSchemeName(std::string_view scheme);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_URL_SCHEME_REGISTRY_H_
