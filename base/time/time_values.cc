/*
 * Converts microsecond counts to and from seconds, milliseconds, Unix time, script time and file
 * time, and aligns monotonic times to a grid. Doubles coming in pass through ClampedMicroseconds
 * before any epoch offset is added with saturation. Wall times going out are tested for the null
 * and maximum times first, because the arithmetic would turn those markers into ordinary numbers.
 * Integer results truncate toward zero unless a method rounds up.
 */
#include "base/time/time_values.h"

#include <math.h>

#include <limits>

namespace base {

namespace {

constexpr int64_t kMicrosecondsPerMillisecond = 1000;
constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int64_t kMicrosecondsPerMinute = 60 * kMicrosecondsPerSecond;
constexpr int64_t kMicrosecondsPerHour = 60 * kMicrosecondsPerMinute;
constexpr int64_t kMicrosecondsPerDay = 24 * kMicrosecondsPerHour;
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A microsecond count from a double, truncated and clamped; not-a-number gives 0.
int64_t ClampedMicroseconds(double microseconds) {
  // Not-a-number fails both range comparisons below, and converting it to an integer is undefined,
  // so it must be caught first.
  if (isnan(microseconds)) return 0;
  // 2^63 is the first double above INT64_MAX.
  if (microseconds >= 9223372036854775808.0) return kSaturatedMax;
  if (microseconds <= -9223372036854775808.0) return kSaturatedMin;
  int64_t value = static_cast<int64_t>(microseconds);
  return value < kSaturatedMin ? kSaturatedMin : value;
}

// A whole count of units in 32 bits. Note: hours and minutes of long durations exceed 32 bits;
// they saturate like the rest of the time arithmetic instead of wrapping.
int32_t ToInt32Units(int64_t microseconds, int64_t per_unit) {
  // The maximum needs its own test because dividing it can give a count that fits: in days it
  // would be 106,751,991 instead of the largest value.
  if (microseconds == kSaturatedMax) return kInt32Max;
  int64_t units = microseconds / per_unit;
  if (units > kInt32Max) return kInt32Max;
  if (units < -kInt32Max) return -kInt32Max;
  return static_cast<int32_t>(units);
}

}  // namespace

Duration Duration::FromSecondsDouble(double seconds) {
  return Duration(ClampedMicroseconds(seconds * kMicrosecondsPerSecond));
}

int32_t Duration::ToDays() const { return ToInt32Units(microseconds_, kMicrosecondsPerDay); }

int32_t Duration::ToHours() const { return ToInt32Units(microseconds_, kMicrosecondsPerHour); }

int32_t Duration::ToMinutes() const { return ToInt32Units(microseconds_, kMicrosecondsPerMinute); }

int64_t Duration::ToSeconds() const {
  return IsMax() ? kSaturatedMax : microseconds_ / kMicrosecondsPerSecond;
}

double Duration::ToSecondsDouble() const {
  return IsMax() ? kInfinity : static_cast<double>(microseconds_) / kMicrosecondsPerSecond;
}

int64_t Duration::ToMilliseconds() const {
  return IsMax() ? kSaturatedMax : microseconds_ / kMicrosecondsPerMillisecond;
}

double Duration::ToMillisecondsDouble() const {
  return IsMax() ? kInfinity : static_cast<double>(microseconds_) / kMicrosecondsPerMillisecond;
}

int64_t Duration::ToMillisecondsCeiling() const {
  if (IsMax()) return kSaturatedMax;
  // Division truncates toward zero, which is already the ceiling of a negative quotient.
  if (microseconds_ <= 0) return microseconds_ / kMicrosecondsPerMillisecond;
  // Adding 999 first would overflow only within 999 of the maximum, where the result is known.
  if (microseconds_ > kSaturatedMax - 999) return kSaturatedMax / kMicrosecondsPerMillisecond + 1;
  // 1,001 becomes 2,000 and gives 2, while an exact 1,000 becomes 1,999 and stays 1.
  return (microseconds_ + 999) / kMicrosecondsPerMillisecond;
}

std::ostream& WriteDuration(std::ostream& stream, Duration duration) {
  return stream << duration.ToSecondsDouble() << " s";
}

WallTime WallTime::FromFileTime(uint64_t file_time) {
  if (file_time == 0) return WallTime();
  if (file_time == ~uint64_t{0}) return Max();
  return WallTime(static_cast<int64_t>(file_time) / 10);
}

int64_t WallTime::ToUnixSeconds() const {
  if (IsNull()) return 0;
  // Finite times within one epoch offset of the maximum already answer the largest value here,
  // whereas ToUnixMilliseconds still divides them.
  if (microseconds_ >= kSaturatedMax - kUnixEpochOffset) return kSaturatedMax;
  return SaturatedSub64(microseconds_, kUnixEpochOffset) / kMicrosecondsPerSecond;
}

double WallTime::ToUnixSecondsDouble() const {
  if (IsNull()) return 0.0;
  if (IsMax()) return kInfinity;
  return static_cast<double>(SaturatedSub64(microseconds_, kUnixEpochOffset)) /
         kMicrosecondsPerSecond;
}

int64_t WallTime::ToUnixMilliseconds() const {
  if (IsNull()) return 0;
  if (IsMax()) return kSaturatedMax;
  return SaturatedSub64(microseconds_, kUnixEpochOffset) / kMicrosecondsPerMillisecond;
}

double WallTime::ToScriptTime() const {
  if (IsNull()) return 0.0;
  if (IsMax()) return kInfinity;
  return static_cast<double>(SaturatedSub64(microseconds_, kUnixEpochOffset)) /
         kMicrosecondsPerMillisecond;
}

WallTime WallTime::FromUnixSecondsDouble(double seconds) {
  // Only an exact zero is taken as not set; 1e-9 truncates to 0 microseconds and gives the Unix
  // epoch.
  if (seconds == 0.0 || isnan(seconds)) return WallTime();
  return WallTime(
      SaturatedAdd64(Duration::FromSecondsDouble(seconds).ToMicroseconds(), kUnixEpochOffset));
}

WallTime WallTime::FromScriptTime(double milliseconds) {
  if (isnan(milliseconds)) return WallTime();
  return WallTime(SaturatedAdd64(ClampedMicroseconds(milliseconds * kMicrosecondsPerMillisecond),
                                 kUnixEpochOffset));
}

MonotonicTime MonotonicTime::AlignToNextTick(MonotonicTime phase, Duration interval) const {
  // The remainder takes the sign of the dividend: with interval 10 and this time at 25, phase 40
  // leaves 5 and phase 3 leaves -2. A zero interval would divide by zero.
  int64_t offset = SaturatedSub64(phase.microseconds_, microseconds_) % interval.ToMicroseconds();
  // A phase in the past leaves a step back to the previous grid point, so one interval moves it
  // forwards: -2 becomes 8, and 25 aligns to 33. A zero offset means the time is already on the
  // grid and must stay.
  if (offset != 0 && phase < *this) offset = SaturatedAdd64(offset, interval.ToMicroseconds());
  return MonotonicTime(SaturatedAdd64(microseconds_, offset));
}

}  // namespace base
