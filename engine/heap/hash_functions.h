// The integer hashes of the engine's hash tables and the secondary step of their double hashing.
//
//   uint32_t h = engine::HashInt64(reinterpret_cast<uint64_t>(pointer));
//   uint32_t step = engine::DoubleHashStep(h);   // odd: reaches every bucket of a 2^k table
//   uint32_t pair = engine::HashPointerPair(a, b);
//
// Pure functions; any thread.

#ifndef ENGINE_HEAP_HASH_FUNCTIONS_H_
#define ENGINE_HEAP_HASH_FUNCTIONS_H_

#include <stdint.h>

#include "runtime_base/heap/pointer_hashing.h"

namespace engine {

// The 64-bit mix, the double-hash step and the pair hash are the collector's own (the collector's
// sets use them too).
using runtime_base::CombinePairHashes;
using runtime_base::DoubleHashStep;
using runtime_base::HashInt64;
using runtime_base::HashPointerPair;

constexpr uint32_t HashInt32(uint32_t k) {
  k += ~(k << 15);
  k ^= k >> 10;
  k += k << 3;
  k ^= k >> 6;
  k += ~(k << 11);
  k ^= k >> 16;
  return k;
}

}  // namespace engine

#endif  // ENGINE_HEAP_HASH_FUNCTIONS_H_
