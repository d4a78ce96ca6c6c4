// Time values: Duration (a signed span), WallTime (a point on the calendar clock) and
// MonotonicTime (a point on a clock that never goes backwards).
//
//   base::MonotonicTime start = base::MonotonicTime::Now();
//   ...
//   base::Duration took = base::MonotonicTime::Now() - start;
//   int64_t ms = took.ToMilliseconds();
//   double script_time = base::WallTime::Now().ToScriptTime();
//
// Each is one signed 64-bit count of microseconds, and all arithmetic on them saturates (base/
// time/saturated_arithmetic.h): results that do not fit become INT64_MAX or -INT64_MAX. INT64_MAX
// is the maximum (infinite) duration or time, which conversions treat specially; it is not sticky
// under addition. WallTime counts from 1601-01-01 00:00:00 UTC, and its 0 is the null time (not
// set). The clocks behind the Now operations are described in base/time/clocks.cc. Values are
// plain integers, copied freely between threads; every operation may run on any thread.

#ifndef BASE_TIME_TIME_VALUES_H_
#define BASE_TIME_TIME_VALUES_H_

#include <stdint.h>

#include <compare>
#include <ostream>

#include "base/time/calendar_fields.h"
#include "base/time/saturated_arithmetic.h"

namespace base {

class Duration {
 public:
  constexpr Duration() = default;
  static constexpr Duration FromMicroseconds(int64_t microseconds) {
    return Duration(microseconds);
  }
  static constexpr Duration FromMilliseconds(int64_t milliseconds) {
    return Duration(SaturatedMultiply(milliseconds, 1000));
  }
  static constexpr Duration FromSeconds(int64_t seconds) {
    return Duration(SaturatedMultiply(seconds, 1000000));
  }
  // seconds x 1,000,000, truncated; clamped to [-INT64_MAX, INT64_MAX]; not-a-number gives 0.
  static Duration FromSecondsDouble(double seconds);
  // The conversion of a raw performance-counter difference (base/time/clocks.cc).
  static Duration FromPerformanceCount(int64_t count);
  static constexpr Duration Max() { return Duration(kSaturatedMax); }

  constexpr bool IsMax() const { return microseconds_ == kSaturatedMax; }
  constexpr bool IsZero() const { return microseconds_ == 0; }

  // The maximum duration converts to the largest value of the result (positive infinity for
  // doubles); other values divide, truncating toward zero.
  int32_t ToDays() const;
  int32_t ToHours() const;
  int32_t ToMinutes() const;
  int64_t ToSeconds() const;
  double ToSecondsDouble() const;
  int64_t ToMilliseconds() const;
  double ToMillisecondsDouble() const;
  // Rounded up: 1 microsecond is 1, -1 microsecond is 0, -1,500 microseconds is -1.
  int64_t ToMillisecondsCeiling() const;
  constexpr int64_t ToMicroseconds() const { return microseconds_; }

  constexpr Duration operator+(Duration other) const {
    return Duration(SaturatedAdd64(microseconds_, other.microseconds_));
  }
  constexpr Duration operator-(Duration other) const {
    return Duration(SaturatedSub64(microseconds_, other.microseconds_));
  }
  constexpr Duration operator-() const { return Duration(SaturatedSub64(0, microseconds_)); }
  constexpr Duration operator*(int64_t factor) const {
    return Duration(SaturatedMultiply(microseconds_, factor));
  }
  constexpr Duration operator/(int64_t divisor) const { return Duration(microseconds_ / divisor); }
  Duration& operator+=(Duration other) { return *this = *this + other; }
  Duration& operator-=(Duration other) { return *this = *this - other; }
  constexpr auto operator<=>(const Duration&) const = default;

 private:
  constexpr explicit Duration(int64_t microseconds) : microseconds_(microseconds) {}
  static constexpr int64_t SaturatedMultiply(int64_t value, int64_t factor) {
    int64_t product;
    if (!__builtin_mul_overflow(value, factor, &product)) return product;
    return (value < 0) != (factor < 0) ? kSaturatedMin : kSaturatedMax;
  }

  int64_t microseconds_ = 0;
};

// Writes the duration in seconds followed by " s".
std::ostream& WriteDuration(std::ostream& stream, Duration duration);
inline std::ostream& operator<<(std::ostream& stream, Duration duration) {
  return WriteDuration(stream, duration);
}

class WallTime {
 public:
  // The Unix epoch, 1970-01-01 00:00:00 UTC, in microseconds since 1601.
  static constexpr int64_t kUnixEpochOffset = 11644473600000000;

  constexpr WallTime() = default;  // the null time
  static constexpr WallTime FromMicrosecondsSince1601(int64_t microseconds) {
    return WallTime(microseconds);
  }
  static constexpr WallTime UnixEpoch() { return WallTime(kUnixEpochOffset); }
  static constexpr WallTime Max() { return WallTime(kSaturatedMax); }

