// SHA-1 digests (FIPS 180-1) of byte ranges.
//
//   uint8_t digest[kSha1Length];
//   base::Sha1Digest(data, size, digest);
//   uint64_t id = base::Sha1Id64("malloc/partitions");
//
// The digest is used for identifiers derived from text (memory-dump entries, graphics resources),
// never for security. The block work is done by the process's cryptographic library, which uses
// the processor's hashing instructions where it has them. Pure functions: any thread may call
// them.

#ifndef BASE_METRICS_SHA1_H_
#define BASE_METRICS_SHA1_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

inline constexpr size_t kSha1Length = 20;

// Writes the 20-byte digest of `size` bytes at `data` into `out`. `data` may be null when `size`
// is 0.
void Sha1Digest(const void* data, size_t size, uint8_t out[kSha1Length]);

// The 20 digest bytes of `text` as a string of exactly 20 bytes.
std::string Sha1DigestOfString(std::string_view text);

// The first 8 digest bytes of `text` read as a little-endian integer.
uint64_t Sha1Id64(std::string_view text);

}  // namespace base

#endif  // BASE_METRICS_SHA1_H_
