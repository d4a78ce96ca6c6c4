/*
 * Exercises the saturating and checked arithmetic, the duration and wall-time conversions, the
 * calendar-field range check and tick alignment, mostly through tables of inputs and expected
 * results. The rows concentrate on the limits of 64 bits, the null and maximum times and values
 * just beside zero, where truncation, saturation and special cases part ways. No clock is read and
 * each test builds its own values, so results do not depend on timing or test order.
 */
#include "base/time/time_values.h"

#include <math.h>

#include <limits>
#include <sstream>

#include <gtest/gtest.h>

namespace base {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kEpoch = WallTime::kUnixEpochOffset;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A true result of INT64_MIN is kept, while one step further saturates one above it: -INT64_MAX -
// 1 is exact, but -INT64_MAX - 2 overflows and gives -INT64_MAX.
TEST(SaturatedArithmeticTest, Table) {
  struct Case {
    int64_t value, delta, sum, difference;
  } cases[] = {
      {1, 2, 3, -1},
      {kMax - 1, 5, kMax, kMax - 6},
      {-kMax, -5, -kMax, -kMax + 5},  // the negative side saturates at -INT64_MAX
      {5, kMin, kMin + 5, kMax},
      {-kMax, 1, kMin + 2, kMin},  // an exact result may be the most negative integer
      {-kMax, 2, -kMax + 2, -kMax},
      {-2, kMax, kMax - 2, -kMax},
      {kMax, -1, kMax - 1, kMax},  // the maximum is not sticky under addition
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " and " << c.delta);
    EXPECT_EQ(SaturatedAdd64(c.value, c.delta), c.sum);
    EXPECT_EQ(SaturatedSub64(c.value, c.delta), c.difference);
  }
}

TEST(SaturatedArithmeticTest, CheckedPairs) {
  CheckedTimeValue overflowed = CheckedAdd64({true, kMax}, 1);
  EXPECT_FALSE(overflowed.valid);
  EXPECT_EQ(overflowed.value, kMin);  // the wrapped sum
  CheckedTimeValue invalid = CheckedSub64({false, 7}, 1);
  EXPECT_FALSE(invalid.valid);
  EXPECT_EQ(invalid.value, 0);
  CheckedTimeValue fine = CheckedSub64({true, -5}, 10);
  EXPECT_TRUE(fine.valid);
  EXPECT_EQ(fine.value, -15);
  // INT64_MIN - 1 wraps to INT64_MAX; the operand signs differ and the result's sign flips, which
  // marks the overflow.
  EXPECT_FALSE(CheckedSub64({true, kMin}, 1).valid);
  // Adding -1 would bring the wrapped value back to INT64_MAX, but invalidity carries through the
  // chain.
  EXPECT_FALSE(CheckedAdd64(CheckedAdd64({true, kMax}, 1), -1).valid);
}

// The last row is 1 day, 1 hour, 1 minute, 1 second and 1,001 microseconds: 90,061 seconds,
// 90,061,001 whole milliseconds, and one more when rounded up for the leftover microsecond.
TEST(DurationTest, ConversionTable) {
  constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
  struct Case {
    int64_t microseconds;
    int32_t days, hours, minutes;
    int64_t seconds, milliseconds, ceiling;
  } cases[] = {
      {kMax, kMax32, kMax32, kMax32, kMax, kMax, kMax},
      // Hours and minutes beyond 32 bits saturate.
      {-kMax, -106751991, -kMax32, -kMax32, -9223372036854, -9223372036854775, -9223372036854775},
      {kMax - 1, 106751991, kMax32, kMax32, 9223372036854, 9223372036854775, 9223372036854776},
      {1, 0, 0, 0, 0, 0, 1},
      {0, 0, 0, 0, 0, 0, 0},
      {-1, 0, 0, 0, 0, 0, 0},
      {-1500, 0, 0, 0, -0, -1, -1},
      {90061001001, 1, 25, 1501, 90061, 90061001, 90061002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.microseconds);
    Duration d = Duration::FromMicroseconds(c.microseconds);
    EXPECT_EQ(d.ToDays(), c.days);
    EXPECT_EQ(d.ToHours(), c.hours);
    EXPECT_EQ(d.ToMinutes(), c.minutes);
    EXPECT_EQ(d.ToSeconds(), c.seconds);
    EXPECT_EQ(d.ToMilliseconds(), c.milliseconds);
    EXPECT_EQ(d.ToMillisecondsCeiling(), c.ceiling);
    EXPECT_EQ(d.ToMicroseconds(), c.microseconds);
  }
  EXPECT_EQ(Duration::Max().ToSecondsDouble(), kInfinity);
  EXPECT_EQ(Duration::Max().ToMillisecondsDouble(), kInfinity);
  EXPECT_EQ(Duration::FromMicroseconds(1500).ToMillisecondsDouble(), 1.5);
  // Only the positive maximum is infinite; its negation divides like a finite value.
  EXPECT_EQ(Duration::FromMicroseconds(-kMax).ToSecondsDouble(), -9223372036854.775807);
}

