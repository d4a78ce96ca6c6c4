// PreferenceRegistry: the keys a partition's preferences know, each with its default value.
// Services that keep settings in a partition register their keys through a registration
// function, added once per process and run by every partition when its preferences are made:
//
//   void RegisterFrontEndPreferences(app::PreferenceRegistry* registry) {
//     registry->RegisterDefault("frontend.dock_side", base::Value("right"));
//   }
//   app::AddPreferenceRegistrationFunction(&RegisterFrontEndPreferences);   // e.g. at start-up
//
// A key registered twice keeps its first default. Main thread only.

#ifndef APP_SERVICES_PARTITIONS_PREFERENCE_REGISTRY_H_
#define APP_SERVICES_PARTITIONS_PREFERENCE_REGISTRY_H_

#include <map>
#include <memory>
#include <string>

#include "base/values/value.h"

namespace app {

class PreferenceRegistry {
 public:
  PreferenceRegistry() = default;
  PreferenceRegistry(const PreferenceRegistry&) = delete;
  PreferenceRegistry& operator=(const PreferenceRegistry&) = delete;

  void RegisterDefault(const std::string& key, base::Value default_value);
  bool IsRegistered(const std::string& key) const { return defaults_.count(key) != 0; }
  // Null for a key nobody registered.
  const base::Value* GetDefault(const std::string& key) const;
  size_t size() const { return defaults_.size(); }

 private:
  std::map<std::string, std::unique_ptr<base::Value>> defaults_;
};

using PreferenceRegistrationFunction = void (*)(PreferenceRegistry* registry);

// Adds a function run by every partition made from now on (a function added twice runs once).
void AddPreferenceRegistrationFunction(PreferenceRegistrationFunction function);
// Takes a function away again (for tests that added one).
void RemovePreferenceRegistrationFunction(PreferenceRegistrationFunction function);
// Runs every added function, in the order they were added.
void RunPreferenceRegistrationFunctions(PreferenceRegistry* registry);

}  // namespace app

#endif  // APP_SERVICES_PARTITIONS_PREFERENCE_REGISTRY_H_
