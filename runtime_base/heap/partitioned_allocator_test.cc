/*
 * Exercises the allocator through its public calls and against the partition's own records: lookup
 * entries, span metadata, byte counts and the lock. Tests that run in one process share the
 * general and buffer partitions, so a test gives back what it takes, and byte totals are compared
 * with a reading taken beforehand or with a bound. Fatal endings run in death-test children, which
 * leaves the parent's heap untouched. The content tests fill slots and read them back before
 * freeing them. The lock tests hold a lock by hand and watch the yield count, so they need no
 * sleeps.
 */
#include "runtime_base/heap/partitioned_allocator.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace runtime_base {
namespace {

TEST(PartitionedAllocatorTest, UsageExample) {
  void* record = PartitionedAllocator::Allocate(24, "Record");
  ASSERT_NE(record, nullptr);
  memset(record, 0x5A, 24);
  PartitionedAllocator::Free(record);
  // Each block goes back through the call that matches its partition, since a free locks and
  // updates the root it is given.
  void* buffer = PartitionedAllocator::AllocateBuffer(100);
  memset(buffer, 0x5A, 100);
  PartitionedAllocator::FreeBuffer(buffer);
  PartitionedAllocator::Free(nullptr);
  PartitionedAllocator::FreeBuffer(nullptr);
}

// An entry is the size's bit length times 8, plus the three bits below the top one, plus 1 if
// lower bits remain. 17 is 10001b: 5 * 8 + 0 + 1 = 41. 18 is 10010b: 5 * 8 + 1 + 0 = 41, so both
// share an entry, while 20 is 10100b and gives 40 + 2 = 42.
TEST(PartitionedAllocatorTest, SizesPickTheirLookupEntries) {
  const PartitionRoot* root = GeneralPartition();
  struct Case {
    uint64_t size;
    size_t entry;
  } cases[] = {
      {0, 0},
      {1, 9},
      {16, 40},
      {17, 41},
      {18, 41},
      {20, 42},
      {uint64_t{1} << 63, 512},        // order 64, no carry
      {~uint64_t{0}, 520},             // order 64, sub-index 7, carry: the last entry
      {(uint64_t{1} << 63) | 1, 513},  // order 64 with carry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(PartitionBucketEntry(root, c.size), c.entry);
  }
}

TEST(PartitionedAllocatorTest, EveryBucketCoversItsRequestsAndIsTheSmallest) {
  const PartitionRoot* root = GeneralPartition();
  // Goes through every size below 4096, then in steps of 61, which is odd and so keeps landing at
  // different distances from the powers of two.
  for (uint64_t size = 0; size <= (1u << 21); size += (size < 4096 ? 1 : 61)) {
    const PartitionBucket* bucket = root->bucket_lookup[PartitionBucketEntry(root, size)];
    // A bucket without span pages stands for sizes that no bucket serves. It is skipped before the
    // neighbour test below, which needs a pointer into `buckets`.
    if (bucket->system_pages_per_span == 0) {
      EXPECT_GT(size, kMaxBucketedSize);
      continue;
    }
    ASSERT_GE(bucket->slot_size, size);
    ASSERT_EQ(bucket->slot_size % 16, 0u);
    // The first bucket has no predecessor to compare with. For the others, the bucket just below
    // must be too small for the request, which relies on `buckets` being sorted by rising slot
    // size.
    if (bucket != &root->buckets[0]) {
      EXPECT_LT((bucket - 1)->slot_size, size) << "a smaller bucket would do for " << size;
    }
    // At least one slot per span, and all slots together within the span's pages.
    ASSERT_GE(uint64_t{bucket->slots_per_span} * bucket->slot_size, bucket->slot_size);
    ASSERT_LE(uint64_t{bucket->slots_per_span} * bucket->slot_size,
              uint64_t{bucket->system_pages_per_span} * kSystemPageSize);
  }
}

TEST(PartitionedAllocatorTest, FreeThenAllocateReturnsTheSameSlot) {
  void* first = PartitionedAllocator::Allocate(40);
  void* keep = PartitionedAllocator::Allocate(40);  // keeps the span from emptying
  PartitionedAllocator::Free(first);
  // The freed slot heads its span's free list, and an allocation pops the head, so the last slot
  // in is the first out.
  void* again = PartitionedAllocator::Allocate(40);
  EXPECT_EQ(again, first);
  PartitionedAllocator::Free(again);
  PartitionedAllocator::Free(keep);
}

TEST(PartitionedAllocatorDeathTest, SecondFreeInARowTraps) {
  // `other` keeps the used count above 0 after the first free, so the second free meets a span
  // still in use whose list head is the slot itself.
  EXPECT_DEATH(
      {
        void* slot = PartitionedAllocator::Allocate(32);
        void* other = PartitionedAllocator::Allocate(32);
        PartitionedAllocator::Free(slot);
        PartitionedAllocator::Free(slot);
        PartitionedAllocator::Free(other);
      },
      "freed twice");
}

TEST(PartitionedAllocatorDeathTest, ExhaustionEndsTheProcess) {
  // Expects an ordinary exit with status 8; death by a signal would fail the test.
  EXPECT_EXIT(PartitionedAllocator::Allocate(uint64_t{1} << 62), testing::ExitedWithCode(8), "");
}

TEST(PartitionedAllocatorTest, FreeInASpansThirdPageFindsItsHead) {
  // A bucket whose spans are three or more partition pages with several slots.
  PartitionRoot* root = GeneralPartition();
  const PartitionBucket* bucket = nullptr;
  for (uint32_t i = 0; i < root->bucket_count; ++i) {
    const PartitionBucket& b = root->buckets[i];
    // Twelve system pages make three partition pages, so a slot can start in the third one.
    if (b.system_pages_per_span >= 12 && b.slots_per_span >= 3) {
      bucket = &b;
      break;
    }
  }
  ASSERT_NE(bucket, nullptr);
  std::vector<void*> slots;
  void* in_third_page = nullptr;
  // Two spans' worth of requests is enough to get past a partly used active span and into another
  // one.
  for (uint32_t i = 0; i < 2u * bucket->slots_per_span && in_third_page == nullptr; ++i) {
    void* slot = PartitionedAllocator::Allocate(bucket->slot_size);
    slots.push_back(slot);
    // The offset counts partition pages back to the span's first, so 2 means that the slot starts
    // in the third page.
    if (PartitionPageMetadataOf(slot)->span_start_offset == 2) in_third_page = slot;
  }
  ASSERT_NE(in_third_page, nullptr);
  PartitionPageMetadata* span = PartitionSpanOf(in_third_page);
  // Metadata entries of neighbouring pages are adjacent, so the pointer difference is the page
  // distance.
  EXPECT_EQ(PartitionPageMetadataOf(in_third_page) - span, 2);
  EXPECT_EQ(span->bucket, bucket);
  PartitionedAllocator::Free(in_third_page);
  EXPECT_EQ(span->freelist_head, in_third_page);
  for (void* slot : slots) {
    // This slot was freed above, and freeing it again would be a double free.
    if (slot != in_third_page) PartitionedAllocator::Free(slot);
  }
}

// The lock holder writes a span's first metadata entry; threads about to free read the entries
// of the spans they free into. Each span's first entry starts a cache line that holds only that
// span's entries, for every bucket of both partitions.
TEST(PartitionedAllocatorTest, NoTwoSpansShareAMetadataLine) {
  for (PartitionRoot* root : {GeneralPartition(), VectorBufferPartition()}) {
    for (uint32_t i = 0; i < root->bucket_count; ++i) {
      const PartitionBucket& bucket = root->buckets[i];
      SCOPED_TRACE(bucket.slot_size);
      void* slot = PartitionAllocate(root, bucket.slot_size, nullptr);
      const PartitionPageMetadata* span = PartitionSpanOf(slot);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(span) % kCacheLineSize, 0u);
      // An even number of partition pages gives each span an even number of metadata entries,
      // which keeps the next span's first entry aligned where two entries fill a line.
      EXPECT_EQ(bucket.system_pages_per_span * kSystemPageSize % (2 * kPartitionPageSize), 0u);
      PartitionFree(root, slot);
    }
  }
}

