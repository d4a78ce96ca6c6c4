/*
 * Judges a certificate by running an OpenSSL verification that is made to carry on past faults,
 * and turns the faults into trust bits. CertGetCertificateChain loads the engine's roots, gathers
 * intermediates from two stores, verifies, and returns a heap object with the bits and the chain's
 * length. The verdict is in those bits, not in the BOOL, which tells only whether a result was
 * made. An engine carries nothing but an optional counted store handle; certificates are read out
 * of the stores anew for each chain.
 */
#include "win/certificates/certificate_chain.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <vector>

#include "win/certificates/internal/store_records.h"

namespace win {

struct CertChainEngine {
  // Counted reference, given back when the engine is freed; null makes the engine behave like the
  // default one.
  HCERTSTORE exclusive_root = nullptr;
};

namespace {

// The current user's store whose certificates the default engine trusts.
constexpr char16_t kUserRootStoreName[] = u"Root";

// Several OpenSSL codes share one bit, and codes not listed fall to kCertTrustIsPartialChain, so
// an unexpected fault never reads as 0.
DWORD StatusOfError(int error) {
  switch (error) {
    case X509_V_OK:
      return 0;
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
      return kCertTrustIsNotTimeValid;
    case X509_V_ERR_CERT_REVOKED:
      return kCertTrustIsRevoked;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
      return kCertTrustIsNotSignatureValid;
    case X509_V_ERR_INVALID_PURPOSE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_REJECTED:
      return kCertTrustIsNotValidForUsage;
    // A chain that ends at a certificate no trusted root vouches for.
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
      return kCertTrustIsUntrustedRoot;
    default:
      return kCertTrustIsPartialChain;
  }
}

// Keeps the check going past every fault, collecting its status bit.
int CollectFault(int ok, X509_STORE_CTX* context) {
  if (ok) return 1;
  auto* status = static_cast<DWORD*>(X509_STORE_CTX_get_app_data(context));
  // Bits are added, not assigned: an expired certificate (0x1) under an unknown root (0x20) ends
  // as 0x21.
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

X509* Parse(const std::vector<uint8_t>& der) {
  // d2i_X509 advances the pointer it is given, so it gets a local one. The result is null for
  // bytes that do not decode, and otherwise the caller's to free.
  const unsigned char* bytes = der.data();
  return d2i_X509(nullptr, &bytes, static_cast<long>(der.size()));
}

void AddCertificates(X509_STORE* store, HCERTSTORE from) {
  for (const std::vector<uint8_t>& der : internal::StoreCertificates(from)) {
    std::unique_ptr<X509, CertificateFree> certificate(Parse(der));
    // The OpenSSL store takes a reference of its own, so the local one can be dropped. Entries
    // that do not parse are passed over.
    if (certificate != nullptr) X509_STORE_add_cert(store, certificate.get());
  }
}

void PushCertificates(STACK_OF(X509) * stack, HCERTSTORE from) {
  for (const std::vector<uint8_t>& der : internal::StoreCertificates(from)) {
    X509* certificate = Parse(der);
    // A successful push hands the certificate to the stack, which StackFree frees with its
    // contents; after a failed push it still belongs to this function.
    if (certificate != nullptr && sk_X509_push(stack, certificate) == 0) X509_free(certificate);
  }
}

// The roots the engine trusts, in an OpenSSL store.
X509_STORE* RootsOf(HCERTCHAINENGINE engine) {
  X509_STORE* roots = X509_STORE_new();
  if (roots == nullptr) return nullptr;
  // Returning early keeps the system's and the user's roots out of an exclusive engine.
  if (engine != nullptr && engine->exclusive_root != nullptr) {
    AddCertificates(roots, engine->exclusive_root);
    return roots;
  }
  X509_STORE_set_default_paths(roots);
  HCERTSTORE user_roots =
      CertOpenStore(kCertStoreProvSystemW, 0, 0, kCertSystemStoreCurrentUser, kUserRootStoreName);
  AddCertificates(roots, user_roots);
  CertCloseStore(user_roots, 0);
  return roots;
}

}  // namespace

BOOL CertCreateCertificateChainEngine(const CertChainEngineConfig* config,
                                      HCERTCHAINENGINE* engine) {
  if (config == nullptr || engine == nullptr || config->cbSize < sizeof(CertChainEngineConfig)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  auto* made = new CertChainEngine;
  if (config->hExclusiveRoot != nullptr) {
    // The engine shares the store rather than copying it: the caller may close its handle, and
    // certificates added to the store later are trusted as well.
    config->hExclusiveRoot->count.fetch_add(1, std::memory_order_relaxed);
    made->exclusive_root = config->hExclusiveRoot;
  }
  *engine = made;
  return 1;
}

void CertFreeCertificateChainEngine(HCERTCHAINENGINE engine) {
  if (engine == nullptr) return;
  if (engine->exclusive_root != nullptr) CertCloseStore(engine->exclusive_root, 0);
  delete engine;
}

BOOL CertGetCertificateChain(HCERTCHAINENGINE engine, const CertContext* context, const void* time,
                             HCERTSTORE additional_store, const CertChainPara* para, DWORD flags,
                             void* reserved, const CertChainContext** chain) {
  (void)flags;
  (void)reserved;
  // Cleared before the checks, so a failing call leaves null in the caller's pointer.
  if (chain != nullptr) *chain = nullptr;
  if (context == nullptr || para == nullptr || chain == nullptr || time != nullptr ||
      para->cbSize < kCertChainParaMinimumSize) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::unique_ptr<X509_STORE, StoreFree> roots(RootsOf(engine));
  std::unique_ptr<X509_STORE_CTX, ContextFree> check(X509_STORE_CTX_new());
  std::unique_ptr<X509, CertificateFree> leaf(Parse(std::vector<uint8_t>(
      context->pbCertEncoded, context->pbCertEncoded + context->cbCertEncoded)));
  std::unique_ptr<STACK_OF(X509), StackFree> intermediates(sk_X509_new_null());
  if (!roots || !check || !leaf || !intermediates) {
    SetLastError(kErrorNotEnoughMemory);
    return 0;
  }
  PushCertificates(intermediates.get(), context->hCertStore);
  PushCertificates(intermediates.get(), additional_store);
  // Must precede X509_STORE_CTX_init, which copies the callback from the store into the context.
  X509_STORE_set_verify_cb(roots.get(), &CollectFault);
  if (X509_STORE_CTX_init(check.get(), roots.get(), leaf.get(), intermediates.get()) != 1) {
    SetLastError(kErrorNotEnoughMemory);
    return 0;
  }
  DWORD status = 0;
  X509_STORE_CTX_set_app_data(check.get(), &status);
  // As CollectFault accepts every fault, verification can succeed with bits set. This branch is
  // for a failure that never reached the callback; its last line keeps such a failure from passing
  // as status 0.
  if (X509_verify_cert(check.get()) <= 0 && status == 0) {
    status = StatusOfError(X509_STORE_CTX_get_error(check.get()));
    if (status == 0) status = kCertTrustIsPartialChain;
  }
  auto* built = new CertChainContext;
  built->TrustStatus.dwErrorStatus = status;
  // Borrowed from `check`, so it is counted here and not freed.
  STACK_OF(X509)* found = X509_STORE_CTX_get0_chain(check.get());
  built->cChain = found != nullptr ? static_cast<DWORD>(sk_X509_num(found)) : 1;
  *chain = built;
  return 1;
}

void CertFreeCertificateChain(const CertChainContext* chain) { delete chain; }

}  // namespace win
