#include "app/api/dialogs/user_certificate_trust.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>

#include "base/process/logging.h"
#include "runtime_base/loader/application_trust_store.h"

namespace app {

namespace {

X509* ParseDer(const std::string& der) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(der.data());
  return d2i_X509(nullptr, &bytes, static_cast<long>(der.size()));
}

uint32_t StatusOfError(int error) {
  switch (error) {
    case X509_V_OK:
      return 0;
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
      return kChainNotTimeValid;
    case X509_V_ERR_CERT_REVOKED:
      return kChainRevoked;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
      return kChainSignatureInvalid;
    case X509_V_ERR_INVALID_PURPOSE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_REJECTED:
      return kChainNotValidForUsage;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
      return kChainUntrustedRoot;
    default:
      return kChainOtherFault;
  }
}

// Keeps going past every fault, collecting its status bit, so the status holds them all.
int CollectFault(int ok, X509_STORE_CTX* context) {
  if (ok) return 1;
  auto* status = static_cast<uint32_t*>(X509_STORE_CTX_get_app_data(context));
  if (status != nullptr) *status |= StatusOfError(X509_STORE_CTX_get_error(context));
  return 1;
}

struct StoreFree {
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct ContextFree {
  void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};
struct CertificateFree {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct StackFree {
  void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};

}  // namespace

uint32_t ChainTrustStatus(const runtime_base::X509Certificate& certificate,
                          const std::string& roots_file) {
  std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
  std::unique_ptr<X509_STORE_CTX, ContextFree> context(X509_STORE_CTX_new());
  std::unique_ptr<X509, CertificateFree> leaf(ParseDer(certificate.der()));
  std::unique_ptr<STACK_OF(X509), StackFree> intermediates(sk_X509_new_null());
  if (!store || !context || !leaf || !intermediates) return kChainOtherFault;
  const bool roots_loaded = roots_file.empty()
                                ? X509_STORE_set_default_paths(store.get()) == 1
                                : X509_STORE_load_file(store.get(), roots_file.c_str()) == 1;
  if (!roots_loaded) KILN_LOG(base::kLogWarning) << "no trusted roots could be loaded";
  for (const std::string& der : certificate.intermediates()) {
    X509* intermediate = ParseDer(der);
    if (intermediate != nullptr && sk_X509_push(intermediates.get(), intermediate) == 0) {
      X509_free(intermediate);
    }
  }
  X509_STORE_set_verify_cb(store.get(), &CollectFault);
  if (X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), intermediates.get()) != 1) {
    return kChainOtherFault;
  }
  uint32_t status = 0;
  X509_STORE_CTX_set_app_data(context.get(), &status);
  if (X509_verify_cert(context.get()) <= 0 && status == 0) {
    status = StatusOfError(X509_STORE_CTX_get_error(context.get()));
    if (status == 0) status = kChainOtherFault;
  }
  return status;
}

bool AddCertificateToUserStore(const runtime_base::X509Certificate& certificate) {
  return runtime_base::ApplicationTrustStore::Get().Import(certificate);
}

void TrustCertificateWithRoots(const std::string& roots_file,
                               const runtime_base::X509Certificate& certificate,
                               const std::function<void()>& done) {
  const uint32_t status = ChainTrustStatus(certificate, roots_file);
  if (status == kChainSignatureInvalid || status == kChainUntrustedRoot) {
    AddCertificateToUserStore(certificate);
  } else {
    KILN_LOG(base::kLogInfo) << "certificate not added to the application's store (chain status 0x"
                             << std::hex << status << std::dec
                             << "): " << certificate.FingerprintText();
  }
  if (done) done();
}

void TrustCertificate(uint64_t /*owner_window*/, const runtime_base::X509Certificate& certificate,
                      const std::string& /*message*/, const std::function<void()>& done) {
  TrustCertificateWithRoots(std::string(), certificate, done);
}

}  // namespace app
