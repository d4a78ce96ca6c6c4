/*
 * Checks the conversion between WallTime and CalendarFields in both directions, in UTC and in a
 * local zone, along with inputs it must refuse. Expected instants are written in milliseconds from
 * the Unix epoch and shifted by kE into the microseconds since 1601 that WallTime reports. The
 * local test changes the TZ variable of the whole process, so its ScopedTimeZone has to outlive
 * the conversions.
 */
#include <stdlib.h>
#include <time.h>

#include <string>

#include <gtest/gtest.h>

#include "base/time/time_values.h"

namespace base {
namespace {

constexpr int64_t kE = WallTime::kUnixEpochOffset;

TEST(CalendarTest, UtcFieldsRoundTrip) {
  // The second row cancels kE and expects a count of exactly 0. The last one lies before the Unix
  // epoch: 23:59:59.001 is 999 ms short of midnight, hence -999.
  struct Case {
    CalendarFields fields;
    int64_t since_unix_epoch_ms;
  } cases[] = {
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 0},
      {{1601, 1, 1, 1, 0, 0, 0, 0}, -kE / 1000},
      {{2000, 2, 2, 29, 12, 34, 56, 789}, 951827696789},
      {{2024, 12, 2, 31, 23, 59, 59, 999}, 1735689599999},
      {{1969, 12, 3, 31, 23, 59, 59, 1}, -999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.since_unix_epoch_ms);
    WallTime time;
    ASSERT_TRUE(WallTime::FromCalendarFields(false, c.fields, &time));
    EXPECT_EQ(time.ToMicrosecondsSince1601(), kE + c.since_unix_epoch_ms * 1000);
    CalendarFields back;
    time.ToCalendarFields(false, &back);
    EXPECT_EQ(back, c.fields);
  }
}

TEST(CalendarTest, InvalidFieldsFailWithTheNullTime) {
  CalendarFields good = {2021, 3, 1, 15, 10, 0, 0, 0};
  // Second 60, February 30 and year 1600 pass CalendarFields::IsInRange, so these rows need the
  // further checks of the conversion.
  struct Case {
    const char* name;
    int32_t CalendarFields::*field;
    int32_t value;
  } cases[] = {
      {"month 70000", &CalendarFields::month, 70000},
      {"negative day of week", &CalendarFields::day_of_week, -1},
      {"month 13", &CalendarFields::month, 13},
      {"February 30", &CalendarFields::day_of_month, 30},
      {"year 1600", &CalendarFields::year, 1600},
      {"leap second", &CalendarFields::second, 60},
      {"millisecond 1000", &CalendarFields::millisecond, 1000},
  };
  for (bool is_local : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (is_local ? " local" : " utc"));
      CalendarFields fields = good;
      // March has a 30th, so the day is invalid only after a move to February.
      if (c.field == &CalendarFields::day_of_month) fields.month = 2;
      fields.*c.field = c.value;
      // Starts non-null, so IsNull below shows that the failed call wrote the result.
      WallTime time = WallTime::UnixEpoch();
      EXPECT_FALSE(WallTime::FromCalendarFields(is_local, fields, &time));
      EXPECT_TRUE(time.IsNull());
    }
  }
}

TEST(CalendarTest, NegativeOrHugeTimesGiveZeroFields) {
  for (int64_t value : {int64_t{-1}, kSaturatedMax}) {
    SCOPED_TRACE(value);
    // Ones in every field expose a field left unwritten.
    CalendarFields fields = {1, 1, 1, 1, 1, 1, 1, 1};
    WallTime::FromMicrosecondsSince1601(value).ToCalendarFields(false, &fields);
    EXPECT_EQ(fields, CalendarFields{});
  }
}

// Runs the body with the process's time zone set to `zone`, then restores it.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    const char* old = getenv("TZ");
    had_old_ = old != nullptr;
    // Copied before setenv, which may invalidate the text getenv returned.
    if (had_old_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (had_old_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_old_;
  std::string old_;
};

TEST(CalendarTest, LocalFieldsFollowTheTimeZone) {
  ScopedTimeZone zone("XST-5:30");  // five and a half hours east of UTC, no daylight saving
  CalendarFields local = {2000, 1, 6, 1, 5, 30, 0, 250};
  WallTime time;
  ASSERT_TRUE(WallTime::FromCalendarFields(true, local, &time));
  EXPECT_EQ(time.ToMicrosecondsSince1601(), kE + 946684800250000);  // 2000-01-01 00:00 UTC
  CalendarFields back;
  time.ToCalendarFields(true, &back);
  EXPECT_EQ(back, local);
  // The same instant read as UTC loses the 5:30 offset.
  time.ToCalendarFields(false, &back);
  EXPECT_EQ(back, (CalendarFields{2000, 1, 6, 1, 0, 0, 0, 250}));
}

}  // namespace
}  // namespace base
