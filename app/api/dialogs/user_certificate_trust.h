// Trusting a server certificate that failed validation: the certificate's chain is checked with
// OpenSSL against the system roots, and a certificate whose chain fails only because its root is
// not trusted (or its signature does not verify) goes into the application's own store, which
// the network stack's checks read too. Any other outcome (trusted already, expired, a mix of
// faults) adds nothing. The done callback runs once, afterwards, in every case.
//
//   app::TrustCertificate(owner, certificate, message, [] { ... });
//
// No system store is touched. Runs on the calling thread and returns after the callback ran.

#ifndef APP_API_DIALOGS_USER_CERTIFICATE_TRUST_H_
#define APP_API_DIALOGS_USER_CERTIFICATE_TRUST_H_

#include <stdint.h>

#include <functional>
#include <string>

#include "runtime_base/loader/x509_certificate.h"

namespace app {

// Chain status bits, as the trust question reports them.
inline constexpr uint32_t kChainNotTimeValid = 0x1;
inline constexpr uint32_t kChainRevoked = 0x4;
inline constexpr uint32_t kChainSignatureInvalid = 0x8;
inline constexpr uint32_t kChainNotValidForUsage = 0x10;
inline constexpr uint32_t kChainUntrustedRoot = 0x20;
inline constexpr uint32_t kChainOtherFault = 0x10000;

// The faults of the certificate's chain (with the intermediates it carries), built against the
// roots of `roots_file` (PEM), or the system's roots when it is empty; 0 for a trusted chain. A
// missing issuer counts as an untrusted root: the chain ends at a certificate no root vouches
// for.
uint32_t ChainTrustStatus(const runtime_base::X509Certificate& certificate,
                          const std::string& roots_file);

// Adds the certificate to the application's store; false when it could not be kept.
bool AddCertificateToUserStore(const runtime_base::X509Certificate& certificate);

void TrustCertificate(uint64_t owner_window, const runtime_base::X509Certificate& certificate,
                      const std::string& message, const std::function<void()>& done);
// TrustCertificate against the roots of a PEM file in place of the system's.
void TrustCertificateWithRoots(const std::string& roots_file,
                               const runtime_base::X509Certificate& certificate,
                               const std::function<void()>& done);

}  // namespace app

#endif  // APP_API_DIALOGS_USER_CERTIFICATE_TRUST_H_