  constexpr bool IsNull() const { return microseconds_ == 0; }
  constexpr bool IsMax() const { return microseconds_ == kSaturatedMax; }
  constexpr int64_t ToMicrosecondsSince1601() const { return microseconds_; }

  // The wall clock: the monotonic clock plus a base that is recalibrated against the system time
  // at most once a minute, so consecutive readings advance smoothly.
  static WallTime Now();
  // Recalibrates and answers the system time read directly.
  static WallTime ReadSystemClock();

  // From a count of 100-nanosecond units since 1601: 0 gives the null time, all ones the maximum
  // time, others are divided by 10.
  static WallTime FromFileTime(uint64_t file_time);

  // Unix and script times (script time is double milliseconds since the Unix epoch). The null
  // time converts to 0 and the maximum time to the largest value (positive infinity for doubles).
  int64_t ToUnixSeconds() const;
  double ToUnixSecondsDouble() const;
  int64_t ToUnixMilliseconds() const;
  double ToScriptTime() const;
  // 0 and not-a-number give the null time, not the Unix epoch.
  static WallTime FromUnixSecondsDouble(double seconds);
  // No special case: 0 gives the Unix epoch; not-a-number gives the null time.
  static WallTime FromScriptTime(double milliseconds);

  // From a free-form date and time text (base/time/parse_time_string.h): the text's own zone, or
  // else local time with `is_local` and UTC without. False for an empty text or one that does not
  // parse, with `*out` unwritten.
  static bool FromText(const char* text, bool is_local, WallTime* out);

  // From calendar fields in UTC or, with `is_local`, in the current time zone. Each field must
  // fit in 16 unsigned bits and name a valid date and time of years 1601 to 30827 (the day of the
  // week is not checked); otherwise `*out` is the null time and the answer false.
  static bool FromCalendarFields(bool is_local, const CalendarFields& fields, WallTime* out);
  // Into calendar fields in UTC or the current time zone; all fields are 0 for a negative time
  // or one that cannot be converted.
  void ToCalendarFields(bool is_local, CalendarFields* out) const;

  constexpr WallTime operator+(Duration delta) const {
    return WallTime(SaturatedAdd64(microseconds_, delta.ToMicroseconds()));
  }
  constexpr WallTime operator-(Duration delta) const {
    return WallTime(SaturatedSub64(microseconds_, delta.ToMicroseconds()));
  }
  constexpr Duration operator-(WallTime other) const {
    return Duration::FromMicroseconds(SaturatedSub64(microseconds_, other.microseconds_));
  }
  constexpr auto operator<=>(const WallTime&) const = default;

 private:
  constexpr explicit WallTime(int64_t microseconds) : microseconds_(microseconds) {}

  int64_t microseconds_ = 0;
};

class MonotonicTime {
 public:
  constexpr MonotonicTime() = default;
  static constexpr MonotonicTime FromMicroseconds(int64_t microseconds) {
    return MonotonicTime(microseconds);
  }
  static constexpr MonotonicTime Max() { return MonotonicTime(kSaturatedMax); }

  constexpr bool IsNull() const { return microseconds_ == 0; }
  constexpr bool IsMax() const { return microseconds_ == kSaturatedMax; }
  constexpr int64_t ToMicroseconds() const { return microseconds_; }

  // The monotonic clock, chosen once per process (base/time/clocks.cc).
  static MonotonicTime Now();
  // True when the clock is the high-resolution performance counter.
  static bool UsesPerformanceCounter();
  // 3 for the performance-counter clock, 4 for the extended millisecond clock.
  static int ClockKind();
  // The reading of a raw performance-counter value.
  static MonotonicTime FromPerformanceCount(int64_t count);
  // The monotonic reading that corresponds to the Unix epoch, computed once per process.
  static MonotonicTime AtUnixEpoch();

  // The first point at or after this one on the grid of `interval` (positive) through `phase`.
  MonotonicTime AlignToNextTick(MonotonicTime phase, Duration interval) const;

  constexpr MonotonicTime operator+(Duration delta) const {
    return MonotonicTime(SaturatedAdd64(microseconds_, delta.ToMicroseconds()));
  }
  constexpr MonotonicTime operator-(Duration delta) const {
    return MonotonicTime(SaturatedSub64(microseconds_, delta.ToMicroseconds()));
  }
  constexpr Duration operator-(MonotonicTime other) const {
    return Duration::FromMicroseconds(SaturatedSub64(microseconds_, other.microseconds_));
  }
  MonotonicTime& operator+=(Duration delta) { return *this = *this + delta; }
  constexpr auto operator<=>(const MonotonicTime&) const = default;

 private:
  constexpr explicit MonotonicTime(int64_t microseconds) : microseconds_(microseconds) {}

  int64_t microseconds_ = 0;
};

}  // namespace base

#endif  // BASE_TIME_TIME_VALUES_H_
