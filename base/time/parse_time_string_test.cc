#include "base/time/parse_time_string.h"

#include <stdlib.h>
#include <time.h>

#include <string>

#include <gtest/gtest.h>

#include "base/time/time_values.h"

namespace base {
namespace {

// Microseconds since the epoch of a UTC calendar time, from the C library.
int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
            int64_t usec = 0) {
  struct tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return static_cast<int64_t>(timegm(&fields)) * 1000000 + usec;
}

constexpr int64_t kHour = 3600LL * 1000000;
constexpr int64_t kFails = INT64_MIN;  // marks a text that must not parse

TEST(ParseTimeStringTest, TableOfTexts) {
  const int64_t nov15 = Utc(1994, 11, 15, 8, 12, 31);
  struct Case {
    const char* text;
    int64_t expected;
  } cases[] = {
      // The same instant in three layouts; a numeric offset moves it.
      {"Tue, 15 Nov 1994 08:12:31 GMT", nov15},
      {"1994-11-15T08:12:31Z", nov15},
      {"15 Nov 1994 08:12:31 +0100", nov15 - kHour},
      {"15 Nov 1994 08:12:31 -05", nov15 + 5 * kHour},
      {"15 Nov 1994 08:12:31 +1", nov15 - kHour},
      {"15 Nov 1994 08:12:31 +100", nov15},  // three digits are no offset
      // Numeric dates: month first when both orders are possible.
      {"11/15/94", Utc(1994, 11, 15)},
      {"15/11/94", Utc(1994, 11, 15)},
      {"11/12/94", Utc(1994, 11, 12)},
      {"13/14/94", kFails},
      {"13/14/94 Nov", kFails},  // the day of the ignored date is not taken either
      {"1994/11/15", Utc(1994, 11, 15)},
      {"94-11-15", Utc(1994, 11, 15)},
      {"1994-13-15", kFails},  // no date: 1994 is dropped, -13 read as an offset, no year left
      {"Nov 3 123/4/5 1994", Utc(1994, 11, 3)},
      {"5/6/5", Utc(2005, 5, 6)},
      {"5/6/05", Utc(2005, 5, 6)},
      {"5/6/0005", Utc(2005, 5, 6)},
      {"5/6/99", Utc(1999, 5, 6)},
      {"5/6/69", Utc(2069, 5, 6)},
      {"5/6/70", Utc(1970, 5, 6)},
      // Two-digit years of a plain number.
      {"Jan 2 69", Utc(2069, 1, 2)},
      {"Jan 2 70", Utc(1970, 1, 2)},
      // AM and PM.
      {"Nov 15 1994 12:05 AM", Utc(1994, 11, 15, 0, 5)},
      {"Nov 15 1994 12:05 PM", Utc(1994, 11, 15, 12, 5)},
      {"Nov 15 1994 1:05 pm", Utc(1994, 11, 15, 13, 5)},
      {"Nov 15 1994 13:05 PM", Utc(1994, 11, 15, 13, 5)},
      {"Nov 15 1994 1:05PM", Utc(1994, 11, 15, 13, 5)},
      // Fractions: six digits count.
      {"Nov 15 1994 08:12:31.5", Utc(1994, 11, 15, 8, 12, 31, 500000)},
      {"Nov 15 1994 08:12:31.1234567", Utc(1994, 11, 15, 8, 12, 31, 123456)},
      {"Nov 15 1994 08:12:311", Utc(1994, 11, 15)},           // three-digit seconds drop the time
      {"Nov 15 1994 08:12 09:30", Utc(1994, 11, 15, 8, 12)},  // the first time wins
      // Words: three letters count, the rest is skipped; dashes between words and numbers.
      {"30-AUG-1966", Utc(1966, 8, 30)},
      {"Wednesday, 30-August-1966 10:00", Utc(1966, 8, 30, 10)},
      {"the 1st of March 2001", kFails},  // ordinals are ignored: no day
      {"Sat March 3 2001", Utc(2001, 3, 3)},
      // Zones.
      {"Nov 15 1994 08:00 PST", Utc(1994, 11, 15, 16)},
      {"Nov 15 1994 08:00 PDT", Utc(1994, 11, 15, 15)},
      {"Nov 15 1994 08:00 JST", Utc(1994, 11, 14, 23)},
      {"Nov 15 1994 08:00 NST", Utc(1994, 11, 15, 11, 30)},
      {"Nov 15 1994 08:00 EST+0100", Utc(1994, 11, 15, 13)},  // offset ignored after EST
      {"Nov 15 1994 08:00 GMT+0100", Utc(1994, 11, 15, 7)},
      {"Nov 15 1994 08:00 UT", Utc(1994, 11, 15, 8)},
      {"Nov 15 1994 08:00 BST", Utc(1994, 11, 15, 7)},
      // Carrying across the year.
      {"Dec 31 1999 23:30 -0100", Utc(2000, 1, 1, 0, 30)},
      {"Jan 1 2000 00:30 +0100", Utc(1999, 12, 31, 23, 30)},
      {"Feb 29 2000", Utc(2000, 2, 29)},
      {"Feb 29 2001", Utc(2001, 3, 1)},
      // Missing parts and limits.
      {"", kFails},
      {"Nov 1994", kFails},
      {"15 1994", kFails},
      {"Nov 15", kFails},
      {"Nov 15 32767", Utc(32767, 11, 15)},
      {"Nov 15 32768", kFails},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int64_t result = 12345;
    const int status = ParseTimeString(c.text, /*assume_utc=*/true, &result);
    if (c.expected == kFails) {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(result, 12345);  // the output is not written on failure
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(result, c.expected);
    }
  }
  int64_t result = 0;
  EXPECT_EQ(ParseTimeString(nullptr, true, &result), -1);
}

TEST(ParseTimeStringTest, TokenLimit) {
  // 1001 tokens parse; the 1002nd token fails the text.
  std::string text = "Nov 15 1994";
  for (int i = 3; i < 1001; ++i) text += " x";
  int64_t result = 0;
  EXPECT_EQ(ParseTimeString(text.c_str(), true, &result), 0);
  text += " x";
  EXPECT_EQ(ParseTimeString(text.c_str(), true, &result), -1);
}

TEST(ParseTimeStringTest, LocalTimeFollowsTheZoneSettings) {
  const char* saved = getenv("TZ");
  const std::string saved_zone = saved != nullptr ? saved : "";
  setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  tzset();
  int64_t result = 0;
  ASSERT_EQ(ParseTimeString("Jul 4 2020 12:00", /*assume_utc=*/false, &result), 0);
  EXPECT_EQ(result, Utc(2020, 7, 4, 16));  // daylight saving in July
  ASSERT_EQ(ParseTimeString("Jan 4 2020 12:00", false, &result), 0);
  EXPECT_EQ(result, Utc(2020, 1, 4, 17));
  // Before 1970 the zone's offset at the start of 1970 applies.
  ASSERT_EQ(ParseTimeString("Jul 4 1960 12:00", false, &result), 0);
  EXPECT_EQ(result, Utc(1960, 7, 4, 17));
  // A zone in the text, or assume_utc, overrides the settings.
  ASSERT_EQ(ParseTimeString("Jul 4 2020 12:00 GMT", false, &result), 0);
  EXPECT_EQ(result, Utc(2020, 7, 4, 12));
  ASSERT_EQ(ParseTimeString("Jul 4 2020 12:00", true, &result), 0);
  EXPECT_EQ(result, Utc(2020, 7, 4, 12));
  if (saved != nullptr) {
    setenv("TZ", saved_zone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(ParseTimeStringTest, CarryBringsFieldsIntoRange) {
  ParsedTimeFields fields;
  fields.year = 2000;
  fields.month = 13;  // February 2001
  fields.mday = 0;    // the last day of January 2001
  fields.hour = 25;   // one day and one hour on
  fields.sec = -1;    // borrows a minute
  fields.usec = 1500000;
  fields.utc_offset = 3600;
  CarryParsedTime(&fields);
  EXPECT_EQ(fields.year, 2001);
  EXPECT_EQ(fields.month, 1);
  EXPECT_EQ(fields.mday, 1);
  EXPECT_EQ(fields.hour, 0);
  EXPECT_EQ(fields.min, 0);
  EXPECT_EQ(fields.sec, 0);
  EXPECT_EQ(fields.usec, 500000);
  EXPECT_EQ(fields.utc_offset, 0);
  EXPECT_EQ(fields.yday, 31);
  EXPECT_EQ(fields.wday, 4);  // 2001-02-01 was a Thursday
  EXPECT_EQ(ParsedTimeToMicroseconds(fields), Utc(2001, 2, 1, 0, 0, 0, 500000));

  ParsedTimeFields far;
  far.year = 1970;
  far.mday = 1 + 400 * 365;  // far outside its month
  EXPECT_EQ(ParsedTimeToMicroseconds(far), Utc(1970, 1, 1) + 400LL * 365 * 86400 * 1000000);
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(1996));
  EXPECT_FALSE(IsLeapYear(1999));
}

TEST(WallTimeFromTextTest, AddsTheEpochOffset) {
  WallTime time;
  ASSERT_TRUE(WallTime::FromText("Thu, 01 Jan 1970 00:00:01 GMT", /*is_local=*/false, &time));
  EXPECT_EQ(time.ToMicrosecondsSince1601(), WallTime::kUnixEpochOffset + 1000000);
  EXPECT_FALSE(WallTime::FromText("", false, &time));
  EXPECT_FALSE(WallTime::FromText("not a date", false, &time));
}

}  // namespace
}  // namespace base
