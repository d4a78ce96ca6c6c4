#include "base/metrics/sha1.h"

// The low-level digest calls are deprecated in favour of the provider interface, but they hash
// directly without a provider fetch per call, which dominates for the short texts hashed here.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <cstring>

namespace base {

void Sha1Digest(const void* data, size_t size, uint8_t out[kSha1Length]) {
  SHA_CTX context;
  SHA1_Init(&context);
  if (size != 0) SHA1_Update(&context, data, size);
  SHA1_Final(out, &context);
}

std::string Sha1DigestOfString(std::string_view text) {
  uint8_t digest[kSha1Length];
  Sha1Digest(text.data(), text.size(), digest);
  return std::string(reinterpret_cast<const char*>(digest), kSha1Length);
}

uint64_t Sha1Id64(std::string_view text) {
  uint8_t digest[kSha1Length];
  Sha1Digest(text.data(), text.size(), digest);
  uint64_t id = 0;
  for (int i = 7; i >= 0; --i) id = (id << 8) | digest[i];
  return id;
}

}  // namespace base