TEST(PartitionedAllocatorTest, LargeRequestsAreMappedDirectlyAndUnmappedOnFree) {
  PartitionRoot* root = GeneralPartition();
  // A baseline, so that direct mappings already alive do not disturb the comparison.
  uint64_t before = PartitionDirectMappedBytes(root);
  uint64_t size = 3 * 1024 * 1024 + 5;
  auto* block = static_cast<uint8_t*>(PartitionedAllocator::Allocate(size));
  // 3145733 bytes round up to 3149824, which is 769 pages of 4096; the last page holds just 5
  // requested bytes.
  EXPECT_EQ(PartitionSlotSize(block), (size + 4095) & ~uint64_t{4095});
  EXPECT_EQ(PartitionDirectMappedBytes(root), before + PartitionSlotSize(block));
  block[0] = 1;
  // Touches the last requested byte, which lies in that extra page.
  block[size - 1] = 2;
  PartitionedAllocator::Free(block);
  EXPECT_EQ(PartitionDirectMappedBytes(root), before);
}

struct HookLog {
  std::vector<std::tuple<void*, uint64_t, const char*>> allocations;
  std::vector<void*> frees;
};
// The hooks are plain functions made from lambdas without captures, so they can reach the log only
// through a global.
HookLog* g_log = nullptr;

