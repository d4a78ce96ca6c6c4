// The pieces of the clocks (base/time/clocks.cc) that tests drive with their own sources.

#ifndef BASE_TIME_INTERNAL_CLOCK_INTERNALS_H_
#define BASE_TIME_INTERNAL_CLOCK_INTERNALS_H_

#include <stdint.h>

#include <atomic>

#include "base/sync/lock_word.h"
#include "base/time/cpu_info.h"

namespace base::internal {

// Raw performance-counter counts to microseconds at `frequency` counts per second, without
// overflow for any non-negative count.
int64_t PerformanceCountToMicroseconds(int64_t count, int64_t frequency);

// The rollover-protected millisecond clock over a 32-bit millisecond counter. `state` holds the
// top 8 bits of the last reading (bits 24-31) and a 16-bit rollover count (bits 0-15), read and
// replaced as one word. Gives microseconds, saturating.
int64_t ExtendedMillisecondNow(std::atomic<uint32_t>* state, uint32_t (*read_milliseconds)());

// True for the processors whose time-stamp counter must not back the clocks.
bool IsTscExcludedProcessor(const CpuInfo& cpu);

// The wall clock: a reading of the monotonic clock plus a calibrated base (base ticks, base time),
// recalibrated against the system time when more than a minute has passed. The two base words
// are written under a sequence lock, so a reader never combines the ticks of one calibration with
// the time of another.
class WallClock {
 public:
  struct Calibration {
    int64_t base_ticks;  // monotonic microseconds
    int64_t base_time;   // microseconds since 1601; 0 until the first calibration
  };

  // `monotonic_now` gives monotonic microseconds, `system_file_time` the system time in
  // 100-nanosecond units since 1601.
  constexpr WallClock(int64_t (*monotonic_now)(), int64_t (*system_file_time)())
      : monotonic_now_(monotonic_now), system_file_time_(system_file_time) {}

  // Microseconds since 1601.
  int64_t Now();

  // Reads both clocks, stores them as the new base and answers it. Any thread.
  Calibration Calibrate();

  // The current base, consistent as a pair.
  Calibration Load() const;

 private:
  int64_t (*monotonic_now_)();
  int64_t (*system_file_time_)();
  LockWord writer_lock_;               // one calibration at a time
  std::atomic<uint32_t> sequence_{0};  // odd while a calibration is being written
  std::atomic<int64_t> base_ticks_{0};
  std::atomic<int64_t> base_time_{0};
};

// Whether a signed 32-bit value fits in 16 unsigned bits; `*value16` is the value, or 0xFFFF
// when it does not fit.
bool FitsInUnsigned16(int32_t value, uint16_t* value16);

}  // namespace base::internal

#endif  // BASE_TIME_INTERNAL_CLOCK_INTERNALS_H_
