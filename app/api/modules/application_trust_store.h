// The application's own store of certificates the user chose to trust through the dialog
// module's trust question. It is this process's list and nothing else: no store of the system or
// of another program is read or changed.
//
//   app::ApplicationTrustStore::Get().Import(certificate);    // after the user chose to trust
//   bool trusted = app::ApplicationTrustStore::Get().Contains(certificate);
//
// Stand-in: until the certificate-trust import lands, an import is recorded here and logged
// and nothing else happens; the import replaces this class with the application's own persistent
// store. Any thread may call; one lock guards the list.

#ifndef APP_API_MODULES_APPLICATION_TRUST_STORE_H_
#define APP_API_MODULES_APPLICATION_TRUST_STORE_H_

#include <mutex>
#include <string>
#include <vector>

#include "runtime_base/loader/x509_certificate.h"

namespace app {

class ApplicationTrustStore {
 public:
  static ApplicationTrustStore& Get();

  ApplicationTrustStore() = default;
  ApplicationTrustStore(const ApplicationTrustStore&) = delete;
  ApplicationTrustStore& operator=(const ApplicationTrustStore&) = delete;

  // Records the certificate (once: a second import of the same bytes changes nothing) and logs
  // its fingerprint.
  void Import(const runtime_base::X509Certificate& certificate);
  bool Contains(const runtime_base::X509Certificate& certificate) const;
  // The fingerprints of the imported certificates, in import order.
  std::vector<std::string> Fingerprints() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> der_;
  std::vector<std::string> fingerprints_;
};

}  // namespace app

#endif  // APP_API_MODULES_APPLICATION_TRUST_STORE_H_
