// SchemeRegistry: the process-wide tables of URL schemes the application declared to the runtime:
// standard schemes (parsed with an authority, with their flags), secure schemes (treated like
// https for mixed-content and secure-context checks), and schemes pages may fetch from.
//
//   runtime_base::SchemeRegistry::Get()->AddStandardScheme("app", 1);
//   if (runtime_base::SchemeRegistry::Get()->IsSecureScheme(url.scheme())) ...
//
// Names are kept as given, each once. Any thread (a lock guards the tables).

#ifndef RUNTIME_BASE_URL_SCHEME_REGISTRY_H_
#define RUNTIME_BASE_URL_SCHEME_REGISTRY_H_

#include <stdint.h>

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace runtime_base {

class SchemeRegistry {
 public:
  static SchemeRegistry* Get();

  // Adds (or re-flags) a standard scheme.
  void AddStandardScheme(const std::string& scheme, int32_t flags);
  void AddSecureScheme(const std::string& scheme);
  void AddFetchableScheme(const std::string& scheme);

  // The flags of a standard scheme; false when it is none.
  bool IsStandardScheme(const std::string& scheme, int32_t* flags = nullptr) const;
  bool IsSecureScheme(const std::string& scheme) const;
  bool IsFetchableScheme(const std::string& scheme) const;

  void ClearForTesting();

 private:
  mutable std::mutex lock_;
  std::map<std::string, int32_t> standard_;
  std::set<std::string> secure_;
  std::set<std::string> fetchable_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_URL_SCHEME_REGISTRY_H_
