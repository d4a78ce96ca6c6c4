#include "runtime_base/url/scheme_registry.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace runtime_base {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<SchemeKind, std::vector<std::string>> kinds;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

bool Normalize(std::string_view scheme, std::string* out) {
  if (scheme.empty()) return false;
  out->clear();
  for (size_t i = 0; i < scheme.size(); ++i) {
    char c = scheme[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool letter = c >= 'a' && c <= 'z';
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && (i == 0 || !other)) return false;
    out->push_back(c);
  }
  return true;
}

}  // namespace

bool RegisterScheme(std::string_view scheme, SchemeKind kind) {
  std::string name;
  if (!Normalize(scheme, &name)) return false;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  std::vector<std::string>& list = registry.kinds[kind];
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(std::move(name));
  return true;
}

bool IsSchemeRegistered(std::string_view scheme, SchemeKind kind) {
  std::string name;
  if (!Normalize(scheme, &name)) return false;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto found = registry.kinds.find(kind);
  return found != registry.kinds.end() &&
         std::find(found->second.begin(), found->second.end(), name) != found->second.end();
}

std::vector<std::string> RegisteredSchemes(SchemeKind kind) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto found = registry.kinds.find(kind);
  return found == registry.kinds.end() ? std::vector<std::string>() : found->second;
}

void ResetSchemeRegistryForTesting() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.kinds.clear();
}

}  // namespace runtime_base
