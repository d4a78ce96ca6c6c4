#include "runtime_base/loader/resource_digest.h"

#include <openssl/evp.h>

namespace runtime_base {

bool ComputeResourceDigest(int32_t algorithm, const void* data, size_t size,
                           std::vector<uint8_t>* out) {
  out->clear();
  const EVP_MD* md = nullptr;
  switch (algorithm) {
    case kResourceDigestSha256:
      md = EVP_sha256();
      break;
    case kResourceDigestSha384:
      md = EVP_sha384();
      break;
    case kResourceDigestSha512:
      md = EVP_sha512();
      break;
  }
  if (md == nullptr) return false;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data, size, digest, &length, md, nullptr) != 1) return false;
  out->assign(digest, digest + length);
  return true;
}

}  // namespace runtime_base
