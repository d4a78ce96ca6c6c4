/*
 * Checks the bounds and spread of the random helpers with real, unseeded draws, so the spread
 * checks rest on overwhelming odds.
 */
#include "base/process/random_numbers.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "base/process/random_bytes.h"

namespace base {
namespace {

TEST(RandomNumbersTest, Ranges) {
  bool negative = false;
  bool positive = false;
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(RandomIntInRange(5, 5), 5);
    EXPECT_EQ(RandomGenerator(1), 0u);
    const int32_t die = RandomIntInRange(1, 6);
    EXPECT_GE(die, 1);
    EXPECT_LE(die, 6);
    // The full span needs a range of 2^32, one more than 32 bits can hold.
    const int32_t any =
        RandomIntInRange(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    negative |= any < 0;
    positive |= any > 0;
    const double unit = RandomUnitInterval();
    EXPECT_GE(unit, 0.0);
    EXPECT_LT(unit, 1.0);
  }
  EXPECT_TRUE(negative);
  EXPECT_TRUE(positive);
}

TEST(RandomNumbersTest, EveryValueOfASmallRangeAppears) {
  std::set<uint64_t> seen;
  // Stops once seven distinct values are seen; 2000 draws missing one is practically impossible.
  for (int i = 0; i < 2000 && seen.size() < 7; ++i) seen.insert(RandomGenerator(7));
  EXPECT_EQ(seen.size(), 7u);
  // With seven distinct values, a largest of 6 proves they are 0 to 6.
  EXPECT_EQ(*seen.rbegin(), 6u);
}

TEST(RandomNumbersTest, ByteStrings) {
  EXPECT_TRUE(RandomByteString(0).empty());
  const std::string a = RandomByteString(32);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, RandomByteString(32));
  // A count of 0 never touches the buffer, so null is allowed.
  FillRandomBytes(nullptr, 0);
  EXPECT_NE(GetRandomUint64(), GetRandomUint64());
}

TEST(RandomNumbersDeathTest, EmptyRangeTraps) {
  EXPECT_DEATH(RandomGenerator(0), "empty random range");
}

}  // namespace
}  // namespace base
