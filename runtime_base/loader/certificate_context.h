// Certificates as the operating system's certificate calls take them.
//
//   const win::CertContext* context = runtime_base::CreateCertContextFromCertificate(certificate);
//   ...   // win::CertGetCertificateChain(nullptr, context, ...)
//   win::CertFreeCertificateContext(context);
//
// Any thread. The caller owns the context it is given.

#ifndef RUNTIME_BASE_LOADER_CERTIFICATE_CONTEXT_H_
#define RUNTIME_BASE_LOADER_CERTIFICATE_CONTEXT_H_

#include "runtime_base/loader/x509_certificate.h"
#include "win/certificates/certificate_store.h"

namespace runtime_base {

// The current user's store of certificates trusted as roots: the default chain engine trusts
// it, and ApplicationTrustStore::ImportUserRootStore keeps what is added to it.
inline constexpr char16_t kUserRootStoreName[] = u"Root";

// A context for the certificate whose store also holds its intermediates, so that a chain built
// from it finds them; null when the certificate's bytes are refused.
const win::CertContext* CreateCertContextFromCertificate(const X509Certificate& certificate);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_CERTIFICATE_CONTEXT_H_
