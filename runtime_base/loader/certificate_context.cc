/*
 * Turns a certificate and its intermediates into an operating system context backed by a temporary
 * in-memory store. The leaf goes in first and the context returned is the store's own entry for
 * it, which ties the intermediates to that context.
 */
#include "runtime_base/loader/certificate_context.h"

#include <stdint.h>

#include <string>

namespace runtime_base {

namespace {

const uint8_t* BytesOf(const std::string& der) {
  return reinterpret_cast<const uint8_t*>(der.data());
}

}  // namespace

const win::CertContext* CreateCertContextFromCertificate(const X509Certificate& certificate) {
  win::HCERTSTORE store = win::CertOpenStore(win::kCertStoreProvMemory, 0, 0, 0, nullptr);
  if (store == nullptr) return nullptr;
  const win::CertContext* leaf =
      win::CertCreateCertificateContext(win::kX509AsnEncoding, BytesOf(certificate.der()),
                                        static_cast<win::DWORD>(certificate.der().size()));
  const win::CertContext* stored = nullptr;
  if (leaf != nullptr) {
    win::CertAddCertificateContextToStore(store, leaf, win::kCertStoreAddReplaceExisting, &stored);
  }
  // Only the temporary context is released here, and a null one is accepted; the stored entry is a
  // separate reference that passes to the caller.
  win::CertFreeCertificateContext(leaf);
  for (const std::string& der : certificate.intermediates()) {
    const win::CertContext* intermediate = win::CertCreateCertificateContext(
        win::kX509AsnEncoding, BytesOf(der), static_cast<win::DWORD>(der.size()));
    // An intermediate that can't be parsed is left out, and the leaf is still returned.
    if (intermediate == nullptr) continue;
    win::CertAddCertificateContextToStore(store, intermediate, win::kCertStoreAddUseExisting,
                                          nullptr);
    win::CertFreeCertificateContext(intermediate);
  }
  // The context keeps the store as long as it lives.
  win::CertCloseStore(store, 0);
  return stored;
}

}  // namespace runtime_base
