#include "base/process/process_usage_reader.h"

#include <string.h>
#include <time.h>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "base/windows/system_info.h"
#include "win/kernel/process_memory.h"

namespace base {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;

TEST(ProcessUsageReaderTest, CurrentProcessFiguresAreSane) {
  std::unique_ptr<ProcessUsageReader> usage = ProcessUsageReader::CreateForCurrentProcess();
  EXPECT_GT(usage->handle(), 2);  // a real handle, not the pseudo-handle
  const uint64_t resident = usage->ResidentBytes();
  EXPECT_GT(resident, 1 * kMiB);
  EXPECT_LT(resident, static_cast<uint64_t>(SystemInfo::PhysicalMemoryBytes()));
  EXPECT_GE(usage->PeakResidentBytes(), resident);
  EXPECT_GT(usage->PageFileBytes(), 0u);

  ResidentKib counts;
  ASSERT_TRUE(usage->ResidentPageCounts(&counts));
  const uint64_t counted = (counts.private_kb + counts.shareable_kb) * 1024;
  EXPECT_NEAR(static_cast<double>(counted), static_cast<double>(resident), resident * 0.25);
  EXPECT_LE(counts.shared_kb, counts.shareable_kb);

  // Each figure is a reading of its own and the working set moves between readings (in a small
  // process a few MiB is a large share of it): the bounds leave room for that.
  uint64_t adjusted = 0;
  ASSERT_TRUE(usage->SharedAdjustedBytes(&adjusted));
  EXPECT_GE(adjusted + 4 * kMiB, counts.private_kb * 1024 * 8 / 10);
  EXPECT_LE(adjusted, counted * 12 / 10 + 4 * kMiB);

  uint64_t private_bytes = 0, shared_bytes = 1;
  ASSERT_TRUE(usage->PrivateAndSharedBytes(&private_bytes, &shared_bytes));
  EXPECT_GT(private_bytes, 0u);
  EXPECT_EQ(shared_bytes % 4096, 0u);
  EXPECT_LE(shared_bytes, resident * 2);
}

TEST(ProcessUsageReaderTest, WorkingSetBeyondTheFirstBufferIsRead) {
  // 64 MiB of touched pages: more entries than the first buffer holds.
  std::vector<char> block(64 * kMiB);
  for (size_t i = 0; i < block.size(); i += 4096) block[i] = 1;
  std::unique_ptr<ProcessUsageReader> usage = ProcessUsageReader::CreateForCurrentProcess();
  ResidentKib counts;
  ASSERT_TRUE(usage->ResidentPageCounts(&counts));
  EXPECT_GE(counts.private_kb * 1024, 64 * kMiB);
}

TEST(ProcessUsageReaderTest, ReaderWithoutAProcessFails) {
  ProcessUsageReader usage(0);
  EXPECT_EQ(usage.ResidentBytes(), 0u);
  EXPECT_EQ(usage.PageFileBytes(), 0u);
  uint64_t private_bytes = 77;
  EXPECT_TRUE(usage.PrivateAndSharedBytes(&private_bytes, nullptr));  // no shared figure asked
  EXPECT_EQ(private_bytes, 77u);
  uint64_t shared_bytes = 0;
  EXPECT_FALSE(usage.PrivateAndSharedBytes(nullptr, &shared_bytes));
  ResidentKib counts;
  EXPECT_FALSE(usage.ResidentPageCounts(&counts));
  EXPECT_EQ(usage.ProcessorPercent(), 0);
}

// Fake working-set queries: one that always reports more entries than fit, and one that fails.
int g_queries = 0;
int AlwaysGrowing(intptr_t, void* buffer, uint32_t size) {
  ++g_queries;
  static_cast<uint64_t*>(buffer)[0] = size;  // always more entries than the buffer holds
  win::SetLastError(win::kErrorBadLength);
  return 0;
}
int Refusing(intptr_t, void*, uint32_t) {
  ++g_queries;
  win::SetLastError(win::kErrorInvalidHandle);
  return 0;
}
int SharedPages(intptr_t, void* buffer, uint32_t) {
  auto* block = static_cast<uint64_t*>(buffer);
  block[0] = 3;
  block[1] = 0x1000;                     // private
  block[2] = 0x2000 | 0x100 | (4 << 5);  // shared by four
  block[3] = 0x3000 | 0x100;             // shared, count 0: a whole page
  return 1;
}

TEST(ProcessUsageReaderTest, WorkingSetQueriesGiveUp) {
  internal::WorkingSetEntries entries;
  g_queries = 0;
  EXPECT_FALSE(internal::QueryWorkingSetEntries(&AlwaysGrowing, 0, &entries));
  EXPECT_EQ(g_queries, 5);
  g_queries = 0;
  EXPECT_FALSE(internal::QueryWorkingSetEntries(&Refusing, 0, &entries));
  EXPECT_EQ(g_queries, 1);
  ASSERT_TRUE(internal::QueryWorkingSetEntries(&SharedPages, 0, &entries));
  EXPECT_EQ(entries.usable, 3u);
  EXPECT_EQ(entries.block.size(), 4097u);  // the first buffer: 4096 entries
}

TEST(ProcessUsageReaderTest, ProcessorPercentComparesWithThePreviousReading) {
  std::unique_ptr<ProcessUsageReader> usage = ProcessUsageReader::CreateForCurrentProcess();
  EXPECT_EQ(usage->ProcessorPercent(), 0);  // the first reading, even with no time used yet
  // Burn 100 ms of processor time.
  timespec start, now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
  volatile uint64_t sink = 0;
  do {
    for (int i = 0; i < 100000; ++i) sink = sink + i;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  } while ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) < 100000000L);
  const double percent = usage->ProcessorPercent();
  EXPECT_GT(percent, 0);
  EXPECT_LE(percent, 100.0 * 1.5);  // a share of the whole machine (tick rounding aside)
}

}  // namespace
}  // namespace base
