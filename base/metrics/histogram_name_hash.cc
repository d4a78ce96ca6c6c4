#include <openssl/evp.h>

#include "base/metrics/histogram.h"

namespace base {

// FIXME: compute the digest with the platform library's own MD5 once it is in the tree; the
// value is the same either way (the standard digest), so stored segments do not change.
uint64_t HistogramNameHash(std::string_view name) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(name.data(), name.size(), digest, &length, EVP_md5(), nullptr);
  uint64_t hash = 0;
  for (int i = 0; i < 8; ++i) hash = (hash << 8) | digest[i];
  return hash;
}

}  // namespace base