TEST(DurationTest, FromDoublesAndArithmeticSaturate) {
  EXPECT_EQ(Duration::FromSecondsDouble(1.5).ToMicroseconds(), 1500000);
  // -1,000,001.5 microseconds truncates toward zero; flooring would give -1,000,002.
  EXPECT_EQ(Duration::FromSecondsDouble(-1.0000015).ToMicroseconds(), -1000001);
  EXPECT_EQ(Duration::FromSecondsDouble(1e300).ToMicroseconds(), kMax);
  EXPECT_EQ(Duration::FromSecondsDouble(-1e300).ToMicroseconds(), -kMax);
  EXPECT_EQ(Duration::FromSecondsDouble(NAN).ToMicroseconds(), 0);
  EXPECT_EQ(Duration::FromMilliseconds(kMax / 10).ToMicroseconds(), kMax);
  EXPECT_EQ(Duration::FromSeconds(-kMax).ToMicroseconds(), -kMax);
  EXPECT_EQ((Duration::Max() + Duration::FromMicroseconds(1)), Duration::Max());
  // 2 is the smallest step that overflows here, since subtracting 1 would give exactly INT64_MIN,
  // which is kept.
  EXPECT_EQ((-Duration::Max() - Duration::FromMicroseconds(2)).ToMicroseconds(), -kMax);
  EXPECT_EQ((Duration::FromMicroseconds(kMin / 2) * 3).ToMicroseconds(), -kMax);
  std::ostringstream text;
  text << Duration::FromMilliseconds(2500);
  EXPECT_EQ(text.str(), "2.5 s");
}

