// The digests a fetched resource is checked against: SHA-256, SHA-384 and SHA-512 of its bytes,
// over the process's one cryptography library.
//
//   std::vector<uint8_t> digest;
//   if (runtime_base::ComputeResourceDigest(runtime_base::kResourceDigestSha256, data, size,
//                                           &digest)) ...   // 32 bytes
//
// Pure; any thread.

#ifndef RUNTIME_BASE_LOADER_RESOURCE_DIGEST_H_
#define RUNTIME_BASE_LOADER_RESOURCE_DIGEST_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace runtime_base {

// The digest algorithms, by the codes integrity metadata uses.
inline constexpr int32_t kResourceDigestSha256 = 1;
inline constexpr int32_t kResourceDigestSha384 = 2;
inline constexpr int32_t kResourceDigestSha512 = 3;

// Replaces `*out` with the digest of `size` bytes at `data` under `algorithm`; false, leaving
// `*out` empty, for an unknown algorithm or a failure of the library.
[[nodiscard]] bool ComputeResourceDigest(int32_t algorithm, const void* data, size_t size,
                                         std::vector<uint8_t>* out);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_RESOURCE_DIGEST_H_
