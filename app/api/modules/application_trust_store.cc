#include "app/api/modules/application_trust_store.h"

#include <algorithm>

#include "base/process/logging.h"

namespace app {

ApplicationTrustStore& ApplicationTrustStore::Get() {
  static ApplicationTrustStore store;
  return store;
}

void ApplicationTrustStore::Import(const runtime_base::X509Certificate& certificate) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::find(der_.begin(), der_.end(), certificate.der()) != der_.end()) return;
  der_.push_back(certificate.der());
  fingerprints_.push_back(certificate.FingerprintText());
  KILN_LOG(base::kLogWarning) << "certificate trusted in the application's own store: "
                              << fingerprints_.back();
}

bool ApplicationTrustStore::Contains(const runtime_base::X509Certificate& certificate) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::find(der_.begin(), der_.end(), certificate.der()) != der_.end();
}

std::vector<std::string> ApplicationTrustStore::Fingerprints() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fingerprints_;
}

void ApplicationTrustStore::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  der_.clear();
  fingerprints_.clear();
}

}  // namespace app