TEST(WallTimeTest, UnixAndScriptConversions) {
  struct Case {
    int64_t value;
    int64_t unix_seconds, unix_milliseconds;
    double unix_seconds_double, script_time;
  } cases[] = {
      {0, 0, 0, 0.0, 0.0},  // the null time
      {kEpoch, 0, 0, 0.0, 0.0},
      {kEpoch - 1, 0, 0, -0.000001, -0.001},  // truncation toward zero
      {kEpoch + 1500000, 1, 1500, 1.5, 1500.0},
      {kMax, kMax, kMax, kInfinity, kInfinity},
      {kMax - kEpoch, kMax, (kMax - 2 * kEpoch) / 1000,
       static_cast<double>(kMax - 2 * kEpoch) / 1e6, static_cast<double>(kMax - 2 * kEpoch) / 1e3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    WallTime t = WallTime::FromMicrosecondsSince1601(c.value);
    EXPECT_EQ(t.ToUnixSeconds(), c.unix_seconds);
    EXPECT_EQ(t.ToUnixMilliseconds(), c.unix_milliseconds);
    EXPECT_DOUBLE_EQ(t.ToUnixSecondsDouble(), c.unix_seconds_double);
    EXPECT_DOUBLE_EQ(t.ToScriptTime(), c.script_time);
  }
  // Written as a literal because kEpoch is taken from the class itself, so a comparison with
  // kEpoch would hold for whatever offset the class declared.
  EXPECT_EQ(WallTime::UnixEpoch().ToMicrosecondsSince1601(), 0x295E9648864000);
}

TEST(WallTimeTest, NullTimeAndEpochDifferOnTheWayIn) {
  EXPECT_TRUE(WallTime::FromUnixSecondsDouble(0.0).IsNull());
  EXPECT_TRUE(WallTime::FromUnixSecondsDouble(NAN).IsNull());
  EXPECT_EQ(WallTime::FromUnixSecondsDouble(1.5).ToMicrosecondsSince1601(), kEpoch + 1500000);
  EXPECT_EQ(WallTime::FromUnixSecondsDouble(1e300), WallTime::Max());
  // Unlike the Unix conversion above, script time 0 is a real point in time.
  EXPECT_EQ(WallTime::FromScriptTime(0.0), WallTime::UnixEpoch());
  EXPECT_EQ(WallTime::FromScriptTime(-1.5).ToMicrosecondsSince1601(), kEpoch - 1500);
  EXPECT_EQ(WallTime::FromScriptTime(1e300), WallTime::Max());
  EXPECT_TRUE(WallTime::FromScriptTime(NAN).IsNull());
  EXPECT_EQ((WallTime::Max() - Duration::FromMicroseconds(1)).ToMicrosecondsSince1601(), kMax - 1);
}

TEST(WallTimeTest, FromFileTime) {
  EXPECT_TRUE(WallTime::FromFileTime(0).IsNull());
  EXPECT_EQ(WallTime::FromFileTime(0xFFFFFFFFFFFFFFFF), WallTime::Max());
  EXPECT_EQ(WallTime::FromFileTime(10).ToMicrosecondsSince1601(), 1);
  EXPECT_EQ(WallTime::FromFileTime(19).ToMicrosecondsSince1601(), 1);
}

TEST(CalendarFieldsTest, IsInRange) {
  CalendarFields valid = {2024, 2, 4, 29, 23, 59, 60, 999};
  EXPECT_TRUE(valid.IsInRange());  // a leap second is accepted
  struct Case {
    const char* name;
    int32_t CalendarFields::*field;
    int32_t value;
  } bad[] = {
      {"day of month 0", &CalendarFields::day_of_month, 0},
      {"month 13", &CalendarFields::month, 13},
      {"month 0", &CalendarFields::month, 0},
      {"negative millisecond", &CalendarFields::millisecond, -1},
      {"second 61", &CalendarFields::second, 61},
      {"day of week 7", &CalendarFields::day_of_week, 7},
      {"hour 24", &CalendarFields::hour, 24},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    CalendarFields fields = valid;
    // Each row spoils one field of an otherwise valid set, so a failure points at that field's
    // check.
    fields.*c.field = c.value;
    EXPECT_FALSE(fields.IsInRange());
  }
  CalendarFields any_year = valid;
  any_year.year = -5;
  // The year plays no part in the range check: even -5 passes.
  EXPECT_TRUE(any_year.IsInRange());
}

// For phase 3 at 25, -22 % 10 is -2, and adding 10 gives 8, hence 33; phase -7 leaves the same
// remainder. Phase 40 lies ahead, so 15 % 10 = 5 is added as it is, giving 30. A time of 30 is
// already on the grid of phase 0 and stays.
TEST(MonotonicTimeTest, AlignToNextTick) {
  struct Case {
    int64_t phase, interval, now, aligned;
  } cases[] = {
      {0, 10, 25, 30}, {0, 10, 30, 30}, {40, 10, 25, 30}, {3, 10, 25, 33}, {-7, 10, 25, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.phase << " " << c.interval << " " << c.now);
    EXPECT_EQ(MonotonicTime::FromMicroseconds(c.now)
                  .AlignToNextTick(MonotonicTime::FromMicroseconds(c.phase),
                                   Duration::FromMicroseconds(c.interval))
                  .ToMicroseconds(),
              c.aligned);
  }
}

}  // namespace
}  // namespace base
