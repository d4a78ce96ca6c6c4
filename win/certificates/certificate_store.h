// Certificate contexts and certificate stores.
//
//   const win::CertContext* context = win::CertCreateCertificateContext(
//       win::kX509AsnEncoding, der.data(), der.size());
//   win::HCERTSTORE store = win::CertOpenStore(win::kCertStoreProvSystemW, 0, 0,
//                                              win::kCertSystemStoreCurrentUser, u"Root");
//   win::CertAddCertificateContextToStore(store, context, win::kCertStoreAddReplaceExisting,
//                                         nullptr);
//   win::CertCloseStore(store, win::kCertCloseStoreForceFlag);
//   win::CertFreeCertificateContext(context);
//
// A context holds one DER-encoded certificate and is counted: every context given out (created,
// duplicated, enumerated, added) is freed once with CertFreeCertificateContext. A store is a list
// of certificates, one per distinct encoding. Memory stores live until closed; the current user's
// system stores are kept by this process, one per name (compared without case), from the first
// open until the process ends: every open of a name shares the same list, and nothing is written
// to disk (a store the application must keep across runs is kept by the application). The
// machine-wide system stores are not available. Any thread; one lock guards the stores.

#ifndef WIN_CERTIFICATES_CERTIFICATE_STORE_H_
#define WIN_CERTIFICATES_CERTIFICATE_STORE_H_

#include <stddef.h>
#include <stdint.h>

#include "win/last_error.h"

namespace win {

struct CertStore;
using HCERTSTORE = CertStore*;

inline constexpr DWORD kX509AsnEncoding = 0x1;  // X509_ASN_ENCODING

inline constexpr uintptr_t kCertStoreProvMemory = 2;            // CERT_STORE_PROV_MEMORY
inline constexpr uintptr_t kCertStoreProvSystemW = 10;          // CERT_STORE_PROV_SYSTEM_W
inline constexpr DWORD kCertSystemStoreCurrentUser = 0x10000;   // CERT_SYSTEM_STORE_CURRENT_USER
inline constexpr DWORD kCertSystemStoreLocalMachine = 0x20000;  // CERT_SYSTEM_STORE_LOCAL_MACHINE

inline constexpr DWORD kCertStoreAddNew = 1;              // CERT_STORE_ADD_NEW
inline constexpr DWORD kCertStoreAddUseExisting = 2;      // CERT_STORE_ADD_USE_EXISTING
inline constexpr DWORD kCertStoreAddReplaceExisting = 3;  // CERT_STORE_ADD_REPLACE_EXISTING

inline constexpr DWORD kCertCloseStoreForceFlag = 0x1;  // CERT_CLOSE_STORE_FORCE_FLAG

inline constexpr DWORD kCryptErrorExists = 0x80092005;    // CRYPT_E_EXISTS
inline constexpr DWORD kCryptErrorNotFound = 0x80092004;  // CRYPT_E_NOT_FOUND
inline constexpr DWORD kCryptErrorAsn1Bad = 0x80093102;   // CRYPT_E_ASN1_BADTAG

struct CertContext {
  DWORD dwCertEncodingType = 0;
  const uint8_t* pbCertEncoded = nullptr;
  DWORD cbCertEncoded = 0;
  // The store the context was found in or added to (null for a context made on its own).
  HCERTSTORE hCertStore = nullptr;
};

// A context for one DER certificate; null (last error kCryptErrorAsn1Bad, or invalid parameter
// for another encoding) when the bytes are not one whole certificate.
const CertContext* CertCreateCertificateContext(DWORD encoding, const uint8_t* encoded, DWORD size);
// Another count on the same context.
const CertContext* CertDuplicateCertificateContext(const CertContext* context);
// Drops one count; the context goes with its last. Null is accepted.
BOOL CertFreeCertificateContext(const CertContext* context);

// Opens a store: kCertStoreProvMemory (an empty store of its own) or kCertStoreProvSystemW with
// kCertSystemStoreCurrentUser and the store's name as `parameter` (a const char16_t*). Null with
// the last error set for another provider (invalid parameter), a machine-wide location (access
// denied) or an empty name.
HCERTSTORE CertOpenStore(uintptr_t provider, DWORD encoding, uintptr_t crypt_provider, DWORD flags,
                         const void* parameter);
// Closes a store handle; a memory store goes with its handle. Null is refused.
BOOL CertCloseStore(HCERTSTORE store, DWORD flags);

// Adds the context's certificate. kCertStoreAddNew fails (kCryptErrorExists) when the store
// holds it already; kCertStoreAddUseExisting keeps the one held; kCertStoreAddReplaceExisting
// puts this one in its place. `added` (may be null) receives a context of the stored certificate.
BOOL CertAddCertificateContextToStore(HCERTSTORE store, const CertContext* context,
                                      DWORD disposition, const CertContext** added);
// The store's certificate after `previous` (null: the first), in the order they were added;
// frees `previous`. Null (last error kCryptErrorNotFound) after the last.
const CertContext* CertEnumCertificatesInStore(HCERTSTORE store, const CertContext* previous);

}  // namespace win

#endif  // WIN_CERTIFICATES_CERTIFICATE_STORE_H_
