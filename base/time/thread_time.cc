/*
 * Reads POSIX processor-time clocks as whole microseconds; a clock that cannot be found or read
 * gives the zero time, indistinguishable from no processor time used.
 */
#include "base/time/thread_time.h"

#include <time.h>

namespace base {

namespace {

int64_t ReadClockMicroseconds(clockid_t clock) {
  timespec now;
  if (clock_gettime(clock, &now) != 0) return 0;
  // Nanoseconds are truncated: 2 s and 1,999 ns give 2,000,001.
  return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

ThreadTime ThreadTime::Now() { return ThreadTime(ReadClockMicroseconds(CLOCK_THREAD_CPUTIME_ID)); }

ThreadTime ThreadTime::ForThread(pthread_t thread) {
  clockid_t clock;
  if (pthread_getcpuclockid(thread, &clock) != 0) return ThreadTime();
  return ThreadTime(ReadClockMicroseconds(clock));
}

bool ThreadTime::IsSupported() {
  static const bool supported = [] {
    timespec resolution;
    return clock_getres(CLOCK_THREAD_CPUTIME_ID, &resolution) == 0;
  }();
  return supported;
}

}  // namespace base
