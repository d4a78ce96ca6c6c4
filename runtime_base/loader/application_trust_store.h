// The application's own store of certificates the user chose to trust: a process-wide list kept
// in one PEM file under the user-data folder, read back at the next start. The network stack's
// certificate checks trust every certificate of the store as an anchor, besides the system
// roots. No store of the system or of another program is read or changed.
//
//   runtime_base::ApplicationTrustStore::Get().Open(user_data.AddComponent(u"Trusted
//   Certificates")); runtime_base::ApplicationTrustStore::Get().Import(certificate);   // after the
//   user chose bool trusted = runtime_base::ApplicationTrustStore::Get().Contains(certificate);
//
// Until Open names a file the store is kept in memory only. Any thread may call; one lock guards
// the list.

#ifndef RUNTIME_BASE_LOADER_APPLICATION_TRUST_STORE_H_
#define RUNTIME_BASE_LOADER_APPLICATION_TRUST_STORE_H_

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/path/file_path.h"
#include "runtime_base/loader/x509_certificate.h"

namespace runtime_base {

class ApplicationTrustStore {
 public:
  static ApplicationTrustStore& Get();

  ApplicationTrustStore() = default;
  ApplicationTrustStore(const ApplicationTrustStore&) = delete;
  ApplicationTrustStore& operator=(const ApplicationTrustStore&) = delete;

  // Keeps the store in `file` from now on: its certificates replace the list (a missing file
  // gives an empty list; blocks that do not parse are skipped). The empty path goes back to
  // memory only.
  void Open(const base::FilePath& file);
  base::FilePath file() const;
  // Names the file on first use instead: the store asks `resolver` once, when it is first read or
  // changed (so the user-data folder is resolved once the application has its name), and opens
  // what it answers. An Open before then wins.
  using FileResolver = base::FilePath (*)();
  void OpenOnFirstUse(FileResolver resolver);

  // Adds the certificate (once: a second import of the same bytes changes nothing), logs its
  // fingerprint and rewrites the file. False when the file could not be written (the certificate
  // is trusted for this run all the same).
  bool Import(const X509Certificate& certificate);
  // Imports the certificates the current user's root store (kUserRootStoreName) gained since the
  // last call: called after a certificate was added there. False when the file could not be
  // written.
  bool ImportUserRootStore();
  bool Contains(const X509Certificate& certificate);
  // The fingerprints of the imported certificates, in import order.
  std::vector<std::string> Fingerprints();
  // Empties the list in memory; the file is left as it is.
  void Clear();

  // Adds every certificate of the store to an OpenSSL certificate store (X509_STORE*) as a trust
  // anchor; a certificate that is not self-signed anchors the chains below it.
  void AddAnchorsTo(void* x509_store);

 private:
  bool WriteLocked() const;
  void OpenIfResolving();

  mutable std::mutex mutex_;
  base::FilePath file_;
  FileResolver resolver_ = nullptr;
  std::vector<std::string> der_;
  // The user root store's certificates ImportUserRootStore has seen (Clear keeps them).
  std::set<std::string> user_store_seen_;
  std::vector<std::string> pem_;
  std::vector<std::string> fingerprints_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_APPLICATION_TRUST_STORE_H_
