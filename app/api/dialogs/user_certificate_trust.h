// Trusting a server certificate that failed validation: the certificate's chain is built with the
// operating system's chain engine (win/certificates), and a certificate whose chain fails only
// because its root is not trusted (or its signature does not verify) goes into the current user's
// root store; the application's own store then takes it in, so the network stack's checks trust
// it and later runs keep it. Any other outcome (trusted already, expired, a mix of faults) adds
// nothing. The done callback runs once, after the context and chain are freed, in every case.
//
//   app::TrustCertificate(owner, certificate, message, [] { ... });
//
// Runs on the calling thread and returns after the callback ran.

#ifndef APP_API_DIALOGS_USER_CERTIFICATE_TRUST_H_
#define APP_API_DIALOGS_USER_CERTIFICATE_TRUST_H_

#include <stdint.h>

#include <functional>
#include <string>

#include "runtime_base/loader/x509_certificate.h"
#include "win/certificates/certificate_chain.h"
#include "win/certificates/certificate_store.h"

namespace app {

// Chain status bits, as the chain engine reports them.
inline constexpr uint32_t kChainNotTimeValid = win::kCertTrustIsNotTimeValid;
inline constexpr uint32_t kChainRevoked = win::kCertTrustIsRevoked;
inline constexpr uint32_t kChainSignatureInvalid = win::kCertTrustIsNotSignatureValid;
inline constexpr uint32_t kChainNotValidForUsage = win::kCertTrustIsNotValidForUsage;
inline constexpr uint32_t kChainUntrustedRoot = win::kCertTrustIsUntrustedRoot;
inline constexpr uint32_t kChainOtherFault = win::kCertTrustIsPartialChain;

// The faults of the certificate's chain (with the intermediates it carries), built against the
// roots of `roots_file` (PEM) alone, or by the default engine (the system's roots and the user's
// root store) when it is empty; 0 for a trusted chain. A missing issuer counts as an untrusted
// root: the chain ends at a certificate no root vouches for.
uint32_t ChainTrustStatus(const runtime_base::X509Certificate& certificate,
                          const std::string& roots_file);

// Adds the certificate to the current user's root store, replacing an equal one, and has the
// application's store take it in; false when the store cannot be opened or refuses it.
bool AddCertificateToUserStore(const win::CertContext* context);

void TrustCertificate(uint64_t owner_window, const runtime_base::X509Certificate& certificate,
                      const std::string& message, const std::function<void()>& done);
// TrustCertificate against the roots of a PEM file in place of the system's.
void TrustCertificateWithRoots(const std::string& roots_file,
                               const runtime_base::X509Certificate& certificate,
                               const std::function<void()>& done);

}  // namespace app

#endif  // APP_API_DIALOGS_USER_CERTIFICATE_TRUST_H_
