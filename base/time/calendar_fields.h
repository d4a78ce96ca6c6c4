// CalendarFields: a time broken into calendar fields, the form of WallTime::FromCalendarFields
// and WallTime::ToCalendarFields (base/time/time_values.h). A plain value.

#ifndef BASE_TIME_CALENDAR_FIELDS_H_
#define BASE_TIME_CALENDAR_FIELDS_H_

#include <stdint.h>

namespace base {

struct CalendarFields {
  int32_t year;
  int32_t month;         // 1-12
  int32_t day_of_week;   // 0-6, 0 = Sunday
  int32_t day_of_month;  // 1-31
  int32_t hour;          // 0-23
  int32_t minute;        // 0-59
  int32_t second;        // 0-60, allowing a leap second
  int32_t millisecond;   // 0-999

  // True when every field but the year lies in its range (any negative field fails). The day of
  // the month is not checked against the month's length.
  bool IsInRange() const {
    return static_cast<uint32_t>(month - 1) <= 11 && static_cast<uint32_t>(day_of_week) <= 6 &&
           static_cast<uint32_t>(day_of_month - 1) <= 30 && static_cast<uint32_t>(hour) <= 23 &&
           static_cast<uint32_t>(minute) <= 59 && static_cast<uint32_t>(second) <= 60 &&
           static_cast<uint32_t>(millisecond) <= 999;
  }

  friend bool operator==(const CalendarFields&, const CalendarFields&) = default;
};

}  // namespace base

#endif  // BASE_TIME_CALENDAR_FIELDS_H_
