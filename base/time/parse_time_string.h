// Free-form date and time text into microseconds since the Unix epoch, and the calendar
// arithmetic behind it.
//
//   int64_t us = 0;
//   if (base::ParseTimeString("Tue, 15 Nov 1994 08:12:31 GMT", /*assume_utc=*/true, &us) == 0) ...
//   base::ParseTimeString("11/15/94 1:05 PM", /*assume_utc=*/false, &us);  // local time
//
// The parser reads the layouts of mail and web headers, logs, build stamps and user input at once:
// month and weekday names, numeric dates with slashes or dashes in either order (month first when
// both orders are possible), ISO 8601 dates with a T before the time, times with optional
// seconds, fraction and AM/PM, a small table of named zones and numeric offsets. Text without a
// zone is UTC when asked, else local time. Pure functions, except that local time reads the
// process's time-zone settings; any thread may call.

#ifndef BASE_TIME_PARSE_TIME_STRING_H_
#define BASE_TIME_PARSE_TIME_STRING_H_

#include <stdint.h>

namespace base {

// Calendar fields of a parsed time; the offsets say how far the fields are east of UTC.
struct ParsedTimeFields {
  int32_t usec = 0;  // 0..999999
  int32_t sec = 0;
  int32_t min = 0;
  int32_t hour = 0;
  int32_t mday = 0;
  int32_t month = 0;  // 0 = January
  int16_t year = 0;
  int8_t wday = 0;              // 0 = Sunday
  int16_t yday = 0;             // 0 = January 1
  int32_t utc_offset = 0;       // seconds east of UTC
  int32_t daylight_offset = 0;  // extra seconds of daylight-saving time
};

// 0 and the microseconds since 1970-01-01 00:00:00 UTC in `*out`, or -1 with `*out` unwritten:
// for a null or empty text, more than 1001 tokens, a missing month, day or year, or a year above
// 32767. `text` is NUL-terminated.
int ParseTimeString(const char* text, bool assume_utc, int64_t* out);

// Brings every field into range and folds both offsets into the time (they become 0, the fields
// then describe UTC); sets `yday` and `wday`.
void CarryParsedTime(ParsedTimeFields* fields);

// The microseconds since the Unix epoch of the fields (offsets applied); `fields` is unchanged.
int64_t ParsedTimeToMicroseconds(const ParsedTimeFields& fields);

bool IsLeapYear(int64_t year);

}  // namespace base

#endif  // BASE_TIME_PARSE_TIME_STRING_H_
