#include "runtime_base/heap/callback_pair_hash_set.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/heap/pointer_hashing.h"

namespace runtime_base {
namespace {

bool CallbackA(void*) { return true; }
bool CallbackB(void*) { return false; }

std::vector<void*> OrderOf(const CallbackPairHashSet& set) {
  std::vector<void*> order;
  for (auto* node = set.first(); node != nullptr; node = node->next)
    order.push_back(node->pair.object);
  return order;
}

TEST(CallbackPairHashSetTest, ThePairHashTellsTheMembersApart) {
  EXPECT_NE(HashPointerPair(1, 2), HashPointerPair(2, 1));
  EXPECT_NE(HashPointerPair(0x1000, 0x2000), HashPointerPair(0x1000, 0x2008));
  // Bits 32..63 of a * k1 - b * k2 over the mixed members.
  uint64_t a = HashInt64(0x1234), b = HashInt64(0x5678);
  EXPECT_EQ(HashPointerPair(0x1234, 0x5678),
            static_cast<uint32_t>((a * 0x476AD3E5F09409F7ull - b * 0x979DC38A03E94DEull) >> 32));
}

// The first 256 nodes come from the pool in address order, the 257th from the general allocator;
// the order of registration holds across both, and a node given back is the next one taken.
TEST(CallbackPairHashSetTest, TheNodeAfterThePoolComesFromTheAllocatorAndKeepsTheOrder) {
  CallbackPairHashSet set;
  std::vector<char> objects(300);
  std::vector<void*> expected;
  for (int i = 0; i < 257; ++i) {
    auto [node, added] = set.AddWithPool({&objects[i], &CallbackA});
    ASSERT_TRUE(added);
    EXPECT_EQ(set.IsPoolNode(node), i < 256) << i;
    expected.push_back(&objects[i]);
  }
  EXPECT_EQ(OrderOf(set), expected);
  EXPECT_EQ(set.size(), 257u);

  // The same pair again is found, not added; the same object with another callback is another pair.
  auto again = set.AddWithPool({&objects[5], &CallbackA});
  EXPECT_FALSE(again.second);
  EXPECT_EQ(again.first, set.Find({&objects[5], &CallbackA}));
  EXPECT_EQ(set.Find({&objects[5], &CallbackB}), nullptr);

  // Removing a pool node from the middle frees it for the next addition, which goes to the end.
  CallbackPairHashSet::Node* middle = set.Find({&objects[100], &CallbackA});
  set.Remove(middle);
  auto [reused, added] = set.AddWithPool({&objects[299], &CallbackB});
  ASSERT_TRUE(added);
  EXPECT_EQ(reused, middle);
  expected.erase(expected.begin() + 100);
  expected.push_back(&objects[299]);
  EXPECT_EQ(OrderOf(set), expected);
  EXPECT_EQ(set.last()->prev->pair.object, &objects[256]);
  // With the pool used up again, the next node is the allocator's.
  EXPECT_FALSE(set.IsPoolNode(set.AddWithPool({&objects[298], &CallbackA}).first));
}

// Emptying a 16-bucket table halves it to 8 and no further, except while the thread's heap
// forbids backing changes, when it keeps its size until a later change is allowed to shrink it.
TEST(CallbackPairHashSetTest, EmptyingShrinksToEightUnlessTheHeapForbidsIt) {
  for (bool forbidden : {false, true}) {
    SCOPED_TRACE(forbidden ? "forbidden" : "allowed");
    GcThreadData data{};
    data.backing_free_forbidden_count = forbidden ? 1 : 0;
    CallbackPairHashSet set;
    set.set_thread_data(&data);
    std::vector<char> objects(7);
    for (char& object : objects) set.AddWithPool({&object, &CallbackA});
    ASSERT_EQ(set.table_size(), 16u);  // the 4th key doubled it, the 8th would again
    for (char& object : objects) set.Remove(set.Find({&object, &CallbackA}));
    EXPECT_EQ(set.size(), 0u);
    EXPECT_EQ(set.table_size(), forbidden ? 16u : 8u);
    EXPECT_EQ(set.first(), nullptr);
    EXPECT_EQ(set.last(), nullptr);
    // Once the heap allows it, the next removal shrinks the sparse table.
    data.backing_free_forbidden_count = 0;
    set.AddWithPool({&objects[0], &CallbackB});
    set.Remove(set.Find({&objects[0], &CallbackB}));
    EXPECT_EQ(set.table_size(), 8u);
  }
}

// Deleted buckets count towards the load: with few live keys the table is rebuilt at its size,
// and the live keys stay found through every rebuild.
TEST(CallbackPairHashSetTest, DeletedBucketsRebuildTheTableAtItsSize) {
  CallbackPairHashSet set;
  std::vector<char> objects(64);
  set.AddWithPool({&objects[0], &CallbackA});
  for (int i = 1; i < 64; ++i) {
    set.AddWithPool({&objects[i], &CallbackA});
    set.Remove(set.Find({&objects[i], &CallbackA}));
    ASSERT_EQ(set.table_size(), 8u) << i;
  }
  EXPECT_EQ(set.size(), 1u);
  EXPECT_NE(set.Find({&objects[0], &CallbackA}), nullptr);
  EXPECT_EQ(set.first(), set.last());
}

}  // namespace
}  // namespace runtime_base
