// SchemeRegistry: the process's lists of URL schemes by the policy they get: schemes parsed as
// standard URLs, secure ones, those allowed cross-origin requests, those that pass content
// policies, those whose pages may register workers, those that fetch may load and the ones
// outside links may open.
//
//   runtime_base::RegisterScheme("kiln-application", runtime_base::SchemeKind::kSecure);
//   runtime_base::IsSchemeRegistered("kiln-application", runtime_base::SchemeKind::kSecure);
//
// Names are lower-cased when registered and looked up; an empty name or one that is not a
// valid scheme (a letter, then letters, digits, '+', '-' and '.') is refused. Registering twice
// changes nothing. Any thread (one lock).

#ifndef RUNTIME_BASE_URL_SCHEME_REGISTRY_H_
#define RUNTIME_BASE_URL_SCHEME_REGISTRY_H_

#include <stdint.h>

#include <string>
#include <string_view>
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

// False (nothing registered) for a name that is not a scheme.
bool RegisterScheme(std::string_view scheme, SchemeKind kind);
bool IsSchemeRegistered(std::string_view scheme, SchemeKind kind);
// The names of a kind in the order registered.
std::vector<std::string> RegisteredSchemes(SchemeKind kind);
// Forgets every registration (tests).
void ResetSchemeRegistryForTesting();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_URL_SCHEME_REGISTRY_H_
