// Arbitrary-precision unsigned integers for exact decimal <-> binary conversion.
//
//   BigInteger* b = BigIntegerFromUint64(12345);
//   b = MultiplyByPowerOfFive(b, 30);   // may replace b; the old block is freed
//   b = ShiftLeftBigInteger(b, 7);
//   int order = CompareBigIntegers(b, other);
//   FreeBigInteger(b);
//
// A `BigInteger` is a header followed by its 32-bit words, least significant first. Blocks of size
// class k hold 2^k words. Classes 0 to 7 are recycled through one free list each; the first
// blocks of those classes come from a small static pool, so typical conversions never reach the
// heap. Larger classes go straight to and from the heap.
//
// Every operation may run on any thread. The free lists and the pool are guarded by conversion
// lock 0; the process-wide cache of powers of five grows under conversion lock 1, which is always
// taken before lock 0 when both are held. Cache entries are never changed or freed once linked.
//
// The arithmetic operations that "may replace" their argument take ownership of it and return
// the (possibly new) block that holds the result.

#ifndef BASE_TEXT_BIG_INTEGER_H_
#define BASE_TEXT_BIG_INTEGER_H_

#include <stdint.h>

namespace base {

struct BigInteger {
  BigInteger* next;  // Link in the free list while the block is free.
  int32_t k;         // Size class: capacity is 2^k words.
  int32_t capacity;  // 2^k.
  int32_t sign;      // Non-zero for a negative value (kept for the digit-string layout).
  int32_t used;      // Number of words in use; 0 for the value zero.

  uint32_t* Words() { return reinterpret_cast<uint32_t*>(this + 1); }
  const uint32_t* Words() const { return reinterpret_cast<const uint32_t*>(this + 1); }
};

// Largest size class kept on a free list (and served from the static pool).
inline constexpr int kLargestRecycledSizeClass = 7;

// Takes or releases conversion lock `number` (0 or 1). The locks are created on first use.
void AcquireConversionLock(int number);
void ReleaseConversionLock(int number);

// A block of size class k with sign and word count 0. Never null: allocation failure ends the
// process.
BigInteger* AllocateBigInteger(int k);

// Returns the block to its free list (classes 0 to 7) or to the heap; null does nothing.
void FreeBigInteger(BigInteger* b);

// The value as a new BigInteger.
BigInteger* BigIntegerFromUint64(uint64_t value);

// Copies the value of `from` into `to`, which must have room.
void CopyBigInteger(BigInteger* to, const BigInteger* from);

// Makes room for at least `words` words so that later in-place arithmetic needs no allocation.
// May replace b.
BigInteger* ReserveBigInteger(BigInteger* b, int words);

// b * multiplier + addend. May replace b.
BigInteger* MultiplyAddSmall(BigInteger* b, uint32_t multiplier, uint32_t addend);

// b * 5^exponent (exponent >= 0). May replace b.
BigInteger* MultiplyByPowerOfFive(BigInteger* b, int exponent);

// b * 2^bits (bits >= 0). May replace b.
BigInteger* ShiftLeftBigInteger(BigInteger* b, int bits);

// a * b as a new BigInteger; the arguments are not changed.
BigInteger* MultiplyBigIntegers(const BigInteger* a, const BigInteger* b);

// -1, 0 or 1 as a is below, equal to or above b.
int CompareBigIntegers(const BigInteger* a, const BigInteger* b);

// Compares a + b with c without building the sum: -1, 0 or 1.
int CompareSumWithBigInteger(const BigInteger* a, const BigInteger* b, const BigInteger* c);

// a -= b in place; requires a >= b.
void SubtractBigIntegerInPlace(BigInteger* a, const BigInteger* b);

// Number of significant bits of the value (0 for zero).
int BigIntegerBitLength(const BigInteger* b);

}  // namespace base

#endif  // BASE_TEXT_BIG_INTEGER_H_
