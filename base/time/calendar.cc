// Conversions between WallTime and calendar fields, in UTC or in the current time zone.

#include <time.h>

#include "base/time/internal/clock_internals.h"
#include "base/time/time_values.h"

namespace base {

namespace internal {

// Negative values and values above 65535 fail and leave 0xFFFF in `value16`; 65535 itself gives
// the same output but returns true.
bool FitsInUnsigned16(int32_t value, uint16_t* value16) {
  bool fits = value >= 0 && value < 65536;
  *value16 = fits ? static_cast<uint16_t>(value) : 0xFFFF;
  return fits;
}

}  // namespace internal

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int64_t kMicrosecondsPerDay = 86400 * kMicrosecondsPerSecond;
// 1601-01-01 to 1970-01-01.
constexpr int64_t kDaysFrom1601To1970 = 134774;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before. 1970-01-01 becomes year 1969: era 4, year of era 369, day of year 306, day of era
  // 135080, and 4 * 146097 + 135080 - 719468 = 0.
  year -= month <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down: year -1
  // gives -400 / 400 = -1.
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t year_of_era = year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 0, 31, 61, 92
  // and so on.
  int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// The date of a day count since 1970-01-01.
void CivilFromDays(int64_t days, int64_t* year, int32_t* month, int32_t* day) {
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t day_of_era = days - era * 146097;
  // Takes out the leap days so that dividing by 365 gives whole years. The last term matters on
  // the final day of an era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give
  // 400.
  int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Month 0 is March. Day of year 306 gives 1532 / 153 = 10, which is January, and day 306 - 306 +
  // 1 = 1.
  int64_t month_index = (5 * day_of_year + 2) / 153;
  *day = static_cast<int32_t>(day_of_year - (153 * month_index + 2) / 5 + 1);
  *month = static_cast<int32_t>(month_index < 10 ? month_index + 3 : month_index - 9);
  *year = year_of_era + era * 400 + (*month <= 2);
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // `month` must be 1 to 12; IsValidSystemTime tests that before it calls this.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The dates and times the system calendar accepts: years 1601 to 30827, no leap second; the day
// of the week is not looked at.
bool IsValidSystemTime(const uint16_t (&fields)[8]) {
  int year = fields[0], month = fields[1], day = fields[3];
  return year >= 1601 && year <= 30827 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month) && fields[4] <= 23 && fields[5] <= 59 && fields[6] <= 59 &&
         fields[7] <= 999;
}

}  // namespace

bool WallTime::FromCalendarFields(bool is_local, const CalendarFields& exploded, WallTime* out) {
  const int32_t given[8] = {exploded.year,         exploded.month,      exploded.day_of_week,
                            exploded.day_of_month, exploded.hour,       exploded.minute,
                            exploded.second,       exploded.millisecond};
  uint16_t fields[8];
  *out = WallTime();
  for (int i = 0; i < 8; ++i) {
    // All eight fields must fit, so a negative day of the week fails here although the date is
    // computed without it.
    if (!internal::FitsInUnsigned16(given[i], &fields[i])) return false;
  }
  if (!IsValidSystemTime(fields)) return false;

  int64_t milliseconds = fields[7];
  if (!is_local) {
    int64_t days = DaysFromCivil(fields[0], fields[1], fields[3]) + kDaysFrom1601To1970;
    // 1601-01-02 01:00:00 has `days` 1 and gives (1 * 24 + 1) * 3600 = 90000 seconds.
    int64_t seconds = ((days * 24 + fields[4]) * 60 + fields[5]) * 60 + fields[6];
    *out = WallTime(seconds * kMicrosecondsPerSecond + milliseconds * 1000);
    return true;
  }
  tm local{};
  local.tm_year = fields[0] - 1900;
  local.tm_mon = fields[1] - 1;
  local.tm_mday = fields[3];
  local.tm_hour = fields[4];
  local.tm_min = fields[5];
  local.tm_sec = fields[6];
  local.tm_isdst = -1;  // the time zone decides whether daylight saving applies
  local.tm_wday = -1;   // left alone when the conversion fails
  time_t unix_seconds = mktime(&local);
  // The result of mktime cannot show failure by itself, because -1 is also the valid time one
  // second before 1970. A successful call sets the weekday to 0 to 6, so a remaining -1 means
  // failure.
  if (local.tm_wday == -1) return false;
  *out = WallTime(SaturatedAdd64(
      int64_t{unix_seconds} * kMicrosecondsPerSecond + milliseconds * 1000, kUnixEpochOffset));
  return true;
}

void WallTime::ToCalendarFields(bool is_local, CalendarFields* out) const {
  *out = CalendarFields{};
  // The system's file time (ten times the value) must be a non-negative 64-bit number.
  if (microseconds_ < 0 || microseconds_ > kSaturatedMax / 10) return;

  int32_t millisecond = static_cast<int32_t>(microseconds_ % kMicrosecondsPerSecond / 1000);
  if (!is_local) {
    // The value is known to be non-negative here, so plain division and remainder already round
    // down.
    int64_t days = microseconds_ / kMicrosecondsPerDay;
    int64_t second_of_day = microseconds_ % kMicrosecondsPerDay / kMicrosecondsPerSecond;
    int64_t year;
    CivilFromDays(days - kDaysFrom1601To1970, &year, &out->month, &out->day_of_month);
    out->year = static_cast<int32_t>(year);
    // Sunday is 0, so day 0 gives 1.
    out->day_of_week = static_cast<int32_t>((days + 1) % 7);  // 1601-01-01 was a Monday
    out->hour = static_cast<int32_t>(second_of_day / 3600);
    out->minute = static_cast<int32_t>(second_of_day / 60 % 60);
    out->second = static_cast<int32_t>(second_of_day % 60);
    out->millisecond = millisecond;
    return;
  }
  int64_t since_unix_epoch = microseconds_ - kUnixEpochOffset;
  int64_t seconds = since_unix_epoch / kMicrosecondsPerSecond;
  // For -1500000 the division gives -1 with remainder -500000, so the second becomes -2.
  if (since_unix_epoch % kMicrosecondsPerSecond < 0) --seconds;  // toward the earlier second
  time_t unix_seconds = static_cast<time_t>(seconds);
  tm local;
  if (localtime_r(&unix_seconds, &local) == nullptr) return;
  int64_t year = int64_t{local.tm_year} + 1900;
  // `out` is still cleared at this point, so a year outside 16 bits yields empty fields, not
  // partly filled ones.
  if (year < 0 || year > 65535) return;
  out->year = static_cast<int32_t>(year);
  out->month = local.tm_mon + 1;
  out->day_of_week = local.tm_wday;
  out->day_of_month = local.tm_mday;
  out->hour = local.tm_hour;
  out->minute = local.tm_min;
  out->second = local.tm_sec;
  out->millisecond = millisecond;
}

}  // namespace base
