// Building and judging a certificate's chain.
//
//   win::CertChainPara para;   // cbSize set, the rest zero
//   const win::CertChainContext* chain = nullptr;
//   if (win::CertGetCertificateChain(nullptr, context, nullptr, nullptr, &para, 0, nullptr,
//                                    &chain)) {
//     bool trusted = chain->TrustStatus.dwErrorStatus == 0;
//     win::CertFreeCertificateChain(chain);
//   }
//
// On Linux the chain is built and checked with OpenSSL. The default engine (a null engine)
// trusts the system's roots and the current user's "Root" store; an engine made with an
// exclusive root store trusts that store's certificates alone. Intermediates come from the
// context's own store and from the additional store. Every fault of the chain is collected into
// the error status, so a chain that is both expired and untrusted reports both bits. Any thread.

#ifndef WIN_CERTIFICATES_CERTIFICATE_CHAIN_H_
#define WIN_CERTIFICATES_CERTIFICATE_CHAIN_H_

#include <stdint.h>

#include "win/certificates/certificate_store.h"

namespace win {

// Error bits of a chain's trust status (CERT_TRUST_*).
inline constexpr DWORD kCertTrustIsNotTimeValid = 0x1;
inline constexpr DWORD kCertTrustIsRevoked = 0x4;
inline constexpr DWORD kCertTrustIsNotSignatureValid = 0x8;
inline constexpr DWORD kCertTrustIsNotValidForUsage = 0x10;
inline constexpr DWORD kCertTrustIsUntrustedRoot = 0x20;
inline constexpr DWORD kCertTrustIsPartialChain = 0x10000;

struct CertEnhkeyUsage {
  DWORD cUsageIdentifier = 0;
  char** rgpszUsageIdentifier = nullptr;
};

struct CertUsageMatch {
  DWORD dwType = 0;
  CertEnhkeyUsage Usage;
};

// What a chain is asked for. Usage, issuance policy and revocation fields are not read: every
// chain is judged for any usage, without revocation checks.
struct CertChainPara {
  DWORD cbSize = sizeof(CertChainPara);
  CertUsageMatch RequestedUsage;
  CertUsageMatch RequestedIssuancePolicy;
  DWORD dwUrlRetrievalTimeout = 0;
  BOOL fCheckRevocationFreshnessTime = 0;
  DWORD dwRevocationFreshnessTime = 0;
  void* pftCacheResync = nullptr;
  void* pStrongSignPara = nullptr;
  DWORD dwStrongSignFlags = 0;
};
static_assert(sizeof(CertChainPara) == 96, "the parameters' size callers pass");
// The smallest size accepted: through RequestedUsage.
inline constexpr DWORD kCertChainParaMinimumSize = 32;

struct CertTrustStatus {
  DWORD dwErrorStatus = 0;
  DWORD dwInfoStatus = 0;
};

struct CertChainContext {
  DWORD cbSize = sizeof(CertChainContext);
  CertTrustStatus TrustStatus;
  // The certificates of the chain found, the context's own first.
  DWORD cChain = 0;
};

struct CertChainEngine;
using HCERTCHAINENGINE = CertChainEngine*;

struct CertChainEngineConfig {
  DWORD cbSize = sizeof(CertChainEngineConfig);
  // The only roots the engine trusts (null: the default roots). The engine keeps its own count.
  HCERTSTORE hExclusiveRoot = nullptr;
};

BOOL CertCreateCertificateChainEngine(const CertChainEngineConfig* config,
                                      HCERTCHAINENGINE* engine);
void CertFreeCertificateChainEngine(HCERTCHAINENGINE engine);

// Builds the chain of `context` as of now (`time` must be null) and judges it. False (last error
// invalid parameter) for a missing context, parameters too small or an output missing; a chain
// that fails its checks is still built, its faults in TrustStatus.dwErrorStatus.
BOOL CertGetCertificateChain(HCERTCHAINENGINE engine, const CertContext* context, const void* time,
                             HCERTSTORE additional_store, const CertChainPara* para, DWORD flags,
                             void* reserved, const CertChainContext** chain);
// Frees a chain; null is accepted.
void CertFreeCertificateChain(const CertChainContext* chain);

}  // namespace win

#endif  // WIN_CERTIFICATES_CERTIFICATE_CHAIN_H_
