/*
 * Does exact arithmetic on integers stored as 32-bit words behind a block header.
 * AllocateBigInteger tries the free list of the size class, then the static pool, then the heap.
 * Operations that need more room go through Grow, which frees the old block, so callers must carry
 * on with the returned pointer. Powers of five are cached as a chain of squares linked through
 * `next`. Building an entry allocates, and so takes lock 0 while lock 1 is held; taking them the
 * other way round could deadlock. Trim keeps the top word non-zero, which the comparisons and the
 * bit length rely on.
 */
#include "base/text/big_integer.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "base/check/check.h"
#include "base/text/internal/conversion_locks.h"

namespace base {

namespace {

// Static storage for the first small blocks: 288 units of 8 bytes. Handed out in order while it
// lasts; its blocks circulate through the free lists and never go to the heap.
constexpr int kPoolUnits = 288;
// Blocks are used in place as BigInteger, which starts with a pointer, hence the 8-byte alignment.
alignas(8) uint64_t g_pool[kPoolUnits];
int g_pool_used = 0;  // Units handed out; guarded by lock 0.

BigInteger* g_free_lists[kLargestRecycledSizeClass + 1];  // Guarded by lock 0.

// The first entry of the powers-of-five cache (5^4); each entry's `next` is the square of it.
// Entries are published with release stores and read with acquire loads, so readers need no lock
// once an entry exists.
BigInteger* g_powers_of_five = nullptr;

// With 8-byte pointers the header fills three units. The fourth makes room for the single word of
// class 0, where (1 << k) / 2 rounds down to 0: 32 bytes for the 28 needed.
int UnitsForSizeClass(int k) { return (1 << k) / 2 + 4; }

// Gives the smallest k with 2^k >= words: 5 words need class 3, which holds 8.
int SizeClassForWords(int words) {
  int k = 0;
  while ((1 << k) < words) ++k;
  return k;
}

// Drops leading zero words.
void Trim(BigInteger* b) {
  while (b->used > 0 && b->Words()[b->used - 1] == 0) --b->used;
}

// When the block is replaced, any Words() pointer taken earlier is dangling and must be fetched
// again.
BigInteger* Grow(BigInteger* b, int words) {
  if (words <= b->capacity) return b;
  BigInteger* bigger = AllocateBigInteger(SizeClassForWords(words));
  CopyBigInteger(bigger, b);
  FreeBigInteger(b);
  return bigger;
}

BigInteger* LoadNext(BigInteger* entry) {
  return std::atomic_ref<BigInteger*>(entry->next).load(std::memory_order_acquire);
}

// Returns the cache entry after `entry` (its square), making it under lock 1 when missing.
BigInteger* NextPowerOfFive(BigInteger* entry) {
  BigInteger* next = LoadNext(entry);
  if (next != nullptr) return next;
  AcquireConversionLock(1);
  // Another thread may have linked the entry between the first look and taking the lock; without
  // this second look its entry would be overwritten and lost.
  next = LoadNext(entry);
  if (next == nullptr) {
    next = MultiplyBigIntegers(entry, entry);
    next->next = nullptr;
    std::atomic_ref<BigInteger*>(entry->next).store(next, std::memory_order_release);
  }
  ReleaseConversionLock(1);
  return next;
}

BigInteger* FirstPowerOfFive() {
  std::atomic_ref<BigInteger*> head(g_powers_of_five);
  BigInteger* first = head.load(std::memory_order_acquire);
  if (first != nullptr) return first;
  AcquireConversionLock(1);
  first = head.load(std::memory_order_acquire);
  if (first == nullptr) {
    // 625 is 5^4; the part of an exponent below 4 is handled by small factors in
    // MultiplyByPowerOfFive.
    first = BigIntegerFromUint64(625);
    first->next = nullptr;
    head.store(first, std::memory_order_release);
  }
  ReleaseConversionLock(1);
  return first;
}

}  // namespace

void AcquireConversionLock(int number) { internal::AcquireConversionLockWord(number); }

void ReleaseConversionLock(int number) { internal::ReleaseConversionLockWord(number); }

BigInteger* AllocateBigInteger(int k) {
  BigInteger* b = nullptr;
  int units = UnitsForSizeClass(k);
  if (k <= kLargestRecycledSizeClass) {
    AcquireConversionLock(0);
    if (g_free_lists[k] != nullptr) {
      b = g_free_lists[k];
      g_free_lists[k] = b->next;
    } else if (g_pool_used + units <= kPoolUnits) {
      b = reinterpret_cast<BigInteger*>(g_pool + g_pool_used);
      g_pool_used += units;
    }
    ReleaseConversionLock(0);
  }
  // Reached for classes above 7, and for smaller ones once the list is empty and the pool has too
  // few units left.
  if (b == nullptr) {
    b = static_cast<BigInteger*>(malloc(static_cast<size_t>(units) * 8));
    KILN_CHECK(b != nullptr, "out of memory for a big integer");
  }
  // Only the header is set. The words keep whatever the memory held, so a caller must write them
  // before raising `used`.
  b->next = nullptr;
  b->k = k;
  b->capacity = 1 << k;
  b->sign = 0;
  b->used = 0;
  return b;
}

void FreeBigInteger(BigInteger* b) {
  if (b == nullptr) return;
  // Blocks up to class 7 stay on their free list even if they came from malloc, since pool blocks
  // share those lists and must never reach free().
  if (b->k > kLargestRecycledSizeClass) {
    free(b);
    return;
  }
  AcquireConversionLock(0);
  b->next = g_free_lists[b->k];
  g_free_lists[b->k] = b;
  ReleaseConversionLock(0);
}

BigInteger* ReserveBigInteger(BigInteger* b, int words) { return Grow(b, words); }

BigInteger* BigIntegerFromUint64(uint64_t value) {
  BigInteger* b = AllocateBigInteger(1);
  b->Words()[0] = static_cast<uint32_t>(value);
  b->Words()[1] = static_cast<uint32_t>(value >> 32);
  b->used = 2;
  // Drops the upper word for values below 2^32, and both words for zero.
  Trim(b);
  return b;
}

void CopyBigInteger(BigInteger* to, const BigInteger* from) {
  KILN_CHECK(to->capacity >= from->used, "big integer copy without room");
  // Only the value moves; `k` and `capacity` describe the target block itself and must stay as
  // they are.
  memcpy(to->Words(), from->Words(), static_cast<size_t>(from->used) * 4);
  to->used = from->used;
  to->sign = from->sign;
}

BigInteger* MultiplyAddSmall(BigInteger* b, uint32_t multiplier, uint32_t addend) {
  // The addend enters as the first carry. The largest product plus a 32-bit carry still fits in 64
  // bits, so no step overflows.
  uint64_t carry = addend;
  uint32_t* words = b->Words();
  for (int i = 0; i < b->used; ++i) {
    uint64_t product = static_cast<uint64_t>(words[i]) * multiplier + carry;
    words[i] = static_cast<uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) {
    b = Grow(b, b->used + 1);
    b->Words()[b->used++] = static_cast<uint32_t>(carry);
  }
  return b;
}

BigInteger* MultiplyByPowerOfFive(BigInteger* b, int exponent) {
  static constexpr uint32_t kSmallPowers[] = {5, 25, 125};
  // Exponent 30, for example: 30 & 3 is 2, so multiply by 25; 30 >> 2 is 7, binary 111, so
  // multiply by 5^4, 5^8 and 5^16, and 2 + 4 + 8 + 16 = 30.
  if ((exponent & 3) != 0) b = MultiplyAddSmall(b, kSmallPowers[(exponent & 3) - 1], 0);
  exponent >>= 2;
  if (exponent == 0) return b;
  // One multiplication per set bit of the remaining exponent, by 5^4, 5^8, 5^16, ...
  BigInteger* power = FirstPowerOfFive();
  for (;;) {
    if ((exponent & 1) != 0) {
      BigInteger* product = MultiplyBigIntegers(b, power);
      FreeBigInteger(b);
      b = product;
    }
    exponent >>= 1;
    // Leaving here, before the next square is fetched, keeps the cache from growing past what was
    // needed.
    if (exponent == 0) return b;
    power = NextPowerOfFive(power);
  }
}

BigInteger* ShiftLeftBigInteger(BigInteger* b, int bits) {
  if (b->used == 0 || bits == 0) return b;
  int word_shift = bits >> 5;
  int bit_shift = bits & 31;
  int old_used = b->used;
  b = Grow(b, old_used + word_shift + 1);
  uint32_t* words = b->Words();
  // Whole-word shifts are handled apart because the other branch would shift a 32-bit word by 32,
  // which is undefined.
  if (bit_shift == 0) {
    memmove(words + word_shift, words, static_cast<size_t>(old_used) * 4);
    words[old_used + word_shift] = 0;
  } else {
    words[old_used + word_shift] = 0;
    // Runs from the top down because each target lies at or above its source. The |= adds to a
    // word that the previous round, or the zeroing above, has already set.
    for (int i = old_used - 1; i >= 0; --i) {
      words[i + word_shift + 1] |= words[i] >> (32 - bit_shift);
      words[i + word_shift] = words[i] << bit_shift;
    }
  }
  memset(words, 0, static_cast<size_t>(word_shift) * 4);
  b->used = old_used + word_shift + 1;
  Trim(b);
  return b;
}

BigInteger* MultiplyBigIntegers(const BigInteger* a, const BigInteger* b) {
  int used = a->used + b->used;
  BigInteger* product = AllocateBigInteger(SizeClassForWords(used));
  uint32_t* out = product->Words();
  memset(out, 0, static_cast<size_t>(used) * 4);
  const uint32_t* x = a->Words();
  const uint32_t* y = b->Words();
  for (int i = 0; i < a->used; ++i) {
    uint64_t carry = 0;
    uint64_t factor = x[i];
    // Skipping is sound because out[i + b->used] has not been written yet and is still 0 from the
    // memset.
    if (factor == 0) continue;
    for (int j = 0; j < b->used; ++j) {
      uint64_t sum = factor * y[j] + out[i + j] + carry;
      out[i + j] = static_cast<uint32_t>(sum);
      carry = sum >> 32;
    }
    out[i + b->used] = static_cast<uint32_t>(carry);
  }
  product->used = used;
  Trim(product);
  return product;
}

int CompareBigIntegers(const BigInteger* a, const BigInteger* b) {
  // With no leading zero words, the number with more words is the larger one.
  if (a->used != b->used) return a->used < b->used ? -1 : 1;
  const uint32_t* x = a->Words();
  const uint32_t* y = b->Words();
  for (int i = a->used - 1; i >= 0; --i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

int CompareSumWithBigInteger(const BigInteger* a, const BigInteger* b, const BigInteger* c) {
  int longest = a->used > b->used ? a->used : b->used;
  // The sum has at least `longest` words and at most one more, so a c outside that range is
  // decided by length alone.
  if (c->used > longest + 1) return -1;
  if (c->used < longest) return 1;
  // Walk from the top with the sum's words computed exactly: the sum's word i needs the carry out
  // of the words below it, so compute all sum words first (sizes here are small).
  int words = longest + 1;
  uint32_t stack_sum[64];
  uint32_t* sum = words <= 64 ? stack_sum : static_cast<uint32_t*>(malloc(words * 4u));
  KILN_CHECK(sum != nullptr, "out of memory for a big integer sum");
  uint64_t carry = 0;
  for (int i = 0; i < words; ++i) {
    uint64_t s = carry;
    if (i < a->used) s += a->Words()[i];
    if (i < b->used) s += b->Words()[i];
    sum[i] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
  int result = 0;
  // The loop ends through `result` rather than a return, so that a heap buffer is still freed
  // below.
  for (int i = words - 1; i >= 0 && result == 0; --i) {
    uint32_t other = i < c->used ? c->Words()[i] : 0;
    if (sum[i] != other) result = sum[i] < other ? -1 : 1;
  }
  if (sum != stack_sum) free(sum);
  return result;
}

void SubtractBigIntegerInPlace(BigInteger* a, const BigInteger* b) {
  uint32_t* x = a->Words();
  const uint32_t* y = b->Words();
  int64_t borrow = 0;
  for (int i = 0; i < a->used; ++i) {
    // A negative difference borrows 2^32 from the next word: 0 - 1 stores 0xFFFFFFFF and sets
    // borrow to 1.
    int64_t difference = static_cast<int64_t>(x[i]) - (i < b->used ? y[i] : 0) - borrow;
    borrow = difference < 0 ? 1 : 0;
    x[i] = static_cast<uint32_t>(difference + (borrow << 32));
  }
  KILN_CHECK(borrow == 0, "big integer subtraction below zero");
  Trim(a);
}

int BigIntegerBitLength(const BigInteger* b) {
  if (b->used == 0) return 0;
  // __builtin_clz is undefined for 0, so the top word must be non-zero. For 625 it gives 22, hence
  // 10 bits.
  return (b->used - 1) * 32 + (32 - __builtin_clz(b->Words()[b->used - 1]));
}

}  // namespace base