TEST(PartitionedAllocatorTest, HooksSeeRequestedSizesNamesAndEveryFree) {
  HookLog log;
  g_log = &log;
  SetPartitionHooks([](void* slot, uint64_t size,
                       const char* name) { g_log->allocations.emplace_back(slot, size, name); },
                    [](void* slot) { g_log->frees.push_back(slot); });
  void* a = PartitionedAllocator::Allocate(17, "Seventeen");
  void* big = PartitionedAllocator::AllocateBuffer(2 * 1024 * 1024);  // slow paths both ways
  PartitionedAllocator::Free(a);
  PartitionedAllocator::FreeBuffer(big);
  // A null free returns before the hook is looked at, so the log must still hold two frees.
  PartitionedAllocator::Free(nullptr);
  // The hooks come out before `g_log` is cleared and `log` goes out of scope; a later allocation
  // would otherwise write through a null or dangling pointer.
  SetPartitionHooks(nullptr, nullptr);
  g_log = nullptr;
  ASSERT_EQ(log.allocations.size(), 2u);
  EXPECT_EQ(std::get<0>(log.allocations[0]), a);
  // The hook gets the size asked for, not the larger slot size of the bucket.
  EXPECT_EQ(std::get<1>(log.allocations[0]), 17u);
  EXPECT_STREQ(std::get<2>(log.allocations[0]), "Seventeen");
  EXPECT_EQ(std::get<2>(log.allocations[1]), nullptr);
  EXPECT_EQ(log.frees, (std::vector<void*>{a, big}));
}

