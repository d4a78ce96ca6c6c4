/*
 * Hashes a byte range by starting from its length, folding in four bytes a round and then the one
 * to three left over, and ending with shifts that spread the last bytes' bits.
 */
#include "base/text/hash_bytes.h"

#include <string.h>

namespace base {

namespace {

// Built from single bytes, low one first, so neither alignment nor the processor's byte order
// matters: 0x34, 0x12 gives 0x1234.
inline uint32_t Load16(const char* at) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(at);
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8);
}

}  // namespace

uint32_t SuperFastHash(const char* data, int32_t length) {
  if (data == nullptr || length <= 0) return 0;
  uint32_t hash = static_cast<uint32_t>(length);
  const int32_t remainder = length & 3;
  for (int32_t blocks = length >> 2; blocks > 0; --blocks) {
    hash += Load16(data);
    const uint32_t mixed = (Load16(data + 2) << 11) ^ hash;
    hash = (hash << 16) ^ mixed;
    data += 4;
    hash += hash >> 11;
  }
  // The tail bytes are taken as signed characters, as the published algorithm does.
  switch (remainder) {
    case 3:
      hash += Load16(data);
      hash ^= hash << 16;
      // The sign extension changes the hash for bytes from 0x80: 0x80 contributes 0xFE000000 here,
      // where an unsigned byte would give 0x02000000.
      hash ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(data[2]))) << 18;
      hash += hash >> 11;
      break;
    case 2:
      hash += Load16(data);
      hash ^= hash << 11;
      hash += hash >> 17;
      break;
    case 1:
      hash += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(data[0])));
      hash ^= hash << 10;
      hash += hash >> 1;
      break;
  }
  hash ^= hash << 3;
  hash += hash >> 5;
  hash ^= hash << 4;
  hash += hash >> 17;
  hash ^= hash << 25;
  hash += hash >> 6;
  return hash;
}

uint32_t HashBytes(const void* data, uint64_t size) {
  // Checked before the cast, which would otherwise turn 0x80000000 negative and cut larger sizes
  // to their low 32 bits.
  if (size > 0x7FFFFFFFu) return 0;
  return SuperFastHash(static_cast<const char*>(data), static_cast<int32_t>(size));
}

}  // namespace base
