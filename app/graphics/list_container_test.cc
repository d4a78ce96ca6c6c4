/*
 * Exercises ListContainer with a base type and a larger subclass whose objects count themselves
 * through a shared integer. One test walks through ordinary use across two blocks, one runs random
 * operations beside plain vectors that hold the expected values and addresses, and one checks that
 * broken preconditions end the process. The counter has to outlive the list, because each
 * element's destructor writes to it.
 */
#include "app/graphics/list_container.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace app {
namespace {

// Counts live elements, so leaks and double destruction show.
struct Counted {
  explicit Counted(int v, int* live) : value(v), live(live) { ++*live; }
  // Written out so that copies count too; an implicit copy would skip the increment, yet its
  // destructor would still decrement.
  Counted(const Counted& other) : value(other.value), live(other.live) { ++*live; }
  // Virtual because the container destroys a Heavy through a Counted pointer.
  virtual ~Counted() { --*live; }
  virtual int Weight() const { return value; }
  int value;
  int* live;
};

// A larger kind, so slots must hold more than the base.
struct Heavy : Counted {
  // Writes the last array entry, so a sliced copy would show in Weight. The factor of ten tells
  // the two kinds apart.
  Heavy(int v, int* live) : Counted(v, live) { padding[7] = v * 10; }
  int Weight() const override { return padding[7]; }
  int padding[8] = {};
};

TEST(ListContainerTest, UsageExample) {
  int live = 0;
  {
    ListContainer<Counted> list(sizeof(Heavy), 2);
    Counted* first = list.AllocateAndConstruct<Counted>(1, &live);
    Heavy heavy(2, &live);
    // T is deduced as Heavy, so the whole object is copied and its weight is 20.
    Counted* copy = list.AllocateAndCopyFrom(heavy);
    list.AllocateAndConstruct<Heavy>(3, &live);  // past the first block
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(list.front(), first);
    EXPECT_EQ(list.ElementAt(1), copy);
    std::vector<int> weights;
    for (Counted* c : list) weights.push_back(c->Weight());
    EXPECT_EQ(weights, (std::vector<int>{1, 20, 30}));
    // Three elements in the list plus the local heavy.
    EXPECT_EQ(live, 4);
  }
  EXPECT_EQ(live, 0);
}

// A fixed-seed model test against a vector of values: appends, removals, clears and moves keep
// the same elements in the same order, and no address moves while its element lives.
TEST(ListContainerTest, MatchesAVectorModel) {
  int live = 0;
  std::mt19937 random(38);
  // Starting with one slot makes the blocks 1, 2, 4 and so on, so block boundaries are crossed
  // early.
  ListContainer<Counted> list(sizeof(Heavy), 1);
  std::vector<int> model;
  std::vector<const Counted*> addresses;
  for (int step = 0; step < 4000; ++step) {
    const int choice = static_cast<int>(random() % 100);
    if (choice < 60) {
      const int v = static_cast<int>(random() % 1000);
      const bool heavy = random() % 2 == 0;
      addresses.push_back(heavy ? list.AllocateAndConstruct<Heavy>(v, &live)
                                : list.AllocateAndConstruct<Counted>(v, &live));
      model.push_back(heavy ? v * 10 : v);
    } else if (choice < 95) {
      if (model.empty()) continue;
      list.RemoveLast();
      model.pop_back();
      addresses.pop_back();
    } else if (choice < 98) {
      // Moving hands over the blocks themselves, so the recorded addresses must still hold after
      // the round trip.
      ListContainer<Counted> moved(std::move(list));
      EXPECT_TRUE(list.empty());
      list = std::move(moved);
    } else {
      list.clear();
      model.clear();
      addresses.clear();
    }
    ASSERT_EQ(list.size(), model.size());
    ASSERT_EQ(live, static_cast<int>(model.size()));
    // The full walk is done on every 97th step, while sizes and the live count are compared far
    // more often.
    if (step % 97 == 0 && !model.empty()) {
      size_t i = 0;
      for (Counted* c : list) {
        ASSERT_EQ(c, addresses[i]);
        ASSERT_EQ(c->Weight(), model[i]);
        ++i;
      }
      ASSERT_EQ(i, model.size());
      ASSERT_EQ(list.back(), addresses.back());
      ASSERT_EQ(list.ElementAt(model.size() / 2), addresses[model.size() / 2]);
    }
  }
  list.clear();
  EXPECT_EQ(live, 0);
}

TEST(ListContainerDeathTest, BrokenInvariantsEndTheProcess) {
  int live = 0;
  ListContainer<Counted> list(sizeof(Counted), 4);
  // The statement runs in a child process, so this list is still empty for the two checks that
  // follow.
  EXPECT_DEATH(list.AllocateAndConstruct<Heavy>(1, &live), "larger than the container's slots");
  EXPECT_DEATH(list.back(), "empty list");
  EXPECT_DEATH(list.RemoveLast(), "empty list");
  list.AllocateAndConstruct<Counted>(1, &live);
  EXPECT_DEATH(list.ElementAt(1), "out of range");
}

}  // namespace
}  // namespace app
