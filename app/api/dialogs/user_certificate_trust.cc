#include "app/api/dialogs/user_certificate_trust.h"

#include <string>
#include <vector>

#include "base/files/whole_file_io.h"
#include "base/process/logging.h"
#include "runtime_base/loader/application_trust_store.h"
#include "runtime_base/loader/certificate_context.h"
#include "win/certificates/certificate_chain.h"
#include "win/certificates/certificate_store.h"

namespace app {

namespace {

// A chain engine that trusts the certificates of a PEM file alone; null when the file cannot be
// read (the chain then has no root it may end at).
win::HCERTCHAINENGINE EngineWithRoots(const std::string& roots_file) {
  std::string text;
  if (!base::ReadWholeFile(base::FilePath::FromUtf8Text(roots_file), &text)) {
    KILN_LOG(base::kLogWarning) << "no trusted roots could be loaded";
  }
  win::HCERTSTORE roots = win::CertOpenStore(win::kCertStoreProvMemory, 0, 0, 0, nullptr);
  if (roots == nullptr) return nullptr;
  for (const base::RefPtr<runtime_base::X509Certificate>& root :
       runtime_base::X509Certificate::CreateListFromText(text,
                                                         runtime_base::kCertificateFormatPem)) {
    const win::CertContext* context = runtime_base::CreateCertContextFromCertificate(*root);
    if (context == nullptr) continue;
    win::CertAddCertificateContextToStore(roots, context, win::kCertStoreAddUseExisting, nullptr);
    win::CertFreeCertificateContext(context);
  }
  win::CertChainEngineConfig config;
  config.hExclusiveRoot = roots;
  win::HCERTCHAINENGINE engine = nullptr;
  if (!win::CertCreateCertificateChainEngine(&config, &engine)) engine = nullptr;
  win::CertCloseStore(roots, 0);  // the engine keeps its own count
  return engine;
}

// The chain's error status, or kChainOtherFault when no chain could be built.
uint32_t StatusOfChain(win::HCERTCHAINENGINE engine, const win::CertContext* context) {
  win::CertChainPara para;
  const win::CertChainContext* chain = nullptr;
  if (context == nullptr ||
      !win::CertGetCertificateChain(engine, context, nullptr, nullptr, &para, 0, nullptr, &chain)) {
    return kChainOtherFault;
  }
  const uint32_t status = chain->TrustStatus.dwErrorStatus;
  win::CertFreeCertificateChain(chain);
  return status;
}

void TrustWithEngine(win::HCERTCHAINENGINE engine, const runtime_base::X509Certificate& certificate,
                     const std::function<void()>& done) {
  const win::CertContext* context = runtime_base::CreateCertContextFromCertificate(certificate);
  win::CertChainPara para;
  const win::CertChainContext* chain = nullptr;
  if (context != nullptr &&
      win::CertGetCertificateChain(engine, context, nullptr, nullptr, &para, 0, nullptr, &chain)) {
    // Only a chain that fails for this one reason is the user's to fix by trusting it.
    const uint32_t status = chain->TrustStatus.dwErrorStatus;
    if (status == kChainSignatureInvalid || status == kChainUntrustedRoot) {
      AddCertificateToUserStore(context);
    } else {
      KILN_LOG(base::kLogInfo) << "certificate not added to the user's store (chain status 0x"
                               << std::hex << status << std::dec
                               << "): " << certificate.FingerprintText();
    }
    win::CertFreeCertificateChain(chain);
  }
  win::CertFreeCertificateContext(context);
  if (done) done();
}

}  // namespace

uint32_t ChainTrustStatus(const runtime_base::X509Certificate& certificate,
                          const std::string& roots_file) {
  win::HCERTCHAINENGINE engine = roots_file.empty() ? nullptr : EngineWithRoots(roots_file);
  const win::CertContext* context = runtime_base::CreateCertContextFromCertificate(certificate);
  const uint32_t status = StatusOfChain(engine, context);
  win::CertFreeCertificateContext(context);
  win::CertFreeCertificateChainEngine(engine);
  return status;
}

bool AddCertificateToUserStore(const win::CertContext* context) {
  win::HCERTSTORE store =
      win::CertOpenStore(win::kCertStoreProvSystemW, 0, 0, win::kCertSystemStoreCurrentUser,
                         runtime_base::kUserRootStoreName);
  if (store == nullptr) return false;
  const bool added = win::CertAddCertificateContextToStore(
                         store, context, win::kCertStoreAddReplaceExisting, nullptr) != 0;
  // The application's own store keeps what the user's store gained, for the network stack's
  // checks and for later runs.
  if (added) runtime_base::ApplicationTrustStore::Get().ImportUserRootStore();
  win::CertCloseStore(store, win::kCertCloseStoreForceFlag);
  return added;
}

void TrustCertificateWithRoots(const std::string& roots_file,
                               const runtime_base::X509Certificate& certificate,
                               const std::function<void()>& done) {
  win::HCERTCHAINENGINE engine = roots_file.empty() ? nullptr : EngineWithRoots(roots_file);
  TrustWithEngine(engine, certificate, done);
  win::CertFreeCertificateChainEngine(engine);
}

void TrustCertificate(uint64_t /*owner_window*/, const runtime_base::X509Certificate& certificate,
                      const std::string& /*message*/, const std::function<void()>& done) {
  TrustWithEngine(nullptr, certificate, done);
}

}  // namespace app
