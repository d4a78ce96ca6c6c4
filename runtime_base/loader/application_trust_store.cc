#include "runtime_base/loader/application_trust_store.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>

#include "base/files/atomic_file_write.h"
#include "base/files/file_operations.h"
#include "base/files/whole_file_io.h"
#include "base/process/logging.h"
#include "runtime_base/loader/certificate_context.h"
#include "win/certificates/certificate_store.h"

namespace runtime_base {

namespace {

// The store file is small; a file larger than this is not a store of ours.
constexpr size_t kMaximumStoreSize = 16 << 20;

}  // namespace

ApplicationTrustStore& ApplicationTrustStore::Get() {
  static ApplicationTrustStore store;
  return store;
}

void ApplicationTrustStore::Open(const base::FilePath& file) {
  std::string text;
  if (!file.empty() && !base::ReadWholeFileUpTo(file, &text, kMaximumStoreSize)) text.clear();
  std::vector<base::RefPtr<X509Certificate>> certificates =
      X509Certificate::CreateListFromText(text, kCertificateFormatPem);
  std::lock_guard<std::mutex> lock(mutex_);
  resolver_ = nullptr;
  file_ = file;
  der_.clear();
  pem_.clear();
  fingerprints_.clear();
  for (const base::RefPtr<X509Certificate>& certificate : certificates) {
    if (std::find(der_.begin(), der_.end(), certificate->der()) != der_.end()) continue;
    der_.push_back(certificate->der());
    pem_.push_back(certificate->PemText());
    fingerprints_.push_back(certificate->FingerprintText());
  }
}

void ApplicationTrustStore::OpenOnFirstUse(FileResolver resolver) {
  std::lock_guard<std::mutex> lock(mutex_);
  resolver_ = resolver;
}

void ApplicationTrustStore::OpenIfResolving() {
  FileResolver resolver;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    resolver = resolver_;
    resolver_ = nullptr;
  }
  if (resolver != nullptr) Open(resolver());
}

base::FilePath ApplicationTrustStore::file() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return file_;
}

bool ApplicationTrustStore::Import(const X509Certificate& certificate) {
  OpenIfResolving();
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::find(der_.begin(), der_.end(), certificate.der()) != der_.end()) return true;
  der_.push_back(certificate.der());
  pem_.push_back(certificate.PemText());
  fingerprints_.push_back(certificate.FingerprintText());
  KILN_LOG(base::kLogWarning) << "certificate trusted in the application's own store: "
                              << fingerprints_.back();
  return WriteLocked();
}

bool ApplicationTrustStore::ImportUserRootStore() {
  win::HCERTSTORE store = win::CertOpenStore(win::kCertStoreProvSystemW, 0, 0,
                                             win::kCertSystemStoreCurrentUser, kUserRootStoreName);
  if (store == nullptr) return false;
  bool written = true;
  for (const win::CertContext* context = win::CertEnumCertificatesInStore(store, nullptr);
       context != nullptr; context = win::CertEnumCertificatesInStore(store, context)) {
    std::string der(reinterpret_cast<const char*>(context->pbCertEncoded), context->cbCertEncoded);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!user_store_seen_.insert(der).second) continue;
    }
    base::RefPtr<X509Certificate> certificate = X509Certificate::CreateFromDer(std::move(der), {});
    if (certificate != nullptr && !Import(*certificate)) written = false;
  }
  win::CertCloseStore(store, 0);
  return written;
}

bool ApplicationTrustStore::WriteLocked() const {
  if (file_.empty()) return true;
  std::string text;
  for (const std::string& pem : pem_) text += pem;
  base::FileError error;
  base::CreateDirectoryTree(file_.Parent(), &error);
  if (!base::WriteFileAtomically(file_, text)) {
    KILN_LOG(base::kLogError) << "the application's certificate store could not be written";
    return false;
  }
  return true;
}

bool ApplicationTrustStore::Contains(const X509Certificate& certificate) {
  OpenIfResolving();
  std::lock_guard<std::mutex> lock(mutex_);
  return std::find(der_.begin(), der_.end(), certificate.der()) != der_.end();
}

std::vector<std::string> ApplicationTrustStore::Fingerprints() {
  OpenIfResolving();
  std::lock_guard<std::mutex> lock(mutex_);
  return fingerprints_;
}

void ApplicationTrustStore::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  der_.clear();
  pem_.clear();
  fingerprints_.clear();
}

void ApplicationTrustStore::AddAnchorsTo(void* x509_store) {
  OpenIfResolving();
  auto* store = static_cast<X509_STORE*>(x509_store);
  std::lock_guard<std::mutex> lock(mutex_);
  if (der_.empty()) return;
  for (const std::string& der : der_) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(der.data());
    X509* certificate = d2i_X509(nullptr, &bytes, static_cast<long>(der.size()));
    if (certificate == nullptr) continue;
    X509_STORE_add_cert(store, certificate);  // takes its own reference
    X509_free(certificate);
  }
  // A trusted certificate that was issued by another ends the chain where it stands.
  X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN);
}

}  // namespace runtime_base
