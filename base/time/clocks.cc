// The wall clock and the monotonic clock.
//
// The monotonic clock is chosen once per process: the performance counter (on Linux the
// nanosecond monotonic clock) when the processor has an invariant time-stamp counter and is not
// one whose counter is excluded, else a rollover-protected 32-bit millisecond counter. The wall
// clock is the monotonic clock plus a base calibrated against the system time, recalibrated when
// more than a minute has passed since the last calibration.

#include <sched.h>
#include <time.h>

#include "base/memory/lazy_instance.h"
#include "base/sync/held_lock.h"
#include "base/time/cpu_info.h"
#include "base/time/internal/clock_internals.h"
#include "base/time/time_values.h"

namespace base {

namespace internal {

int64_t PerformanceCountToMicroseconds(int64_t count, int64_t frequency) {
  if (frequency <= 0) return 0;
  constexpr int64_t kMicrosecondsPerSecond = 1000000;
  if (count <= kSaturatedMax / kMicrosecondsPerSecond) {
    return count * kMicrosecondsPerSecond / frequency;
  }
  // Split to avoid the overflow of count x 1,000,000.
  int64_t whole = count / frequency;
  int64_t rest = count - whole * frequency;
  return whole * kMicrosecondsPerSecond + rest * kMicrosecondsPerSecond / frequency;
}

int64_t ExtendedMillisecondNow(std::atomic<uint32_t>* state, uint32_t (*read_milliseconds)()) {
  for (;;) {
    uint32_t seen = state->load(std::memory_order_acquire);
    uint32_t milliseconds = read_milliseconds();
    uint32_t top = milliseconds >> 24;
    uint32_t rollovers = seen & 0xFFFF;
    if (top < (seen >> 24)) rollovers = (rollovers + 1) & 0xFFFF;
    uint32_t updated = (top << 24) | rollovers;
    // Two threads that see the same rollover count it once: the loser of the swap starts over
    // with the winner's word.
    if (updated != seen &&
        !state->compare_exchange_strong(seen, updated, std::memory_order_acq_rel)) {
      continue;
    }
    int64_t extended = int64_t{milliseconds} + (int64_t{rollovers} << 32);
    return extended > kSaturatedMax / 1000 ? kSaturatedMax : extended * 1000;
  }
}

bool IsTscExcludedProcessor(const CpuInfo& cpu) {
  // Family 15 of this vendor has a counter whose rate changes with the processor's power state.
  static constexpr char kExcludedVendor[] = "AuthenticAMD";
  return cpu.vendor().size() == 12 && cpu.vendor() == kExcludedVendor && cpu.family() == 15;
}

int64_t WallClock::Now() {
  Calibration calibration = Load();
  if (calibration.base_time == 0) calibration = Calibrate();
  for (;;) {
    int64_t ticks = SaturatedAdd64(monotonic_now_(), 0);
    int64_t elapsed = ticks - calibration.base_ticks;
    if (Duration::FromMicroseconds(elapsed).ToMilliseconds() >= 60001) {
      calibration = Calibrate();
      continue;
    }
    return SaturatedAdd64(calibration.base_time, elapsed);
  }
}

WallClock::Calibration WallClock::Calibrate() {
  HeldLock held(&writer_lock_);
  Calibration calibration;
  calibration.base_ticks = SaturatedAdd64(monotonic_now_(), 0);
  calibration.base_time = system_file_time_() / 10;
  // The odd sequence is published before either word: a reader that sees a new word sees the
  // sequence change too (each word's release store carries the odd sequence with it).
  uint32_t sequence = sequence_.load(std::memory_order_relaxed);
  sequence_.store(sequence + 1, std::memory_order_relaxed);
  base_ticks_.store(calibration.base_ticks, std::memory_order_release);
  base_time_.store(calibration.base_time, std::memory_order_release);
  sequence_.store(sequence + 2, std::memory_order_release);
  return calibration;
}

WallClock::Calibration WallClock::Load() const {
  for (;;) {
    uint32_t before = sequence_.load(std::memory_order_acquire);
    if (before & 1) {
      sched_yield();  // a calibration is being written
      continue;
    }
    // Acquire loads keep the second sequence read after the two words.
    Calibration calibration{base_ticks_.load(std::memory_order_acquire),
                            base_time_.load(std::memory_order_acquire)};
    if (sequence_.load(std::memory_order_relaxed) == before) return calibration;
  }
}

}  // namespace internal

namespace {

int64_t InitialMonotonicNow();

constinit std::atomic<int64_t (*)()> g_monotonic_now{&InitialMonotonicNow};
constinit std::atomic<int64_t> g_performance_frequency{0};
constinit std::atomic<uint32_t> g_rollover_state{0};

constexpr int64_t kNanosecondsPerSecond = 1000000000;

// The performance counter: the monotonic clock in nanoseconds, 0 when it cannot be read.
int64_t ReadPerformanceCounter() {
  timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return int64_t{now.tv_sec} * kNanosecondsPerSecond + now.tv_nsec;
}

int64_t QueryPerformanceFrequency() {
  timespec resolution;
  return clock_getres(CLOCK_MONOTONIC, &resolution) == 0 ? kNanosecondsPerSecond : 0;
}

// The system millisecond counter, wrapping every 2^32 milliseconds.
uint32_t ReadMillisecondCounter() {
  return static_cast<uint32_t>(ReadPerformanceCounter() / 1000000);
}

int64_t PerformanceCounterNow() {
  return internal::PerformanceCountToMicroseconds(
      ReadPerformanceCounter(), g_performance_frequency.load(std::memory_order_relaxed));
}

int64_t ExtendedMillisecondNow() {
  return internal::ExtendedMillisecondNow(&g_rollover_state, &ReadMillisecondCounter);
}

// Not locked: two threads may both select, and both store the same result.
void SelectMonotonicClock() {
  int64_t frequency = QueryPerformanceFrequency();
  CpuInfo cpu;
  int64_t (*selected)() = &ExtendedMillisecondNow;
  if (frequency > 0 && cpu.has_invariant_tsc() && !internal::IsTscExcludedProcessor(cpu)) {
    selected = &PerformanceCounterNow;
  }
  g_performance_frequency.store(frequency, std::memory_order_relaxed);
  g_monotonic_now.store(selected, std::memory_order_release);
}

int64_t InitialMonotonicNow() {
  SelectMonotonicClock();
  return g_monotonic_now.load(std::memory_order_acquire)();
}

void PrepareMonotonicClock() {
  if (g_monotonic_now.load(std::memory_order_acquire) == &InitialMonotonicNow) {
    SelectMonotonicClock();
  }
}

int64_t MonotonicNowRaw() { return g_monotonic_now.load(std::memory_order_acquire)(); }

// The system time in 100-nanosecond units since 1601.
int64_t SystemFileTime() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return int64_t{now.tv_sec} * 10000000 + now.tv_nsec / 100 + WallTime::kUnixEpochOffset * 10;
}

constinit internal::WallClock g_wall_clock(&MonotonicNowRaw, &SystemFileTime);

constinit LazySingletonWord g_unix_epoch_word;
int64_t g_unix_epoch_ticks = 0;

}  // namespace