// Every slot keeps its own pattern while it lives: no two live slots overlap, and reused or
// relinked spans (full spans, emptied spans, decommitted spans) hand out sound memory.
TEST(PartitionedAllocatorTest, RandomWorkKeepsSlotsApart) {
  // A fixed seed makes a failing sequence repeatable.
  std::mt19937 random(27);
  // Slot address to requested size and fill byte. The ordering by address is what the overlap
  // check at the end rests on.
  std::map<uint8_t*, std::pair<uint64_t, uint8_t>> live;
  const uint64_t sizes[] = {1, 8, 16, 24, 100, 500, 4000, 20000, 200000};
  for (int step = 0; step < 20000; ++step) {
    // Two steps in three allocate, so the live set grows by about a third of the steps, to some
    // 6700 slots, while frees keep reopening spans.
    if (live.empty() || random() % 3 != 0) {
      // The added 0 to 6 bytes push requests across bucket edges: 16 becomes anything from 16 to
      // 22.
      uint64_t size = sizes[random() % std::size(sizes)] + random() % 7;
      auto* slot = static_cast<uint8_t*>(PartitionedAllocator::Allocate(size));
      uint8_t pattern = static_cast<uint8_t>(random());
      memset(slot, pattern, size);
      // Insertion fails if the address is already live, which catches a slot handed out twice.
      ASSERT_TRUE(live.emplace(slot, std::make_pair(size, pattern)).second);
    } else {
      auto it = live.begin();
      std::advance(it, random() % live.size());
      for (uint64_t i = 0; i < it->second.first; i += 7) ASSERT_EQ(it->first[i], it->second.second);
      PartitionedAllocator::Free(it->first);
      live.erase(it);
    }
  }
  uint8_t* previous_end = nullptr;
  for (auto& [slot, entry] : live) {
    // In address order it is enough that each slot starts at or after the end of the one before.
    EXPECT_GE(slot, previous_end);
    previous_end = slot + entry.first;
    PartitionedAllocator::Free(slot);
  }
}

