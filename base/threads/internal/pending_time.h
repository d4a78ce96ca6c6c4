// Stand-in for the time values of the platform library while they are being written elsewhere:
// the monotonic clock in microseconds and saturating addition. Replaced by base/time once that
// lands; nothing outside base/threads and base/tasks uses it.

#ifndef BASE_THREADS_INTERNAL_PENDING_TIME_H_
#define BASE_THREADS_INTERNAL_PENDING_TIME_H_

#include <stdint.h>
#include <time.h>

#include <limits>

namespace base::internal {

inline constexpr int64_t kMaxMicros = std::numeric_limits<int64_t>::max();

inline int64_t MonotonicNowMicros() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

inline int64_t SaturatedAddMicros(int64_t value, int64_t delta) {
  int64_t sum;
  if (__builtin_add_overflow(value, delta, &sum)) return delta >= 0 ? kMaxMicros : -kMaxMicros;
  return sum;
}

}  // namespace base::internal

#endif  // BASE_THREADS_INTERNAL_PENDING_TIME_H_
