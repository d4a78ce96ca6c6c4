#include "engine/heap/gc_allocation.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "base/memory/memory_pressure_registry.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/heap/gc_collector.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/heap/partition_root.h"

namespace engine {
namespace {

using runtime_base::GcArenaOf;
using runtime_base::GcPageOf;

class GcAllocationTest : public testing::Test {
 protected:
  void SetUp() override { runtime_base::SetUpEngineHeap(); }
};

struct Small {
  using GcLeafTag = void;
  int64_t value;
};
struct Sized {};

TEST_F(GcAllocationTest, UsageExample) {
  struct Point {
    using GcLeafTag [[maybe_unused]] = void;
    Point(int x, int y) : x(x), y(y) {}
    int x, y;
  };
  Point* point = MakeGarbageCollected<Point>(3, 4);
  EXPECT_EQ(point->y, 4);
  GcObjectHeader* header = GcObjectHeader::FromPayload(point);
  EXPECT_EQ(header->Size(), 16u);
  EXPECT_EQ(header->TypeIndex(), GcTypeIndexOf<Point>());
  EXPECT_EQ(header->integrity_tag, runtime_base::GcIntegrityTag());
  EXPECT_NE(header->integrity_tag, 0u);
  EXPECT_LE(header->integrity_tag, 0xFFFFu);
  EXPECT_FALSE(header->IsMarked());
  EXPECT_EQ(header->word & runtime_base::kGcNoTypeBit, 0u);
}

TEST_F(GcAllocationTest, PayloadsPickTheirSizeClassArena) {
  struct Case {
    uint64_t payload;
    bool eager;
    int32_t arena;
  } cases[] = {
      {31, false, 1},  {32, false, 2},  {63, false, 2}, {64, false, 3},
      {127, false, 3}, {128, false, 4}, {31, true, 0},  {128, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    // Sized payloads and vector backings made by size share the arenas.
    for (void* payload : {GcAllocateWithSize<Sized>(c.payload, c.eager),
                          AllocateVectorBacking<Sized>(c.payload, c.eager)}) {
      EXPECT_EQ(GcArenaOf(payload)->index, c.arena);
      EXPECT_EQ(GcObjectHeader::FromPayload(payload)->Size(), (c.payload + 15) & ~7u);
      EXPECT_EQ(GcObjectHeader::FromPayload(payload)->TypeIndex(), GcTypeIndexOf<Sized>());
    }
  }
  EXPECT_EQ(GcArenaOf(GcAllocate<Small>())->index, 1);
  EXPECT_EQ(GcArenaOf(AllocateHashBacking<Sized>(40))->index, runtime_base::kGcHashTableArena);
}

TEST_F(GcAllocationTest, HeadersOfUntypedBlocksAndTheHook) {
  static std::vector<std::pair<void*, uint64_t>> seen;
  seen.clear();
  runtime_base::SetGcAllocationHook(
      [](void* object, uint64_t size, const char*) { seen.emplace_back(object, size); });
  void* empty = GcAllocateVariableSize(0);
  runtime_base::SetGcAllocationHook(nullptr);
  GcObjectHeader* header = GcObjectHeader::FromPayload(empty);
  EXPECT_EQ(header->Size(), 8u);  // the header alone
  EXPECT_EQ(header->TypeIndex(), 0u);
  EXPECT_NE(header->word & runtime_base::kGcNoTypeBit, 0u);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, empty);
  EXPECT_EQ(seen[0].second, 0u);
}

TEST_F(GcAllocationTest, MemoryStartsZeroed) {
  for (uint64_t size : {8u, 100u, 5000u, 70000u}) {
    auto* bytes = static_cast<uint8_t*>(GcAllocateWithSize<Sized>(size, false));
    for (uint64_t i = 0; i < size; ++i) ASSERT_EQ(bytes[i], 0) << size;
    memset(bytes, 0xFF, size);
  }
}

// Pages a sweep empties are kept for the next pages the heap needs; what they hand out is zero
// again, whatever their dead objects held.
TEST_F(GcAllocationTest, PagesEmptiedByACollectionComeBackZeroed) {
  constexpr uint64_t kBlock = 100;  // on an arena of its own among these tests
  const uint64_t blocks = 3 * runtime_base::kGcPagePayloadSize / (kBlock + 8);
  for (uint64_t i = 0; i < blocks; ++i) {
    memset(GcAllocateWithSize<Sized>(kBlock, false), 0xAB, kBlock);
  }
  CollectGarbageNow();
  EXPECT_GT(CurrentGcThreadData()->heap->spare_page_count, 0u);
  for (uint64_t i = 0; i < blocks; ++i) {
    auto* bytes = static_cast<uint8_t*>(GcAllocateWithSize<Sized>(kBlock, false));
    for (uint64_t k = 0; k < kBlock; ++k) ASSERT_EQ(bytes[k], 0) << i;
  }
}

// A collected leaf of 104 bytes, for pages that keep some survivors.
struct FilledLeaf {
  using GcLeafTag = void;
  uint8_t bytes[104];
};

// On pages that keep survivors, the dead blocks before, between and after them become free space
// that is handed out zeroed: runs of six (entries on a shared list), the run that starts a page
// included, and single blocks (entries of the request's own size, each with a hint to a later
// one).
TEST_F(GcAllocationTest, DeadBlocksAroundSurvivorsComeBackZeroed) {
  const uint64_t blocks = 3 * runtime_base::kGcPagePayloadSize / (sizeof(FilledLeaf) + 8);
  for (uint64_t keep_every : {7u, 2u}) {
    std::vector<GcRootHandle<FilledLeaf>> survivors;
    for (uint64_t i = 0; i < blocks; ++i) {
      auto* leaf = MakeGarbageCollected<FilledLeaf>();
      memset(leaf->bytes, 0xAB, sizeof(leaf->bytes));
      if (i % keep_every == 1) survivors.emplace_back(leaf);
    }
    CollectGarbageNow();
    for (const GcRootHandle<FilledLeaf>& survivor : survivors) {
      for (uint8_t byte : survivor->bytes) ASSERT_EQ(byte, 0xAB) << keep_every;
    }
    for (uint64_t i = 0; i < blocks; ++i) {
      auto* bytes = static_cast<uint8_t*>(GcAllocate<FilledLeaf>());
      for (uint64_t k = 0; k < sizeof(FilledLeaf); ++k) ASSERT_EQ(bytes[k], 0) << keep_every;
      new (bytes) FilledLeaf();
    }
  }
}

// The heap keeps what it may fill before its next collection and no more: the larger of its
// collection threshold and what the cycle just ended allocated, at most the cap. The same work
// repeated after a collection takes the pages it emptied again instead of mapping new ones (a
// cycle above the threshold used to give back all it filled beyond it, and map it again at once);
// a smaller cycle after a large one trims the spare pages down again; a memory-pressure notice or
// an explicit release returns them all.
TEST_F(GcAllocationTest, SparePagesKeepWhatTheNextCycleFillsAndGoOnRelease) {
  constexpr uint64_t kBlock = 1000;
  GcThreadData* data = CurrentGcThreadData();
  const uint64_t threshold_pages =
      (runtime_base::GcCollectionThreshold(data) + runtime_base::kGcPageSize - 1) /
      runtime_base::kGcPageSize;
  // The most spare pages a heap keeps: 32 MiB of them.
  const uint64_t cap = (uint64_t{32} << 20) / runtime_base::kGcPageSize;
  const auto fill = [](uint64_t pages) {
    const uint64_t blocks = pages * runtime_base::kGcPagePayloadSize / (kBlock + 8);
    for (uint64_t i = 0; i < blocks; ++i) GcAllocateWithSize<Sized>(kBlock, false);
  };
  const auto pages_in_use = [data] { return runtime_base::GetGcHeapStatistics(data).page_count; };
  struct Case {
    const char* what;
    uint64_t pages;
  };
  const Case cases[] = {
      {"within the threshold", threshold_pages / 2},
      {"above the threshold", threshold_pages + 24},
      {"beyond the cap", cap + 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runtime_base::ReleaseGcSparePages(data);
    fill(c.pages);
    CollectGarbageNow();
    const uint64_t kept = data->heap->spare_page_count;
    // A page or two of the arena may hold other objects, or be the one just begun.
    EXPECT_GE(kept + 2, std::min(cap, c.pages));
    EXPECT_LE(kept, std::min(cap, std::max(threshold_pages, c.pages + 2)));

    // The same cycle again maps new pages only for what the cap let go.
    const uint64_t in_use = pages_in_use();
    fill(c.pages);
    const uint64_t taken = pages_in_use() - in_use;
    const uint64_t from_spares = kept - data->heap->spare_page_count;
    EXPECT_LE(taken - from_spares, c.pages > cap ? c.pages - cap + 2 : 0u);
    CollectGarbageNow();

    // A small cycle gives back what the large one kept beyond the threshold.
    fill(1);
    CollectGarbageNow();
    EXPECT_LE(data->heap->spare_page_count, threshold_pages);
  }

  const uint64_t blocks = (threshold_pages + 8) * runtime_base::kGcPagePayloadSize / (kBlock + 8);
  for (uint64_t i = 0; i < blocks; ++i) GcAllocateWithSize<Sized>(kBlock, false);
  CollectGarbageNow();
  EXPECT_GT(data->heap->spare_page_count, 0u);
  const bool suppressed = base::MemoryPressureRegistry::AreNotificationsSuppressed();
  base::MemoryPressureRegistry::SetNotificationsSuppressed(false);
  base::MemoryPressureRegistry::Notify(base::kMemoryPressureModerate);
  base::MemoryPressureRegistry::SetNotificationsSuppressed(suppressed);
  EXPECT_EQ(data->heap->spare_page_count, 0u);
  EXPECT_EQ(data->heap->spare_pages, nullptr);

  for (uint64_t i = 0; i < blocks; ++i) GcAllocateWithSize<Sized>(kBlock, false);
  CollectGarbageNow();
  EXPECT_GT(data->heap->spare_page_count, 0u);
  runtime_base::ReleaseGcSparePages(data);
  EXPECT_EQ(data->heap->spare_page_count, 0u);
  // Pages mapped afresh serve the heap as before.
  auto* bytes = static_cast<uint8_t*>(GcAllocateWithSize<Sized>(kBlock, false));
  for (uint64_t k = 0; k < kBlock; ++k) ASSERT_EQ(bytes[k], 0);
}

TEST_F(GcAllocationTest, ExactlyTheRemainingBytesStayInTheArea) {
  GcThreadData* data = CurrentGcThreadData();
  GcArena* arena = data->arenas[runtime_base::kGcNormalArena4];
  data->AllocateOnArena(200, runtime_base::kGcNormalArena4, 0, nullptr);  // an area exists
  // Gaps an earlier test's collection left would serve the refill; without them it takes a page.
  for (auto*& list : arena->free_lists) list = nullptr;
  // Earlier allocations can leave the area nearly full: use it up until a fresh one has room.
  while (arena->remaining < 16) {
    data->AllocateOnArena(0, runtime_base::kGcNormalArena4, 0, nullptr);
  }
  uint64_t remaining = arena->remaining;
  ASSERT_GE(remaining, 16u);
  void* last = data->AllocateOnArena(remaining - 8, runtime_base::kGcNormalArena4, 0, nullptr);
  EXPECT_EQ(arena->remaining, 0u);
  EXPECT_EQ(GcObjectHeader::FromPayload(last)->Size(), remaining);
  void* next = data->AllocateOnArena(0, runtime_base::kGcNormalArena4, 0, nullptr);
  EXPECT_NE(GcPageOf(next), GcPageOf(last));  // one byte more than remains refills
  EXPECT_EQ(arena->remaining, runtime_base::kGcPagePayloadSize - 8);
}

TEST_F(GcAllocationTest, LargeObjectsKeepTheirSizeInThePageHeader) {
  void* big = GcAllocateWithSize<Sized>(200000, false);
  GcObjectHeader* header = GcObjectHeader::FromPayload(big);
  EXPECT_EQ(header->Size(), 0u);
  EXPECT_EQ(GcPageOf(header)->kind, runtime_base::GcPageKind::kLargeObject);
  EXPECT_EQ(runtime_base::GcAllocatedSize(header), 200008u);
  EXPECT_EQ(header->TypeIndex(), GcTypeIndexOf<Sized>());
}

TEST_F(GcAllocationTest, TheOverflowingSizeTraps) {
  // payload + 8 fits in 64 bits here, but the block rounded up to 8 would wrap to a few bytes.
  EXPECT_DEATH(GcAllocateWithSize<Sized>(UINT64_MAX - 9, false), "overflows");
  EXPECT_DEATH(GcAllocateVectorBacking<Sized>(UINT64_MAX - 12), "overflows");
  EXPECT_DEATH(AllocateVectorBacking<Sized>(UINT64_MAX - 7, false), "cannot be made");
  EXPECT_DEATH(AllocateHashBacking<Sized>(UINT64_MAX), "cannot be made");
  // The largest size that rounds soundly is more than the heap maps: an out-of-memory end.
  EXPECT_EXIT(GcAllocateWithSize<Sized>(UINT64_MAX - 15, false), testing::ExitedWithCode(8), "");
}

struct RacedType {
  using GcLeafTag = void;
  int64_t value;
};

TEST_F(GcAllocationTest, ATypeRegistersOnceAcrossThreads) {
  // A type's index lasts for the process: a run after the first finds the type registered and
  // adds none.
  const bool registered_before =
      GcTypeIndexSlot<RacedType>::slot.load(std::memory_order_acquire) != 0;
  uint32_t count_before = runtime_base::GcRegisteredTypeCount();
  std::latch start(2);
  uint32_t indices[2] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      RacedType* object = MakeGarbageCollected<RacedType>();
      indices[t] = GcObjectHeader::FromPayload(object)->TypeIndex();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_NE(indices[0], 0u);
  EXPECT_EQ(indices[0], indices[1]);
  EXPECT_EQ(runtime_base::GcRegisteredTypeCount(), count_before + (registered_before ? 0 : 1));
  EXPECT_EQ(GcTypeIndexOf<RacedType>(), indices[0]);
  EXPECT_EQ(runtime_base::GcTypeInfoAt(indices[0]), &GcTypeTraits<RacedType>::kInfo);
}

struct Tracked {
  static inline std::atomic<int> destroyed{0};
  ~Tracked() { destroyed.fetch_add(1); }
  int value = 0;
};

constinit ThreadSpecificValue<Tracked> g_tracked;
std::vector<void*>* g_freed = nullptr;

TEST_F(GcAllocationTest, AWorkersCellIsFreedAtItsExitWhileTheMainOneSurvives) {
  Tracked* main_cell = g_tracked.Get();
  EXPECT_EQ(g_tracked.Get(), main_cell);
  std::vector<void*> freed;
  g_freed = &freed;
  runtime_base::SetPartitionHooks(nullptr, [](void* slot) { g_freed->push_back(slot); });
  Tracked* worker_cell = nullptr;
  int destroyed_before = Tracked::destroyed.load();
  std::thread worker([&] {
    worker_cell = g_tracked.Get();
    worker_cell->value = 5;
    EXPECT_EQ(g_tracked.Get(), worker_cell);
  });
  worker.join();
  runtime_base::SetPartitionHooks(nullptr, nullptr);
  g_freed = nullptr;
  EXPECT_NE(worker_cell, main_cell);
  EXPECT_EQ(Tracked::destroyed.load(), destroyed_before + 1);
  EXPECT_NE(std::find(freed.begin(), freed.end(), worker_cell), freed.end());
  g_tracked.RunThreadExitCleanUpForTesting();  // the main thread's own clean-up does nothing
  EXPECT_EQ(Tracked::destroyed.load(), destroyed_before + 1);
  EXPECT_EQ(g_tracked.Get(), main_cell);
}

TEST_F(GcAllocationTest, AWorkersHeapIsItsOwn) {
  GcThreadData* main_data = CurrentGcThreadData();
  GcThreadData* worker_data = nullptr;
  GcArena* worker_arena = nullptr;
  std::thread worker([&] {
    worker_data = CurrentGcThreadData();
    worker_arena = GcArenaOf(MakeGarbageCollected<Small>());
    EXPECT_FALSE(runtime_base::IsMainThread());
  });
  worker.join();
  EXPECT_TRUE(runtime_base::IsMainThread());
  EXPECT_NE(worker_data, main_data);
  EXPECT_NE(worker_arena, main_data->arenas[1]);
  EXPECT_EQ(GcArenaOf(MakeGarbageCollected<Small>()), main_data->arenas[1]);
}

struct BackingType {};

TEST_F(GcAllocationTest, PromptlyFreedTypesMoveTheCurrentVectorArena) {
  GcThreadData* data = CurrentGcThreadData();
  // The thread's likelihood counters outlive tests, and types share them by index: this type's
  // starts from 0 whatever earlier tests allocated and freed.
  data->vector_likelihood_counters[GcTypeIndexOf<BackingType>() & 255] = 0;
  int32_t start_index = data->current_vector_arena_index;
  void* first = GcAllocateVectorBacking<BackingType>(64);
  EXPECT_EQ(GcArenaOf(first)->index, start_index);  // counter -1: stays
  EXPECT_EQ(data->current_vector_arena_index, start_index);
  runtime_base::GcFreeBackingPromptly(first);  // counter + 3
  void* second = GcAllocateVectorBacking<BackingType>(64);
  EXPECT_EQ(GcArenaOf(second)->index, start_index);  // served where it was, then moves
  EXPECT_NE(data->current_vector_arena_index, start_index);
  EXPECT_GE(data->current_vector_arena_index, runtime_base::kGcVectorArena1);
  EXPECT_LE(data->current_vector_arena_index, runtime_base::kGcVectorArena4);
  EXPECT_EQ(data->arena_ages[start_index], data->arena_age_counter);
  void* third = GcAllocateVectorBacking<BackingType>(64);
  EXPECT_EQ(GcArenaOf(third)->index, data->current_vector_arena_index);
}

TEST_F(GcAllocationTest, BackingsGrowShrinkAndFreeInPlace) {
  GcThreadData* data = CurrentGcThreadData();
  GcArena* arena = data->arenas[runtime_base::kGcHashTableArena];
  // Earlier tests may leave the arena's current area nearly full: use it up (and any small free
  // entries after it) until an area has room for the whole walk.
  while (arena->remaining < 1024) {
    uint64_t filler = arena->remaining >= 16 ? arena->remaining - 8 : 8;
    GcAllocateBackingOnArena<BackingType>(filler, runtime_base::kGcHashTableArena);
  }
  auto* block = static_cast<uint8_t*>(
      GcAllocateBackingOnArena<BackingType>(64, runtime_base::kGcHashTableArena));
  memset(block, 1, 64);
  uint64_t remaining = arena->remaining;
  EXPECT_TRUE(runtime_base::GcExpandBackingInPlace(block, 128));  // it ends the area
  EXPECT_EQ(arena->remaining, remaining - 64);
  EXPECT_EQ(block[100], 0);
  EXPECT_TRUE(runtime_base::GcShrinkBackingInPlace(block, 32));
  EXPECT_EQ(arena->remaining, remaining + 32);
  EXPECT_EQ(block[40], 0);
  void* after = GcAllocateBackingOnArena<BackingType>(8, runtime_base::kGcHashTableArena);
  EXPECT_FALSE(runtime_base::GcExpandBackingInPlace(block, 256));  // no longer last
  EXPECT_TRUE(runtime_base::GcShrinkBackingInPlace(block, 8));     // tail becomes a free block
  auto* tail = reinterpret_cast<GcObjectHeader*>(block + 8);       // header + 16
  EXPECT_TRUE(tail->IsFreeBlock());
  EXPECT_EQ(tail->Size(), 24u);
  remaining = arena->remaining;
  runtime_base::GcFreeBackingPromptly(after);  // last: the area takes it back
  EXPECT_EQ(arena->remaining, remaining + 16);
  // Not last: a free entry (its payload holds the list link) that the arena hands out again.
  runtime_base::GcFreeBackingPromptly(block);
  GcObjectHeader* freed = GcObjectHeader::FromPayload(block);
  EXPECT_TRUE(freed->IsFreeBlock());
  EXPECT_EQ(freed->Size(), 16u);
  EXPECT_EQ(arena->free_lists[runtime_base::GcFreeListIndex(16)],
            reinterpret_cast<runtime_base::GcFreeEntry*>(freed));
}

TEST_F(GcAllocationTest, LargeBackingsGrowInTheirMapping) {
  auto* block = static_cast<uint8_t*>(GcAllocateVectorBacking<BackingType>(200000));
  uint64_t mapping = GcPageOf(block)->mapping_size;
  uint64_t room = mapping - runtime_base::kGcPageHeaderSize - 8;
  EXPECT_TRUE(runtime_base::GcExpandBackingInPlace(block, room));
  EXPECT_FALSE(runtime_base::GcExpandBackingInPlace(block, room + 8));
  EXPECT_TRUE(runtime_base::GcShrinkBackingInPlace(block, 150000));
  EXPECT_EQ(runtime_base::GcAllocatedSize(GcObjectHeader::FromPayload(block)), 150008u);
  runtime_base::GcFreeBackingPromptly(block);
}

}  // namespace
}  // namespace engine
