// HashUtf16Text: the engine's 24-bit hash of UTF-16 text, and the same hash over raw memory read
// as 16-bit units (used to hash small records, such as the three string pointers of a qualified
// name or an attribute list's (name, value) pointers, by their bytes).
//
//   uint32_t h = engine::HashUtf16Text(u"abc", 3);                 // 0x946882
//   uint32_t k = engine::HashMemoryAsUtf16(&record, sizeof record);   // sizeof a multiple of 2
//
// The result is never 0 (0 marks a hash not yet computed), and a text hashes the same here as in
// the string records' cached hash. Pure functions; any thread.

#ifndef ENGINE_HEAP_TEXT_HASH_H_
#define ENGINE_HEAP_TEXT_HASH_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "base/check/check.h"
#include "runtime_base/strings/string_hasher.h"

namespace engine {

inline uint32_t HashUtf16Text(const char16_t* units, uint32_t count) {
  return runtime_base::ComputePlainStringHash16(units, count);
}

// The hash of `byte_count` bytes (even) read as 16-bit units in memory order.
inline uint32_t HashMemoryAsUtf16(const void* data, size_t byte_count) {
  KILN_DCHECK(byte_count % 2 == 0, "memory is hashed in whole 16-bit units");
  runtime_base::StringHasher hasher;
  const char* bytes = static_cast<const char*>(data);
  // Copied out in chunks of an even number of units, so that the pairing is the one-call one.
  char16_t chunk[64];
  while (byte_count > 0) {
    size_t take = byte_count < sizeof chunk ? byte_count : sizeof chunk;
    memcpy(chunk, bytes, take);
    hasher.AddCharacters16(chunk, static_cast<uint32_t>(take / 2));
    bytes += take;
    byte_count -= take;
  }
  return hasher.Finish24();
}

}  // namespace engine

#endif  // ENGINE_HEAP_TEXT_HASH_H_
