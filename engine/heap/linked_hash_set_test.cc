/*
 * Exercises the strong and weak linked hash sets and a pointer ring buffer as members of one
 * collected owner. A root handle in the fixture keeps that owner alive, so a node put into a
 * member survives a collection only if that member traces it or something else roots it. Contents
 * are compared in iteration order, by id or by pointer, and a finalize log keyed by the same ids
 * tells which nodes a collection destroyed.
 */
#include "engine/heap/linked_hash_set.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/pointer_ring_deque.h"
#include "engine/heap/test/gc_test_objects.h"

namespace engine {
namespace {

// A collected owner of one set of each kind and a ring buffer.
struct Owner {
  LinkedHashSet<TestGcNode> strong;
  WeakLinkedHashSet<TestGcNode> weak;
  PointerRingDeque<TestGcNode> ring;
  // The sets' bucket arrays are marked only through these calls; a set left out would lose its
  // array to the next collection while still pointing at it.
  void Trace(GcTracer* tracer) const {
    strong.Trace(tracer);
    weak.Trace(tracer);
    ring.Trace(tracer);
  }
};

template <typename Set>
std::vector<int64_t> Ids(const Set& set) {
  std::vector<int64_t> ids;
  for (TestGcNode* node : set) ids.push_back(node->id);
  return ids;
}

// For a ring, overload resolution prefers this plain function to the template above; it reads by
// index instead of by iterator.
std::vector<int64_t> Ids(const PointerRingDeque<TestGcNode>& ring) {
  std::vector<int64_t> ids;
  for (uint32_t i = 0; i < ring.size(); ++i) ids.push_back(ring.at(i)->id);
  return ids;
}

class LinkedHashSetTest : public ::testing::Test {
 protected:
  // Collecting before the log is cleared lets garbage left by earlier tests be finalized first, so
  // its entries cannot enter this test's counts.
  void SetUp() override {
    CollectGarbageNow();
    GcFinalizeLog::Clear();
    owner_ = MakeGarbageCollected<Owner>();
  }
  void TearDown() override {
    // Dropping the root first lets the collection reclaim the owner together with its sets and
    // nodes.
    owner_ = nullptr;
    CollectGarbageNow();
  }
  TestGcNode* Node(int64_t id) { return MakeGarbageCollected<TestGcNode>(id); }
  GcRootHandle<Owner> owner_;
};

TEST_F(LinkedHashSetTest, AddsKeepInsertionOrderAndRepeatsChangeNothing) {
  LinkedHashSet<TestGcNode>& set = owner_->strong;
  EXPECT_EQ(set.begin() != set.end(), false);
  TestGcNode* a = Node(1);
  TestGcNode* b = Node(2);
  TestGcNode* c = Node(3);
  for (TestGcNode* node : {a, b, c}) EXPECT_TRUE(set.Add(node).second);
  auto [bucket, added] = set.Add(a);
  EXPECT_FALSE(added);
  EXPECT_EQ(bucket, set.Find(a));
  EXPECT_EQ(Ids(set), (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(set.size(), 3);
  EXPECT_EQ(set.table_size(), 8);
  // A removed element comes back at the end, in the deleted bucket its probe meets first.
  LinkedHashSetBucket* old_place = set.Find(b);
  set.Remove(b);
  EXPECT_EQ(set.Find(b), nullptr);
  EXPECT_EQ(set.deleted_count(), 1u);
  EXPECT_EQ(set.Add(b).first, old_place);
  EXPECT_EQ(set.deleted_count(), 0u);
  EXPECT_EQ(Ids(set), (std::vector<int64_t>{1, 3, 2}));
}

TEST_F(LinkedHashSetTest, RehashesKeepTheOrderAndTrackTheNewBucket) {
  LinkedHashSet<TestGcNode>& set = owner_->strong;
  std::vector<int64_t> expected;
  std::vector<int32_t> sizes;
  for (int64_t id = 0; id < 40; ++id) {
    TestGcNode* node = Node(id);
    auto [bucket, added] = set.Add(node);
    ASSERT_TRUE(added);
    // The answer is the bucket's place after any rehash.
    ASSERT_EQ(bucket, set.Find(node));
    ASSERT_EQ(reinterpret_cast<TestGcNode*>(bucket->key), node);
    expected.push_back(id);
    if (sizes.empty() || sizes.back() != set.table_size()) sizes.push_back(set.table_size());
  }
  // An insertion grows the table once twice the keys reach its size: the 4th key takes 8 to 16,
  // the 8th to 32, the 16th to 64 and the 32nd to 128. The 40th gives 80, below 128.
  EXPECT_EQ(sizes, (std::vector<int32_t>{8, 16, 32, 64, 128}));
  EXPECT_EQ(Ids(set), expected);
  // Removals halve the table once keys fall below a sixth of it, never below 8 buckets.
  std::vector<TestGcNode*> nodes(set.begin(), set.end());
  sizes.clear();
  // Walks a copy, because removal invalidates the set's iterators.
  for (TestGcNode* node : nodes) {
    set.Remove(node);
    if (sizes.empty() || sizes.back() != set.table_size()) sizes.push_back(set.table_size());
  }
  // Halving waits until six times the keys is below the size: 21 keys (126) leave 128, 10 (60)
  // leave 64, 5 (30) leave 32 and 2 (12) leave 16.
  EXPECT_EQ(sizes, (std::vector<int32_t>{128, 64, 32, 16, 8}));
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_EQ(set.begin() != set.end(), false);
}

TEST_F(LinkedHashSetTest, FollowsAModelUnderRandomEdits) {
  LinkedHashSet<TestGcNode>& set = owner_->strong;
  std::vector<TestGcNode*> pool;
  for (int64_t id = 0; id < 64; ++id) pool.push_back(Node(id));
  std::vector<TestGcNode*> model;
  // The fixed seed makes a failing sequence repeat exactly.
  std::mt19937 random(91);
  for (int step = 0; step < 3000; ++step) {
    TestGcNode* node = pool[random() % pool.size()];
    auto at = std::find(model.begin(), model.end(), node);
    if (random() % 3 != 0) {
      ASSERT_EQ(set.Add(node).second, at == model.end());
      if (at == model.end()) model.push_back(node);
    } else {
      // The node may be absent; Find then gives null and Remove does nothing, which matches the
      // untouched model.
      set.Remove(node);
      if (at != model.end()) model.erase(at);
    }
    ASSERT_EQ(set.size(), static_cast<int32_t>(model.size()));
  }
  EXPECT_EQ(std::vector<TestGcNode*>(set.begin(), set.end()), model);
  // The strong set keeps its elements across a collection.
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(std::vector<TestGcNode*>(set.begin(), set.end()), model);
  // Reads only nodes still in the model. Pool nodes outside the set have no root here and may be
  // gone after the collection.
  for (TestGcNode* node : model) EXPECT_EQ(GcFinalizeLog::Count(node->id), 0);
}

TEST_F(LinkedHashSetTest, AWeakSetDropsDeadElementsAndKeepsItsSize) {
  // Node 1 has a root of its own, while 10 and 11 are held by the weak set alone.
  GcRootHandle<TestGcNode> kept(Node(1));
  WeakLinkedHashSet<TestGcNode>& set = owner_->weak;
  set.Add(Node(10));
  set.Add(kept.Get());
  set.Add(Node(11));
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(GcFinalizeLog::Count(10) + GcFinalizeLog::Count(11), 2);
  EXPECT_EQ(Ids(set), (std::vector<int64_t>{1}));
  EXPECT_EQ(set.size(), 1);
  EXPECT_EQ(set.deleted_count(), 2u);
  EXPECT_EQ(set.table_size(), 8);
  // If the probe reuses a deleted bucket, 2 keys and 1 deleted stay under half of 8. Otherwise 2
  // and 2 reach it, and the table is rebuilt at 8 because 2 keys are less than a third. The order
  // is the same either way.
  set.Add(Node(12));
  EXPECT_EQ(Ids(set), (std::vector<int64_t>{1, 12}));
}

TEST_F(LinkedHashSetTest, APointerRingDequeGrowsKeepingAWrappedOrder) {
  PointerRingDeque<TestGcNode>& ring = owner_->ring;
  EXPECT_TRUE(ring.IsFull());  // no slots yet
  std::vector<int64_t> expected;
  for (int64_t id = 0; id < 15; ++id) {
    ring.Append(Node(id));
    expected.push_back(id);
  }
  EXPECT_EQ(ring.capacity(), 16u);
  EXPECT_TRUE(ring.IsFull());
  // Wrap: the oldest five leave, five more go in at the front slots.
  for (int i = 0; i < 5; ++i) ring.RemoveFirst();
  expected.erase(expected.begin(), expected.begin() + 5);
  for (int64_t id = 15; id < 20; ++id) {
    ring.Append(Node(id));
    expected.push_back(id);
  }
  EXPECT_EQ(ring.capacity(), 16u);
  EXPECT_EQ(ring.size(), 15u);
  // With 15 elements the 16 slots already count as full, so this append must grow the ring while
  // its contents wrap past the end of the array.
  ring.Append(Node(20));
  expected.push_back(20);
  EXPECT_EQ(ring.capacity(), 21u);
  EXPECT_EQ(Ids(ring), expected);
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(Ids(ring), expected);  // traced: all alive
  EXPECT_EQ(GcFinalizeLog::Count(20), 0);
  // The owner stays rooted, so it is the clearing that leaves node 20 unreachable for the next
  // collection.
  ring.Clear();
  EXPECT_TRUE(ring.IsEmpty());
  EXPECT_EQ(ring.capacity(), 0u);
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(GcFinalizeLog::Count(20), 1);
}

}  // namespace
}  // namespace engine
