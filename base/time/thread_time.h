// ThreadTime: the processor time a thread has consumed, in microseconds.
//
//   base::ThreadTime before = base::ThreadTime::Now();
//   Work();
//   base::Duration cpu = base::ThreadTime::Now() - before;
//
// Read from the operating system's per-thread processor-time clock. Any thread may read its own
// clock or another thread's.

#ifndef BASE_TIME_THREAD_TIME_H_
#define BASE_TIME_THREAD_TIME_H_

#include <pthread.h>
#include <stdint.h>

#include <compare>

#include "base/time/time_values.h"

namespace base {

class ThreadTime {
 public:
  constexpr ThreadTime() = default;
  static constexpr ThreadTime FromMicroseconds(int64_t microseconds) {
    return ThreadTime(microseconds);
  }

  // The calling thread's processor time.
  static ThreadTime Now();
  // The processor time of `thread`; 0 when it cannot be read (an ended thread).
  static ThreadTime ForThread(pthread_t thread);
  // True when the per-thread clock can be read; computed once per process.
  static bool IsSupported();

  constexpr int64_t ToMicroseconds() const { return microseconds_; }
  constexpr Duration operator-(ThreadTime other) const {
    return Duration::FromMicroseconds(SaturatedSub64(microseconds_, other.microseconds_));
  }
  constexpr auto operator<=>(const ThreadTime&) const = default;

 private:
  constexpr explicit ThreadTime(int64_t microseconds) : microseconds_(microseconds) {}

  int64_t microseconds_ = 0;
};

}  // namespace base

#endif  // BASE_TIME_THREAD_TIME_H_
