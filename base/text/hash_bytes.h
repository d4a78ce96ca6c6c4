// Fast 32-bit hashes of byte ranges for hash tables (not for security: they are predictable).
//
//   uint32_t bucket = HashBytes(key.data(), key.size()) % bucket_count;
//
// The value depends only on the bytes, never on their address or the process. Any thread may
// call.

#ifndef BASE_TEXT_HASH_BYTES_H_
#define BASE_TEXT_HASH_BYTES_H_

#include <stdint.h>

namespace base {

// The published SuperFastHash of the bytes; 0 for a null pointer or a length of 0 or less.
uint32_t SuperFastHash(const char* data, int32_t length);

// SuperFastHash of the range; 0 when the size exceeds 2^31 - 1.
uint32_t HashBytes(const void* data, uint64_t size);

}  // namespace base

#endif  // BASE_TEXT_HASH_BYTES_H_
