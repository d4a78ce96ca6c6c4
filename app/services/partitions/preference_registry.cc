/*
 * Keeps one process-wide list of registration functions and runs it against a registry, which ends
 * up holding one default per key. Functions are added first; a run then hands the registry to
 * each, and they call back into it to register defaults. Nothing locks the list.
 */
#include "app/services/partitions/preference_registry.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace app {
namespace {

// Built on first use, so static initializers elsewhere can call it, and never deleted, so it
// outlives static destruction.
std::vector<PreferenceRegistrationFunction>& RegistrationFunctions() {
  static auto* functions = new std::vector<PreferenceRegistrationFunction>();
  return *functions;
}

}  // namespace

void PreferenceRegistry::RegisterDefault(const std::string& key, base::Value default_value) {
  // Entries are never replaced or erased, so a pointer from GetDefault holds as long as the
  // registry.
  defaults_.try_emplace(key, std::make_unique<base::Value>(std::move(default_value)));
}

const base::Value* PreferenceRegistry::GetDefault(const std::string& key) const {
  auto found = defaults_.find(key);
  return found == defaults_.end() ? nullptr : found->second.get();
}

void AddPreferenceRegistrationFunction(PreferenceRegistrationFunction function) {
  auto& functions = RegistrationFunctions();
  if (function == nullptr) return;
  // Adding A, B, A leaves A, B: a repeat keeps its first place.
  if (std::find(functions.begin(), functions.end(), function) == functions.end())
    functions.push_back(function);
}

void RemovePreferenceRegistrationFunction(PreferenceRegistrationFunction function) {
  auto& functions = RegistrationFunctions();
  functions.erase(std::remove(functions.begin(), functions.end(), function), functions.end());
}

void RunPreferenceRegistrationFunctions(PreferenceRegistry* registry) {
  // A copy: a function may add another (it runs from the next partition on).
  std::vector<PreferenceRegistrationFunction> functions = RegistrationFunctions();
  // Looping over the live list would break if an addition reallocated it. A function removed
  // during the run still runs this time.
  for (PreferenceRegistrationFunction function : functions) function(registry);
}

}  // namespace app
