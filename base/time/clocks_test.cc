#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "base/time/internal/clock_internals.h"
#include "base/time/time_values.h"

namespace base {
namespace {

// A millisecond counter the test sets.
std::atomic<uint32_t> g_fake_milliseconds{0};
uint32_t ReadFakeMilliseconds() { return g_fake_milliseconds.load(); }

TEST(ExtendedMillisecondClockTest, CountsEachRolloverOnce) {
  std::atomic<uint32_t> state{0};
  g_fake_milliseconds = 0xFF000010;
  EXPECT_EQ(internal::ExtendedMillisecondNow(&state, &ReadFakeMilliseconds),
            int64_t{0xFF000010} * 1000);
  g_fake_milliseconds = 0x00000005;  // the counter wrapped
  int64_t after = internal::ExtendedMillisecondNow(&state, &ReadFakeMilliseconds);
  EXPECT_EQ(after, (int64_t{0x00000005} + (int64_t{1} << 32)) * 1000);
  EXPECT_EQ(internal::ExtendedMillisecondNow(&state, &ReadFakeMilliseconds), after);
  g_fake_milliseconds = 0x01000000;
  EXPECT_EQ(internal::ExtendedMillisecondNow(&state, &ReadFakeMilliseconds),
            (int64_t{0x01000000} + (int64_t{1} << 32)) * 1000);
}

TEST(PerformanceCounterTest, SplitFormulaAgreesAndDoesNotOverflow) {
  constexpr int64_t kFrequency = 3579545;        // an odd frequency exercises the remainder
  constexpr int64_t kThreshold = 9223372036854;  // INT64_MAX / 1,000,000
  for (int64_t count : {kThreshold - 1, kThreshold, kThreshold + 1}) {
    SCOPED_TRACE(count);
    __int128 exact = static_cast<__int128>(count) * 1000000 / kFrequency;
    EXPECT_EQ(internal::PerformanceCountToMicroseconds(count, kFrequency),
              static_cast<int64_t>(exact));
  }
  int64_t huge = int64_t{1} << 62;
  EXPECT_EQ(internal::PerformanceCountToMicroseconds(huge, 1000000000),
            static_cast<int64_t>(static_cast<__int128>(huge) * 1000000 / 1000000000));
  EXPECT_EQ(internal::PerformanceCountToMicroseconds(12345, 0), 0);
}

TEST(CpuExclusionTest, OnlyFamily15OfTheExcludedVendor) {
  struct Case {
    const char* vendor;
    uint32_t signature;
    bool excluded;
  } cases[] = {
      {"AuthenticAMD", 0x00000F00, true},
      {"AuthenticAMD", 0x00800F11, true},  // the extended family does not matter
      {"AuthenticAMD", 0x00000600, false},
      {"GenuineIntel", 0x00000F00, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vendor);
    static const Case* current;
    current = &c;
    CpuInfo cpu(
        [](uint32_t leaf, uint32_t) {
          CpuInfo::Registers registers{};
          if (leaf == 0) {
            registers.eax = 1;
            memcpy(&registers.ebx, current->vendor, 4);
            memcpy(&registers.edx, current->vendor + 4, 4);
            memcpy(&registers.ecx, current->vendor + 8, 4);
          } else if (leaf == 1) {
            registers.eax = current->signature;
          }
          return registers;
        },
        [] { return uint64_t{0}; });
    EXPECT_EQ(internal::IsTscExcludedProcessor(cpu), c.excluded);
  }
}

// Clocks the wall-clock tests drive: monotonic microseconds and system file time.
thread_local int64_t t_fake_ticks = 0;
thread_local int64_t t_fake_file_time = 0;
std::atomic<int> g_system_reads{0};
int64_t FakeTicks() { return t_fake_ticks; }
int64_t FakeFileTime() {
  ++g_system_reads;
  return t_fake_file_time;
}

TEST(WallClockTest, RecalibratesOnlyAfterAMinute) {
  internal::WallClock clock(&FakeTicks, &FakeFileTime);
  g_system_reads = 0;
  t_fake_ticks = 1000000;
  t_fake_file_time = int64_t{500000000} * 10;
  EXPECT_EQ(clock.Now(), 500000000);
  EXPECT_EQ(g_system_reads, 1);

  t_fake_ticks += 59000000;  // 59 s later: the base still holds
  t_fake_file_time += int64_t{70000000} * 10;
  EXPECT_EQ(clock.Now(), 500000000 + 59000000);
  EXPECT_EQ(g_system_reads, 1);

  t_fake_ticks += 2000000;  // 61 s after calibration: read the system time again
  EXPECT_EQ(clock.Now(), 570000000);
  EXPECT_EQ(g_system_reads, 2);
  internal::WallClock::Calibration base = clock.Load();
  EXPECT_EQ(base.base_ticks, t_fake_ticks);
  EXPECT_EQ(base.base_time, 570000000);
}

TEST(WallClockTest, ReadersNeverMixTwoCalibrations) {
  // Every calibration the writer makes has base time = base ticks + kOffset, and the reader's
  // own monotonic clock stands still, so every reading must be its ticks + kOffset exactly. A
  // reader that took the ticks of one calibration and the time of another would see otherwise.
  constexpr int64_t kOffset = 123456789;
  constexpr int64_t kReaderTicks = 50000000;
  internal::WallClock clock(&FakeTicks, &FakeFileTime);
  t_fake_ticks = kReaderTicks;
  t_fake_file_time = (kReaderTicks + kOffset) * 10;
  clock.Calibrate();
  std::atomic<bool> writer_done{false};
  std::thread writer([&] {
    for (int64_t ticks = 1; ticks < 2000000; ++ticks) {
      t_fake_ticks = ticks * 20;  // stays below the reader's ticks, within a minute of them
      t_fake_file_time = (t_fake_ticks + kOffset) * 10;
      clock.Calibrate();
    }
    writer_done = true;
  });
  int64_t mixed = 0;
  int64_t readings = 0;
  while (!writer_done || readings < 1000) {
    if (clock.Now() != kReaderTicks + kOffset) ++mixed;
    ++readings;
  }
  writer.join();
  EXPECT_EQ(mixed, 0) << "of " << readings << " readings";
}

TEST(ClocksTest, MonotonicClockIsChosenOnceAndNeverGoesBack) {
  int kind = MonotonicTime::ClockKind();
  EXPECT_TRUE(kind == 3 || kind == 4);
  EXPECT_EQ(MonotonicTime::UsesPerformanceCounter(), kind == 3);
  MonotonicTime previous = MonotonicTime::Now();
  for (int i = 0; i < 10000; ++i) {
    MonotonicTime now = MonotonicTime::Now();
    ASSERT_GE(now, previous);
    previous = now;
  }
  EXPECT_EQ(MonotonicTime::AtUnixEpoch(), MonotonicTime::AtUnixEpoch());
}

TEST(ClocksTest, WallClockFollowsTheSystemTime) {
  int64_t system_seconds = time(nullptr);
  WallTime now = WallTime::Now();
  WallTime read = WallTime::ReadSystemClock();
  EXPECT_GE(read, now - Duration::FromSeconds(1));
  EXPECT_NEAR(now.ToUnixSeconds(), system_seconds, 5);
  // The monotonic reading at the Unix epoch maps the two clocks onto each other.
  Duration since_epoch = MonotonicTime::Now() - MonotonicTime::AtUnixEpoch();
  EXPECT_NEAR(since_epoch.ToSeconds(), WallTime::Now().ToUnixSeconds(), 5);
}

}  // namespace
}  // namespace base