// Emptying more spans than the empty-span cache keeps, by count (small slots) and by bytes
// (large ones), gives the oldest back; spans reused after that, given back or still kept,
// hand out slots that do not overlap and keep what is written to them.
TEST(PartitionedAllocatorTest, SpansEmptiedPastTheCacheServeSoundSlots) {
  struct Case {
    uint64_t size;
    size_t count;
  };
  // About 19 MB in small slots and 27 MB in larger ones.
  const Case cases[] = {{48, 400000}, {3000, 9000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    for (int round = 0; round < 2; ++round) {
      std::vector<uint8_t*> slots(c.count);
      for (size_t i = 0; i < c.count; ++i) {
        slots[i] = static_cast<uint8_t*>(PartitionedAllocator::Allocate(c.size));
        // The fill shifts by one each round, so a byte left from round 0 in a slot that returns at
        // the same index does not pass for round 1's.
        memset(slots[i], static_cast<int>(i + round), c.size);
      }
      std::vector<uint8_t*> sorted = slots;
      std::sort(sorted.begin(), sorted.end());
      // Once sorted, comparing neighbours proves that no two of the slots overlap.
      for (size_t i = 1; i < sorted.size(); ++i) ASSERT_GE(sorted[i], sorted[i - 1] + c.size);
      for (size_t i = 0; i < c.count; ++i) {
        uint8_t expected = static_cast<uint8_t>(i + round);
        ASSERT_EQ(slots[i][0], expected);
        ASSERT_EQ(slots[i][c.size - 1], expected);
        // Checks and frees alternate, so a free-list link written past its own slot would show up
        // in the first or last byte of a slot checked later.
        PartitionedAllocator::Free(slots[i]);
      }
    }
  }
}

// The cache of empty spans stays within its bytes, and memory pressure empties it; slots
// handed out afterwards are sound.
TEST(PartitionedAllocatorTest, EmptySpansKeptWithinTheirBoundGoBackOnRelease) {
  PartitionRoot* root = GeneralPartition();
  std::vector<void*> slots(20000);
  // 20000 slots of 2048 bytes come to about 39 MiB, all of it emptied by the next loop.
  for (void*& slot : slots) slot = PartitionedAllocator::Allocate(2048);
  for (void* slot : slots) PartitionedAllocator::Free(slot);
  EXPECT_GT(PartitionEmptySpanBytes(root), 0u);
  EXPECT_LE(PartitionEmptySpanBytes(root), kEmptySpanCacheBytes);
  PartitionReleaseEmptySpans(root);
  EXPECT_EQ(PartitionEmptySpanBytes(root), 0u);
  for (void*& slot : slots) {
    slot = PartitionedAllocator::Allocate(2048);
    // Writing the whole slot shows that memory is usable again after the release.
    memset(slot, 7, 2048);
  }
  for (void* slot : slots) PartitionedAllocator::Free(slot);
}

TEST(PartitionedAllocatorTest, FourThreadsAllocateAndFree) {
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      std::mt19937 random(t);
      std::vector<std::pair<uint8_t*, uint8_t>> mine;
      for (int i = 0; i < 20000; ++i) {
        // A thread holds at most 64 slots. An odd draw, or a full list, frees the newest slot; an
        // odd draw with nothing held does nothing.
        if (mine.size() < 64 && random() % 2 == 0) {
          uint64_t size = 8 + random() % 248;
          auto* slot = static_cast<uint8_t*>(PartitionedAllocator::Allocate(size));
          // If two threads were given the same slot, one tag would overwrite the other and the
          // check before the free would count it.
          slot[0] = static_cast<uint8_t>(t);
          mine.emplace_back(slot, static_cast<uint8_t>(t));
        } else if (!mine.empty()) {
          // The pair is copied out, so both values stay valid after `pop_back`.
          auto [slot, tag] = mine.back();
          if (slot[0] != tag) failures.fetch_add(1);
          PartitionedAllocator::Free(slot);
          mine.pop_back();
        }
      }
      for (auto& [slot, tag] : mine) PartitionedAllocator::Free(slot);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

// An allocation or a free that finds its partition's lock held waits for it and then does all of
// its work: the slot freed is the next one handed out.
TEST(PartitionedAllocatorTest, AllocationAndFreeWaitForAHeldLock) {
  PartitionRoot* root = GeneralPartition();
  std::atomic<int> step{0};
  std::atomic<bool> may_free{false};
  void* allocated = nullptr;
  // Returns once some waiter has yielded after the call began. The count is read afresh each time,
  // which works because a waiter goes on yielding while the lock is held.
  auto wait_for_a_yield = [] {
    uint64_t yields_before = SpinLock::YieldCountForTesting();
    while (SpinLock::YieldCountForTesting() == yields_before) std::this_thread::yield();
  };
  // Taken before the thread starts, so its allocation is certain to find the lock held. Until the
  // release this thread must not allocate from the general partition, or it would wait for itself.
  root->lock.Acquire();
  std::thread other([&] {
    // A plain pointer suffices, since the main thread reads it only after the join.
    allocated = PartitionedAllocator::Allocate(200);
    step.store(1);
    while (!may_free.load()) std::this_thread::yield();
    PartitionedAllocator::Free(allocated);
    step.store(2);
  });
  wait_for_a_yield();
  EXPECT_EQ(step.load(), 0);
  root->lock.Release();
  while (step.load() != 1) std::this_thread::yield();
  // The lock is taken again before `may_free` is set; in the other order the free could finish
  // without ever waiting.
  root->lock.Acquire();
  may_free.store(true);
  wait_for_a_yield();
  EXPECT_EQ(step.load(), 1);
  root->lock.Release();
  other.join();
  EXPECT_EQ(step.load(), 2);
  // The paths that waited for the lock must also have released it.
  EXPECT_FALSE(root->lock.IsHeld());
  void* again = PartitionedAllocator::Allocate(200);
  EXPECT_EQ(again, allocated);
  PartitionedAllocator::Free(again);
}

TEST(SpinLockTest, AWaiterYieldsUntilTheLockIsFree) {
  SpinLock lock;
  lock.Acquire();
  uint64_t yields_before = SpinLock::YieldCountForTesting();
  std::atomic<bool> acquired{false};
  std::thread waiter([&] {
    SpinLockGuard guard(&lock);
    // Set while the guard holds the lock, so a true value means that the lock was obtained.
    acquired.store(true);
  });
  // The waiter has spun its 1000 pauses and yielded at least once before it can get the lock.
  while (SpinLock::YieldCountForTesting() == yields_before) std::this_thread::yield();
  // Does not depend on timing: the lock is still held here, so the waiter cannot have passed its
  // guard.
  EXPECT_FALSE(acquired.load());
  lock.Release();
  // After the join the guard has been destroyed too, so the lock must read as free.
  waiter.join();
  EXPECT_TRUE(acquired.load());
  EXPECT_FALSE(lock.IsHeld());
}

}  // namespace
}  // namespace runtime_base
