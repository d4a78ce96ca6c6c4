#include "runtime_base/url/scheme_registry.h"

#include <algorithm>

namespace runtime_base {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool AddTo(std::vector<std::string>* list, std::string_view scheme) {
  const std::string name = CanonicalSchemeName(scheme);
  if (name.empty()) return false;
  if (!Contains(*list, name)) list->push_back(name);
  return true;
}

}  // namespace

std::string CanonicalSchemeName(std::string_view scheme) {
  std::string name;
  name.reserve(scheme.size());
  for (size_t i = 0; i < scheme.size(); ++i) {
    char c = scheme[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool letter = c >= 'a' && c <= 'z';
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && (i == 0 || !other)) return std::string();
    name.push_back(c);
  }
  return name;
}

SchemeRegistry* SchemeRegistry::Get() {
  static SchemeRegistry* const registry = new SchemeRegistry;
  return registry;
}

bool SchemeRegistry::AddStandardScheme(std::string_view scheme, int32_t flags) {
  const std::string name = CanonicalSchemeName(scheme);
  if (name.empty()) return false;
  std::lock_guard<std::mutex> hold(lock_);
  for (auto& [known, known_flags] : standard_) {
    if (known == name) {
      known_flags = flags;
      return true;
    }
  }
  standard_.emplace_back(name, flags);
  return true;
}

bool SchemeRegistry::AddSecureScheme(std::string_view scheme) {
  std::lock_guard<std::mutex> hold(lock_);
  return AddTo(&secure_, scheme);
}

bool SchemeRegistry::AddFetchableScheme(std::string_view scheme) {
  std::lock_guard<std::mutex> hold(lock_);
  return AddTo(&fetchable_, scheme);
}

bool SchemeRegistry::IsStandardScheme(std::string_view scheme, int32_t* flags) const {
  const std::string name = CanonicalSchemeName(scheme);
  if (name.empty()) return false;
  std::lock_guard<std::mutex> hold(lock_);
  for (const auto& [known, known_flags] : standard_) {
    if (known != name) continue;
    if (flags != nullptr) *flags = known_flags;
    return true;
  }
  return false;
}

bool SchemeRegistry::IsSecureScheme(std::string_view scheme) const {
  const std::string name = CanonicalSchemeName(scheme);
  std::lock_guard<std::mutex> hold(lock_);
  return !name.empty() && Contains(secure_, name);
}

bool SchemeRegistry::IsFetchableScheme(std::string_view scheme) const {
  const std::string name = CanonicalSchemeName(scheme);
  std::lock_guard<std::mutex> hold(lock_);
  return !name.empty() && Contains(fetchable_, name);
}

std::vector<std::string> SchemeRegistry::GetStandardSchemes() const {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<std::string> names;
  names.reserve(standard_.size());
  for (const auto& entry : standard_) names.push_back(entry.first);
  return names;
}

void SchemeRegistry::ClearForTesting() {
  std::lock_guard<std::mutex> hold(lock_);
  standard_.clear();
  secure_.clear();
  fetchable_.clear();
}

}  // namespace runtime_base
