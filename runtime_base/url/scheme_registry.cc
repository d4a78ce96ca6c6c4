#include "runtime_base/url/scheme_registry.h"

namespace runtime_base {

SchemeRegistry* SchemeRegistry::Get() {
  static SchemeRegistry* registry = new SchemeRegistry();
  return registry;
}

void SchemeRegistry::AddStandardScheme(const std::string& scheme, int32_t flags) {
  std::lock_guard<std::mutex> hold(lock_);
  standard_[scheme] = flags;
}

void SchemeRegistry::AddSecureScheme(const std::string& scheme) {
  std::lock_guard<std::mutex> hold(lock_);
  secure_.insert(scheme);
}

void SchemeRegistry::AddFetchableScheme(const std::string& scheme) {
  std::lock_guard<std::mutex> hold(lock_);
  fetchable_.insert(scheme);
}

bool SchemeRegistry::IsStandardScheme(const std::string& scheme, int32_t* flags) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = standard_.find(scheme);
  if (found == standard_.end()) return false;
  if (flags != nullptr) *flags = found->second;
  return true;
}

bool SchemeRegistry::IsSecureScheme(const std::string& scheme) const {
  std::lock_guard<std::mutex> hold(lock_);
  return secure_.count(scheme) != 0;
}

bool SchemeRegistry::IsFetchableScheme(const std::string& scheme) const {
  std::lock_guard<std::mutex> hold(lock_);
  return fetchable_.count(scheme) != 0;
}

void SchemeRegistry::ClearForTesting() {
  std::lock_guard<std::mutex> hold(lock_);
  standard_.clear();
  secure_.clear();
  fetchable_.clear();
}

}  // namespace runtime_base
