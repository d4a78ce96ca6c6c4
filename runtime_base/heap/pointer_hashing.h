// The integer mixes that pointer-keyed hash tables share, from the collector's own sets up to the
// engine's tables: the 64-bit mix, the secondary step of double hashing, and the hash of a pair.
//
//   uint32_t h = runtime_base::HashInt64(reinterpret_cast<uint64_t>(pointer));
//   uint32_t step = runtime_base::DoubleHashStep(h);   // odd: reaches every bucket of a 2^k table
//   uint32_t p = runtime_base::HashPointerPair(object, callback);
//
// Pure functions; any thread.

#ifndef RUNTIME_BASE_HEAP_POINTER_HASHING_H_
#define RUNTIME_BASE_HEAP_POINTER_HASHING_H_

#include <stdint.h>

namespace runtime_base {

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

// The probe step after the first collision.
constexpr uint32_t DoubleHashStep(uint32_t h) {
  uint32_t d = ~h + (h >> 23);
  d ^= d << 12;
  d ^= d >> 7;
  d ^= d << 2;
  d ^= d >> 20;
  return d | 1;
}

// Combines two 32-bit hashes: bits 32-63 of (a * 0x476AD3E5F09409F7 - b * 0x979DC38A03E94DE),
// modulo 2^64. Unlike a sum or an exclusive or, swapping the members changes the result.
constexpr uint32_t CombinePairHashes(uint32_t a, uint32_t b) {
  uint64_t mixed = uint64_t{a} * 0x476AD3E5F09409F7ull - uint64_t{b} * 0x979DC38A03E94DEull;
  return static_cast<uint32_t>(mixed >> 32);
}

// The hash of a pair of 64-bit values (pointers, ids): each member mixed, then combined.
constexpr uint32_t HashPointerPair(uint64_t a, uint64_t b) {
  return CombinePairHashes(HashInt64(a), HashInt64(b));
}

}  // namespace runtime_base

#endif  // RUNTIME_BASE_HEAP_POINTER_HASHING_H_
