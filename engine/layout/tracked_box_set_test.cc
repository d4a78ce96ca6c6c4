#include "engine/layout/tracked_box_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace engine {
namespace {

// The set never looks inside its boxes: distinct addresses stand for them.
BoxLayoutNode* Box(uintptr_t n) { return reinterpret_cast<BoxLayoutNode*>(n * 16); }

TEST(TrackedBoxSetTest, KeepsInsertionOrderThroughRemovals) {
  TrackedBoxSet set;
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(set.First(), nullptr);
  for (uintptr_t n = 1; n <= 5; ++n) EXPECT_TRUE(set.Add(Box(n)));
  EXPECT_FALSE(set.Add(Box(3)));  // already there: kept in its place
  EXPECT_EQ(set.ToVector(), (std::vector<BoxLayoutNode*>{Box(1), Box(2), Box(3), Box(4), Box(5)}));
  struct Case {
    uintptr_t removed;
    std::vector<uintptr_t> left;
  } cases[] = {
      {3, {1, 2, 4, 5}},  // the middle
      {1, {2, 4, 5}},     // the head
      {5, {2, 4}},        // the tail
      {9, {2, 4}},        // never there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    EXPECT_EQ(set.Remove(Box(c.removed)), c.removed != 9);
    std::vector<BoxLayoutNode*> expected;
    for (uintptr_t n : c.left) expected.push_back(Box(n));
    EXPECT_EQ(set.ToVector(), expected);
    EXPECT_EQ(set.size(), expected.size());
    EXPECT_FALSE(set.Contains(Box(c.removed)));
  }
  // A box added again goes to the end; the walk by lookup follows the order.
  set.Add(Box(1));
  EXPECT_EQ(set.First(), Box(2));
  EXPECT_EQ(set.After(Box(2)), Box(4));
  EXPECT_EQ(set.After(Box(4)), Box(1));
  EXPECT_EQ(set.After(Box(1)), nullptr);
  EXPECT_EQ(set.After(Box(7)), nullptr);
}

// Sixteen nodes come from the pool; the seventeenth and later are allocated on their own and
// freed one by one, and a pool node freed is taken again before any new allocation.
TEST(TrackedBoxSetTest, NodesBeyondThePoolComeAndGoOnTheirOwn) {
  TrackedBoxSet set;
  for (uintptr_t n = 1; n <= 20; ++n) set.Add(Box(n));
  for (uintptr_t n = 1; n <= 20; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(set.UsesPoolNodeFor(Box(n)), n <= TrackedBoxSet::kPoolSize);
  }
  EXPECT_TRUE(set.Remove(Box(18)));
  EXPECT_TRUE(set.Remove(Box(4)));
  set.Add(Box(21));
  EXPECT_TRUE(set.UsesPoolNodeFor(Box(21)));
  set.Add(Box(22));
  EXPECT_FALSE(set.UsesPoolNodeFor(Box(22)));
  EXPECT_EQ(set.size(), 20u);
  // The set goes with nodes of both kinds still in it: it frees them all.
}

// Random additions and removals against a vector model, with a fixed seed.
TEST(TrackedBoxSetTest, MatchesAVectorModel) {
  std::mt19937 random(116);
  TrackedBoxSet set;
  std::vector<BoxLayoutNode*> model;
  for (int step = 0; step < 4000; ++step) {
    BoxLayoutNode* box = Box(1 + random() % 64);
    const bool present = std::find(model.begin(), model.end(), box) != model.end();
    if (random() % 3 != 0) {
      EXPECT_EQ(set.Add(box), !present);
      if (!present) model.push_back(box);
    } else {
      EXPECT_EQ(set.Remove(box), present);
      model.erase(std::remove(model.begin(), model.end(), box), model.end());
    }
    ASSERT_EQ(set.size(), model.size());
  }
  EXPECT_EQ(set.ToVector(), model);
}

}  // namespace
}  // namespace engine
