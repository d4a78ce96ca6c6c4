// The integer hashes of the engine's hash tables and the secondary step of their double hashing.
//
//   uint32_t h = engine::HashInt64(reinterpret_cast<uint64_t>(pointer));
//   uint32_t step = engine::DoubleHashStep(h);   // odd: reaches every bucket of a 2^k table
//
// Pure functions; any thread.

#ifndef ENGINE_HEAP_HASH_FUNCTIONS_H_
#define ENGINE_HEAP_HASH_FUNCTIONS_H_

#include <stdint.h>

namespace engine {

// The 64-to-32-bit integer mix.
constexpr uint32_t HashInt64(uint64_t k) {
  k += ~(k << 32);
  k ^= k >> 22;
  k += ~(k << 13);
  k ^= k >> 8;
  k += k << 3;
  k ^= k >> 15;
  k += ~(k << 27);
  k ^= k >> 31;
  return static_cast<uint32_t>(k);
}

constexpr uint32_t HashInt32(uint32_t k) {
  k += ~(k << 15);
  k ^= k >> 10;
  k += k << 3;
  k ^= k >> 6;
  k += ~(k << 11);
  k ^= k >> 16;
  return k;
}

constexpr uint32_t DoubleHashStep(uint32_t h) {
  uint32_t d = ~h + (h >> 23);
  d ^= d << 12;
  d ^= d >> 7;
  d ^= d << 2;
  d ^= d >> 20;
  return d | 1;
}

}  // namespace engine

#endif  // ENGINE_HEAP_HASH_FUNCTIONS_H_
