/*
 * Keeps certificates as encoded bytes in in-memory lists and hands them out as reference-counted
 * contexts. A store handle is a counted object pointing to a shared list; system store handles
 * opened under one name point to the same list, while each memory store has its own. A context
 * owns a copy of its bytes and holds a count on its store, if it has one, so either may be
 * released first. One process-wide lock guards the name map and the lists' contents; the counts
 * are atomic and need no lock.
 */
#include "win/certificates/certificate_store.h"

#include <openssl/x509.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/certificates/internal/store_records.h"

namespace win {

namespace {

using internal::CountedContext;
using internal::StoreList;

std::mutex& StoresLock() {
  // Never destroyed, so code running during static destruction can still lock it.
  static std::mutex* lock = new std::mutex;
  return *lock;
}

// The current user's system stores by lower-cased name, kept for the process's life.
std::map<std::u16string, std::shared_ptr<StoreList>>& SystemStores() {
  // The map holds a reference to each list, so closing the last handle does not empty a system
  // store.
  static auto* stores = new std::map<std::u16string, std::shared_ptr<StoreList>>;
  return *stores;
}

std::u16string LowerAscii(const char16_t* text) {
  std::u16string lower;
  for (; *text != u'\0'; ++text) {
    // Only A-Z are folded: "Root" and "ROOT" both become "root", while other letters keep their
    // case.
    lower += (*text >= u'A' && *text <= u'Z') ? static_cast<char16_t>(*text + 32) : *text;
  }
  return lower;
}

bool IsWholeCertificate(const uint8_t* encoded, DWORD size) {
  const unsigned char* cursor = encoded;
  X509* parsed = d2i_X509(nullptr, &cursor, static_cast<long>(size));
  if (parsed == nullptr) return false;
  X509_free(parsed);
  // d2i_X509 leaves the cursor after the certificate it read; with trailing bytes the two differ
  // and the input is refused.
  return cursor == encoded + size;
}

void RetainStore(CertStore* store) {
  if (store != nullptr) store->count.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseStore(CertStore* store) {
  // fetch_sub returns the count before the subtraction, so 1 means this was the last holder. The
  // acquire-release order makes other holders' earlier writes visible before the delete.
  if (store != nullptr && store->count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete store;
}

const CertContext* MakeContext(std::vector<uint8_t> bytes, CertStore* store) {
  auto* context = new CountedContext;
  context->bytes = std::move(bytes);
  context->dwCertEncodingType = kX509AsnEncoding;
  // Points into the context's own vector, so it is set after the move, and `bytes` must not change
  // afterwards.
  context->pbCertEncoded = context->bytes.data();
  context->cbCertEncoded = static_cast<DWORD>(context->bytes.size());
  context->hCertStore = store;
  RetainStore(store);
  return context;
}

// The position of `bytes` in the list, or the list's size.
size_t Find(const StoreList& list, const uint8_t* bytes, DWORD size) {
  // Call with StoresLock held. Only identical encodings match; the size is compared first so
  // std::equal never reads beyond `bytes`.
  for (size_t i = 0; i < list.certificates.size(); ++i) {
    const std::vector<uint8_t>& held = list.certificates[i];
    if (held.size() == size && std::equal(held.begin(), held.end(), bytes)) return i;
  }
  return list.certificates.size();
}

}  // namespace

namespace internal {

std::vector<std::vector<uint8_t>> StoreCertificates(HCERTSTORE store) {
  if (store == nullptr) return {};
  std::lock_guard<std::mutex> hold(StoresLock());
  // The copy is made before the lock is let go, so callers can parse it without holding the lock.
  return store->list->certificates;
}

}  // namespace internal

const CertContext* CertCreateCertificateContext(DWORD encoding, const uint8_t* encoded,
                                                DWORD size) {
  if (encoding != kX509AsnEncoding || encoded == nullptr || size == 0) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  if (!IsWholeCertificate(encoded, size)) {
    SetLastError(kCryptErrorAsn1Bad);
    return nullptr;
  }
  return MakeContext(std::vector<uint8_t>(encoded, encoded + size), nullptr);
}

const CertContext* CertDuplicateCertificateContext(const CertContext* context) {
  if (context == nullptr) return nullptr;
  static_cast<const CountedContext*>(context)->count.fetch_add(1, std::memory_order_relaxed);
  return context;
}

BOOL CertFreeCertificateContext(const CertContext* context) {
  if (context == nullptr) return 1;
  const auto* counted = static_cast<const CountedContext*>(context);
  if (counted->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    // May delete the store, if its handle was closed while this context lived.
    ReleaseStore(counted->hCertStore);
    delete counted;
  }
  return 1;
}

HCERTSTORE CertOpenStore(uintptr_t provider, DWORD encoding, uintptr_t crypt_provider, DWORD flags,
                         const void* parameter) {
  (void)encoding;
  (void)crypt_provider;
  if (provider == kCertStoreProvMemory) {
    auto* store = new CertStore;
    store->list = std::make_shared<StoreList>();
    return store;
  }
  if (provider != kCertStoreProvSystemW) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  if ((flags & kCertSystemStoreLocalMachine) != 0) {
    SetLastError(kErrorAccessDenied);
    return nullptr;
  }
  const auto* name = static_cast<const char16_t*>(parameter);
  if ((flags & kCertSystemStoreCurrentUser) == 0 || name == nullptr || name[0] == u'\0') {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  std::lock_guard<std::mutex> hold(StoresLock());
  // operator[] inserts a null entry for a new name, filled on the next line; the lock must cover
  // both.
  std::shared_ptr<StoreList>& list = SystemStores()[LowerAscii(name)];
  if (list == nullptr) list = std::make_shared<StoreList>();
  auto* store = new CertStore;
  store->list = list;
  return store;
}

BOOL CertCloseStore(HCERTSTORE store, DWORD flags) {
  (void)flags;  // contexts from the store keep it usable until they are freed, forced or not
  if (store == nullptr) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  ReleaseStore(store);
  return 1;
}

BOOL CertAddCertificateContextToStore(HCERTSTORE store, const CertContext* context,
                                      DWORD disposition, const CertContext** added) {
  if (added != nullptr) *added = nullptr;
  if (store == nullptr || context == nullptr || context->pbCertEncoded == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  if (disposition != kCertStoreAddNew && disposition != kCertStoreAddUseExisting &&
      disposition != kCertStoreAddReplaceExisting) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::vector<uint8_t> bytes(context->pbCertEncoded,
                             context->pbCertEncoded + context->cbCertEncoded);
  {
    std::lock_guard<std::mutex> hold(StoresLock());
    std::vector<std::vector<uint8_t>>& held = store->list->certificates;
    const size_t at = Find(*store->list, bytes.data(), static_cast<DWORD>(bytes.size()));
    if (at == held.size()) {
      held.push_back(bytes);
    } else if (disposition == kCertStoreAddNew) {
      SetLastError(kCryptErrorExists);
      return 0;
    }
    // Kept or replaced, the stored bytes are these: one entry per distinct encoding.
  }
  // A new context tied to `store`, not the one passed in; the caller has to free it.
  if (added != nullptr) *added = MakeContext(std::move(bytes), store);
  return 1;
}

const CertContext* CertEnumCertificatesInStore(HCERTSTORE store, const CertContext* previous) {
  if (store == nullptr) {
    CertFreeCertificateContext(previous);
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  std::vector<uint8_t> next;
  {
    std::lock_guard<std::mutex> hold(StoresLock());
    const std::vector<std::vector<uint8_t>>& held = store->list->certificates;
    size_t at = 0;
    if (previous != nullptr) {
      // The place is found again by content, which works because the list holds no duplicates.
      // After the second of three certificates, Find gives 1 and the walk goes on at 2; a
      // `previous` not in the list ends it.
      at = Find(*store->list, previous->pbCertEncoded, previous->cbCertEncoded);
      at = at < held.size() ? at + 1 : held.size();
    }
    if (at < held.size()) next = held[at];
  }
  // `previous` is given up on every path, so a caller's loop frees a context itself only when it
  // stops early. The release waits until Find has read the bytes.
  CertFreeCertificateContext(previous);
  if (next.empty()) {
    SetLastError(kCryptErrorNotFound);
    return nullptr;
  }
  return MakeContext(std::move(next), store);
}

}  // namespace win