WallTime WallTime::Now() { return WallTime(g_wall_clock.Now()); }

WallTime WallTime::ReadSystemClock() { return WallTime(g_wall_clock.Calibrate().base_time); }

MonotonicTime MonotonicTime::Now() { return MonotonicTime(SaturatedAdd64(MonotonicNowRaw(), 0)); }

bool MonotonicTime::UsesPerformanceCounter() {
  PrepareMonotonicClock();
  return g_monotonic_now.load(std::memory_order_acquire) == &PerformanceCounterNow;
}

int MonotonicTime::ClockKind() { return UsesPerformanceCounter() ? 3 : 4; }

Duration Duration::FromPerformanceCount(int64_t count) {
  PrepareMonotonicClock();
  return Duration(internal::PerformanceCountToMicroseconds(
      count, g_performance_frequency.load(std::memory_order_relaxed)));
}

MonotonicTime MonotonicTime::FromPerformanceCount(int64_t count) {
  return MonotonicTime(SaturatedAdd64(Duration::FromPerformanceCount(count).ToMicroseconds(), 0));
}

MonotonicTime MonotonicTime::AtUnixEpoch() {
  if (void* stored = g_unix_epoch_word.Get()) {
    return MonotonicTime(*static_cast<int64_t*>(stored));
  }
  if (g_unix_epoch_word.Claim()) {
    int64_t wall = WallTime::Now().ToMicrosecondsSince1601();
    int64_t ticks = MonotonicTime::Now().ToMicroseconds();
    g_unix_epoch_ticks = -SaturatedSub64(wall - WallTime::kUnixEpochOffset, ticks);
    g_unix_epoch_word.Publish(&g_unix_epoch_ticks);
  }
  return MonotonicTime(*static_cast<int64_t*>(g_unix_epoch_word.Get()));
}

}  // namespace base
