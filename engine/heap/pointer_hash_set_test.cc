/*
 * Checks at which key counts a pointer set over collected objects resizes its table, and whether
 * each string container matches keys by text or by record. The two table tests set up the engine
 * heap before they allocate items; the string test works on counted records alone.
 */
#include "engine/heap/pointer_hash_set.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string.h"

#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

struct Item {
  void Trace(GcTracer*) const {}
};

std::vector<Item*> Items(int count) {
  std::vector<Item*> items;
  for (int i = 0; i < count; ++i) items.push_back(MakeGarbageCollected<Item>());
  return items;
}

TEST(PointerHashSetTest, GrowsAtTheFourthAndEighthKey) {
  runtime_base::SetUpEngineHeap();
  GcPointerHashSet<Item> set;
  std::vector<Item*> items = Items(8);
  std::vector<uint32_t> sizes;
  for (Item* item : items) {
    EXPECT_TRUE(PointerHashSetInsert(set, item).second);
    sizes.push_back(set.table_size());
  }
  // Each size is read after its insertion. The table doubles once the keys fill half of it: the
  // fourth key turns 8 buckets into 16, the eighth turns 16 into 32.
  EXPECT_EQ(sizes, (std::vector<uint32_t>{8, 8, 8, 16, 16, 16, 16, 32}));
  EXPECT_FALSE(PointerHashSetInsert(set, items[0]).second);
}

// A table of 64 buckets holding 4 keys is halved by the next insertion of a new key, not only by
// a removal; removals halve it too, never below 8 buckets.
TEST(PointerHashSetTest, ShrinksOnInsertionWhenSparse) {
  runtime_base::SetUpEngineHeap();
  std::vector<Item*> items = Items(40);
  GcPointerHashSet<Item> sparse;
  for (Item* item : items) PointerHashSetInsert(sparse, item);
  // Items 39 down to 4 go, which leaves keys 0 to 3. Rehash then fixes the table at 64 buckets,
  // whatever size the 40 insertions left behind.
  for (int i = 39; i >= 4; --i) sparse.RemoveWithoutShrinking(sparse.Find(items[i]));
  sparse.Rehash(64, nullptr);
  ASSERT_EQ(sparse.size(), 4u);
  ASSERT_EQ(sparse.table_size(), 64u);
  PointerHashSetInsert(sparse, items[10]);
  EXPECT_EQ(sparse.table_size(), 32u);
  for (int i : {0, 1, 2, 3, 10}) EXPECT_NE(sparse.Find(items[i]), nullptr);
  // Removing all five keys takes the table from 32 through 16 to 8, where it stays although the
  // set ends up empty.
  for (int i : {0, 1, 2, 3, 10}) PointerHashSetRemove(sparse, items[i]);
  EXPECT_EQ(sparse.table_size(), 8u);
}

TEST(PointerHashSetTest, StringSetsCompareByTextOrByRecord) {
  RefString a;
  MakeRefString(&a, "class");
  RefString b;
  MakeRefString(&b, "class");  // another record, the same text
  InternedStringSet by_text;
  EXPECT_TRUE(by_text.Add(a.record()).second);
  EXPECT_NE(by_text.Find(b.record()), nullptr);
  StringHashSet by_record;
  EXPECT_TRUE(by_record.Add(a.record()).second);
  EXPECT_EQ(by_record.Find(b.record()), nullptr);
  StringCountMap counts;
  counts.Add(a.record(), 2);
  // The count was stored under a's record and is found through b's, so the map compares by text.
  EXPECT_EQ(counts.Find(b.record())->value, 2);
}

}  // namespace
}  // namespace engine
