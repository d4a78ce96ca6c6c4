// Saturating and checked 64-bit arithmetic, the arithmetic of every time value.
//
//   int64_t later = base::SaturatedAdd64(deadline, delay);   // never wraps
//
// A sum or difference that does not fit saturates to INT64_MAX, or to -INT64_MAX (one above the
// most negative integer) on the negative side, so that an infinitely distant time stays
// infinitely distant. The checked forms carry a validity flag instead. Pure functions; any thread.

#ifndef BASE_TIME_SATURATED_ARITHMETIC_H_
#define BASE_TIME_SATURATED_ARITHMETIC_H_

#include <stdint.h>

#include <limits>

namespace base {

inline constexpr int64_t kSaturatedMax = std::numeric_limits<int64_t>::max();
inline constexpr int64_t kSaturatedMin = -kSaturatedMax;

// The intermediate form of checked arithmetic. An invalid pair made by an operation carries 0.
struct CheckedTimeValue {
  bool valid;
  int64_t value;
};

// The wrapping sum, valid exactly when no signed overflow happened; {false, 0} for an invalid
// input.
constexpr CheckedTimeValue CheckedAdd64(CheckedTimeValue pair, int64_t delta) {
  if (!pair.valid) return {false, 0};
  int64_t sum =
      static_cast<int64_t>(static_cast<uint64_t>(pair.value) + static_cast<uint64_t>(delta));
  // A sum overflows when its sign differs from the signs of both operands.
  bool overflow = ((sum ^ pair.value) & (sum ^ delta)) < 0;
  return {!overflow, sum};
}

// The wrapping difference, valid exactly when no signed overflow happened; {false, 0} for an
// invalid input.
constexpr CheckedTimeValue CheckedSub64(CheckedTimeValue pair, int64_t delta) {
  if (!pair.valid) return {false, 0};
  int64_t difference =
      static_cast<int64_t>(static_cast<uint64_t>(pair.value) - static_cast<uint64_t>(delta));
  // A difference overflows when the operands' signs differ and the result's sign differs from
  // the minuend's.
  bool overflow = ((pair.value ^ delta) & (difference ^ pair.value)) < 0;
  return {!overflow, difference};
}

// value + delta; on overflow INT64_MAX for a delta that is not negative, else -INT64_MAX.
constexpr int64_t SaturatedAdd64(int64_t value, int64_t delta) {
  CheckedTimeValue sum = CheckedAdd64({true, value}, delta);
  if (sum.valid) return sum.value;
  return delta >= 0 ? kSaturatedMax : kSaturatedMin;
}

// value - delta; on overflow INT64_MAX for a negative delta, else -INT64_MAX.
constexpr int64_t SaturatedSub64(int64_t value, int64_t delta) {
  CheckedTimeValue difference = CheckedSub64({true, value}, delta);
  if (difference.valid) return difference.value;
  return delta < 0 ? kSaturatedMax : kSaturatedMin;
}

}  // namespace base

#endif  // BASE_TIME_SATURATED_ARITHMETIC_H_
