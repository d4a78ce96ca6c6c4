#include "engine/html/timers/timer_arrays.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <vector>

#include "base/memory/memory_pressure_registry.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {
namespace {

// Larger than any span slot of the buffer partition: a mapped array.
constexpr uint64_t kMapped = runtime_base::kMaxBucketedSize + 4096;

class TimerArraysTest : public testing::Test {
 protected:
  void SetUp() override { ReleaseKeptTimerArrays(); }
  void TearDown() override { ReleaseKeptTimerArrays(); }
};

TEST_F(TimerArraysTest, OnlyMappedArraysAreKeptAndOnlyForTheirOwnSizeInPages) {
  // An array that fits a span goes back to the partition.
  void* small = AllocateTimerArray(runtime_base::kMaxBucketedSize);
  FreeTimerArray(small);
  EXPECT_EQ(KeptTimerArrayBytes(), 0u);

  void* mapped = AllocateTimerArray(kMapped);
  memset(mapped, 0xA5, kMapped);
  FreeTimerArray(mapped);
  EXPECT_EQ(KeptTimerArrayBytes(), kMapped);
  // A request of one more page is another array; one that rounds to the same pages is this one.
  void* larger = AllocateTimerArray(kMapped + 1);
  EXPECT_NE(larger, mapped);
  EXPECT_EQ(KeptTimerArrayBytes(), kMapped);
  void* same = AllocateTimerArray(kMapped - 100);
  EXPECT_EQ(same, mapped);
  EXPECT_EQ(KeptTimerArrayBytes(), 0u);
  FreeTimerArray(same);
  FreeTimerArray(larger);
  EXPECT_EQ(KeptTimerArrayBytes(), kMapped + (kMapped + 4096));
  FreeTimerArray(nullptr);
}

TEST_F(TimerArraysTest, TheThreadKeepsNoMoreArraysNorBytesThanItsBounds) {
  struct Case {
    const char* name;
    uint64_t bytes;
    int arrays;
    uint64_t kept;
  };
  const Case cases[] = {
      // Room for every byte: the count bounds what is kept.
      {"small mapped arrays", kMapped, kKeptTimerArrays + 3, kKeptTimerArrays * kMapped},
      // The bytes bound it: three of 5 MiB fit the 16 MiB, a fourth does not.
      {"5 MiB arrays", uint64_t{5} << 20, 4, uint64_t{15} << 20},
      {"an array above the bound", kKeptTimerArrayBytes + 4096, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<void*> arrays;
    for (int i = 0; i < c.arrays; ++i) arrays.push_back(AllocateTimerArray(c.bytes));
    for (void* array : arrays) FreeTimerArray(array);
    EXPECT_EQ(KeptTimerArrayBytes(), c.kept);
    ReleaseKeptTimerArrays();
    EXPECT_EQ(KeptTimerArrayBytes(), 0u);
  }
}

TEST_F(TimerArraysTest, AMemoryPressureNoticeGivesTheMainThreadsArraysBack) {
  const bool suppressed = base::MemoryPressureRegistry::AreNotificationsSuppressed();
  base::MemoryPressureRegistry::SetNotificationsSuppressed(false);
  FreeTimerArray(AllocateTimerArray(kMapped));
  ASSERT_EQ(KeptTimerArrayBytes(), kMapped);
  base::MemoryPressureRegistry::Notify(base::kMemoryPressureModerate);
  EXPECT_EQ(KeptTimerArrayBytes(), 0u);
  base::MemoryPressureRegistry::SetNotificationsSuppressed(suppressed);
}

TEST_F(TimerArraysTest, AVectorGrowingIntoAKeptArrayHoldsWhatItWasGiven) {
  using Vector = std::vector<uint64_t, TimerArrayAllocator<uint64_t>>;
  constexpr size_t kCount = 300'000;  // 2.4 MB: the last growths are mapped arrays
  {
    Vector first;
    for (size_t i = 0; i < kCount; ++i) first.push_back(~i);
  }
  EXPECT_GT(KeptTimerArrayBytes(), 0u);
  Vector second;
  bool intact = true;
  for (size_t i = 0; i < kCount; ++i) second.push_back(i * 3);
  for (size_t i = 0; i < kCount; ++i) intact = intact && second[i] == i * 3;
  EXPECT_TRUE(intact);
}

}  // namespace
}  // namespace engine
