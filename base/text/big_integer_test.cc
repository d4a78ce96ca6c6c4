/*
 * Checks size-class allocation and exact arithmetic on numbers wider than 64 bits. The expected
 * values come from identities, such as two routes to the same power, so no long constant is
 * needed. The multiply and shift calls take over their argument and return the block to use from
 * then on, which is why only the results are freed at the end.
 */
#include "base/text/big_integer.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(BigIntegerTest, SmallBlocksAreRecycledThroughTheirFreeList) {
  BigInteger* first = AllocateBigInteger(3);
  EXPECT_EQ(first->capacity, 8);
  EXPECT_EQ(first->used, 0);
  EXPECT_EQ(first->sign, 0);
  // Dirty both fields so that the checks after reuse prove that allocation resets them.
  first->used = 1;
  first->sign = 1;
  FreeBigInteger(first);
  BigInteger* again = AllocateBigInteger(3);
  EXPECT_EQ(again, first);  // The head of free list 3.
  EXPECT_EQ(again->used, 0);
  EXPECT_EQ(again->sign, 0);
  FreeBigInteger(again);
  // Larger classes go to and from the heap.
  BigInteger* large = AllocateBigInteger(kLargestRecycledSizeClass + 1);
  // Capacity is 2 to the size class: 2^8 = 256 here, as 2^3 = 8 above.
  EXPECT_EQ(large->capacity, 256);
  FreeBigInteger(large);
  FreeBigInteger(nullptr);
}

TEST(BigIntegerTest, Arithmetic) {
  // 5^27 = 7450580596923828125 fits in 64 bits; 10^27 = 5^27 * 2^27.
  BigInteger* five = MultiplyByPowerOfFive(BigIntegerFromUint64(1), 27);
  BigInteger* expected = BigIntegerFromUint64(7450580596923828125ull);
  EXPECT_EQ(CompareBigIntegers(five, expected), 0);
  // 5^100 = 5^27 * 5^73 through the cache of squares.
  BigInteger* hundred = MultiplyByPowerOfFive(BigIntegerFromUint64(1), 100);
  BigInteger* product = MultiplyByPowerOfFive(BigIntegerFromUint64(7450580596923828125ull), 73);
  EXPECT_EQ(CompareBigIntegers(hundred, product), 0);
  EXPECT_EQ(BigIntegerBitLength(hundred), 233);  // 100 * log2(5) = 232.2.
  BigInteger* shifted = ShiftLeftBigInteger(BigIntegerFromUint64(3), 70);
  EXPECT_EQ(BigIntegerBitLength(shifted), 72);
  EXPECT_EQ(CompareSumWithBigInteger(shifted, shifted, shifted), 1);
  BigInteger* one = ShiftLeftBigInteger(BigIntegerFromUint64(1), 70);
  // 3 * 2^70 - 2^70 = 2 * 2^70, left in the first operand.
  SubtractBigIntegerInPlace(shifted, one);
  BigInteger* two = ShiftLeftBigInteger(BigIntegerFromUint64(2), 70);
  EXPECT_EQ(CompareBigIntegers(shifted, two), 0);
  for (BigInteger* b : {five, expected, hundred, product, shifted, one, two}) FreeBigInteger(b);
}

}  // namespace
}  // namespace base
