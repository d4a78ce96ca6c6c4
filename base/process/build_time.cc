#include "base/process/build_time.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace base {
namespace {

constexpr char kBuildTimeText[] = __DATE__ " " __TIME__;
// Microseconds from 1601 to the Unix epoch.
constexpr int64_t kEpochOffsetMicroseconds = 0x295E9648864000;

}  // namespace

WallTime ParseBuildTimeText(const char* text) {
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  char month[4] = {};
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (sscanf(text, "%3s %d %d %d:%d:%d", month, &day, &year, &hour, &minute, &second) != 6) {
    return WallTime();
  }
  const char* found = strstr(kMonths, month);
  if (found == nullptr || strlen(month) != 3 || (found - kMonths) % 3 != 0) return WallTime();
  struct tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = static_cast<int>((found - kMonths) / 3);
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return WallTime();
  time_t seconds = timegm(&fields);
  if (seconds == static_cast<time_t>(-1)) return WallTime();
  return WallTime::FromMicrosecondsSince1601(static_cast<int64_t>(seconds) * 1000000 +
                                             kEpochOffsetMicroseconds);
}

WallTime GetBuildTime() { return ParseBuildTimeText(kBuildTimeText); }

}  // namespace base
