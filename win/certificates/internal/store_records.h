// What certificate contexts and store handles are inside, shared by the store and chain calls.

#ifndef WIN_CERTIFICATES_INTERNAL_STORE_RECORDS_H_
#define WIN_CERTIFICATES_INTERNAL_STORE_RECORDS_H_

#include <stdint.h>

#include <atomic>
#include <memory>
#include <vector>

#include "win/certificates/certificate_store.h"

namespace win {

namespace internal {

// The certificates of one store, in the order they were added (guarded by the stores' lock).
struct StoreList {
  std::vector<std::vector<uint8_t>> certificates;
};

// A context owns its bytes and holds a count on its store.
struct CountedContext : CertContext {
  mutable std::atomic<int> count{1};
  std::vector<uint8_t> bytes;
};

// A copy of the store's certificates; none for null.
std::vector<std::vector<uint8_t>> StoreCertificates(HCERTSTORE store);

}  // namespace internal

// A handle: counted by its opener and by every context that came from it.
struct CertStore {
  std::atomic<int> count{1};
  std::shared_ptr<internal::StoreList> list;
};

}  // namespace win

#endif  // WIN_CERTIFICATES_INTERNAL_STORE_RECORDS_H_
