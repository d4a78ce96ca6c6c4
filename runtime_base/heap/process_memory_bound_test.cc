#include "runtime_base/heap/process_memory_bound.h"

#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <thread>
#include <vector>

#include "runtime_base/heap/partitioned_allocator.h"

namespace runtime_base {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

// Bounds this process at its resident size now plus `room`, and takes the bound away again.
class ProcessMemoryBoundTest : public ::testing::Test {
 protected:
  void Bound(uint64_t room) { SetProcessMemoryBound(ProcessResidentBytes() + room); }
  void TearDown() override {
    SetProcessMemoryBound(0);
    EXPECT_EQ(ReservedProcessMemory(), 0u);
  }
};

// A reservation counts until it is given back; one refused for want of room reserves nothing, so
// what was refused is never counted twice.
TEST_F(ProcessMemoryBoundTest, ReservationsCountUntilGivenBackAndRefusalsReserveNothing) {
  Bound(64 * kMiB);
  ASSERT_TRUE(TryReserveProcessMemory(32 * kMiB));
  EXPECT_EQ(ReservedProcessMemory(), 32 * kMiB);
  EXPECT_FALSE(TryReserveProcessMemory(48 * kMiB));
  EXPECT_EQ(ReservedProcessMemory(), 32 * kMiB);
  ReleaseProcessMemory(32 * kMiB);
  EXPECT_TRUE(TryReserveProcessMemory(48 * kMiB));
  ReleaseProcessMemory(48 * kMiB);
  {
    // Below the large size, and without a bound, a scoped reservation takes nothing.
    ScopedProcessMemoryReservation small(kBlobStoreName, kLargeAllocationSize - 1);
    EXPECT_EQ(ReservedProcessMemory(), 0u);
    ScopedProcessMemoryReservation large(kBlobStoreName, kLargeAllocationSize);
    EXPECT_EQ(ReservedProcessMemory(), kLargeAllocationSize);
  }
  EXPECT_EQ(ReservedProcessMemory(), 0u);
  SetProcessMemoryBound(0);
  ScopedProcessMemoryReservation unbounded(kBlobStoreName, 64 * kMiB);
  EXPECT_EQ(ReservedProcessMemory(), 0u);
}

// Large buffers of the partitioned allocator, freed, leave the resident size: allocating and
// freeing many times the room never reaches the bound, and nothing stays reserved.
TEST_F(ProcessMemoryBoundTest, LargeBuffersFreedGiveTheirRoomBack) {
  Bound(48 * kMiB);
  for (int round = 0; round < 24; ++round) {
    void* buffer = PartitionedAllocator::AllocateBuffer(16 * kMiB);
    memset(buffer, round, 16 * kMiB);
    PartitionedAllocator::FreeBuffer(buffer);
  }
  EXPECT_EQ(ReservedProcessMemory(), 0u);
}

// A large allocation past the bound ends the process with the bound's line naming what grew, from
// the partitioned allocator (strings, buffers) and the blob store alike, before its memory is
// written.
using ProcessMemoryBoundDeathTest = ProcessMemoryBoundTest;

TEST_F(ProcessMemoryBoundDeathTest, LargeAllocationsPastTheBoundEndTheProcess) {
  EXPECT_DEATH(
      {
        Bound(32 * kMiB);
        std::vector<void*> kept;
        for (int i = 0; i < 8; ++i) kept.push_back(PartitionedAllocator::Allocate(8 * kMiB));
      },
      "FATAL ERROR: the partitioned allocator ran out of memory: the process holds [0-9.]+ MiB, "
      "over its bound of [0-9.]+ MiB");
  EXPECT_DEATH(
      {
        Bound(32 * kMiB);
        ScopedProcessMemoryReservation room(kBlobStoreName, 40 * kMiB);
      },
      "FATAL ERROR: the blob store ran out of memory");
}

// Threads reserving at once each count the others' reservations: of four asking for 24 MiB each
// in a room of 64 MiB, never more than two are granted.
TEST_F(ProcessMemoryBoundTest, ThreadsReservingAtOnceNeverShareTheSameRoom) {
  Bound(64 * kMiB);
  for (int round = 0; round < 50; ++round) {
    std::atomic<int> ready{0};
    std::atomic<int> granted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        ready.fetch_add(1);
        while (ready.load() < 4) {
        }
        if (TryReserveProcessMemory(24 * kMiB)) granted.fetch_add(1);
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_LE(granted.load(), 2);
    ReleaseProcessMemory(granted.load() * 24 * kMiB);
  }
}

}  // namespace
}  // namespace runtime_base
