#include "engine/html/timers/due_time_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct Item {
  int id = 0;
  uint32_t ticket = DueTimeQueue<Item>::kNoTicket;
};

std::vector<int> TakeAll(DueTimeQueue<Item>& queue) {
  std::vector<int> order;
  while (queue.First() != nullptr) order.push_back(queue.TakeFirst()->id);
  return order;
}

TEST(DueTimeQueueTest, TakesTheEarliestFirstAndEqualTimesInTheOrderAdded) {
  // Items added in due order, out of it, and at equal times on either side.
  std::vector<Item> items(7);
  const int64_t dues[] = {10, 20, 5, 20, 10, 30, 5};
  DueTimeQueue<Item> queue;
  for (int i = 0; i < 7; ++i) {
    items[i].id = i;
    items[i].ticket = queue.Add(dues[i], &items[i]);
  }
  EXPECT_EQ(queue.size(), 7u);
  EXPECT_EQ(queue.First()->due, 5);
  EXPECT_EQ(TakeAll(queue), (std::vector<int>{2, 6, 0, 4, 1, 3, 5}));
  EXPECT_EQ(queue.size(), 0u);
  EXPECT_EQ(queue.held_for_testing(), 0u);
}

TEST(DueTimeQueueTest, RemovedItemsAreSkippedAndTheirEntriesStayBounded) {
  constexpr int kCount = 10'000;
  std::vector<Item> items(kCount);
  DueTimeQueue<Item> queue;
  for (int i = 0; i < kCount; ++i) {
    items[i].id = i;
    items[i].ticket = queue.Add(i, &items[i]);
  }
  // Removing every item but the last few leaves no more dead entries than live ones plus the
  // slack.
  for (int i = 0; i < kCount - 10; ++i) {
    queue.Remove(items[i].ticket);
    EXPECT_LE(queue.held_for_testing(), 2 * queue.size() + DueTimeQueue<Item>::kDeadSlack + 1);
  }
  EXPECT_EQ(queue.size(), 10u);
  EXPECT_EQ(queue.First()->due, kCount - 10);
  // The last one leaving drops everything held.
  for (int i = kCount - 10; i < kCount; ++i) queue.Remove(items[i].ticket);
  EXPECT_EQ(queue.First(), nullptr);
  EXPECT_EQ(queue.held_for_testing(), 0u);
}

// A fixed-seed mix of adds (in order, out of order, at equal times), removals and takes, checked
// against an ordered map of (due, order of adding).
TEST(DueTimeQueueTest, AgreesWithAnOrderedMapUnderARandomMix) {
  std::mt19937 random(20270101);
  constexpr int kItems = 4'000;
  std::vector<Item> items(kItems);
  DueTimeQueue<Item> queue;
  std::map<std::pair<int64_t, int>, int> model;  // (due, adding order) -> item
  std::vector<std::pair<int64_t, int>> key_of(kItems);
  int next_item = 0;
  int adding = 0;
  int64_t clock = 0;
  for (int step = 0; step < 60'000; ++step) {
    SCOPED_TRACE(step);
    const uint32_t action = random() % 10;
    if (action < 5 && next_item < kItems) {
      Item& item = items[next_item];
      item.id = next_item;
      clock += random() % 3;
      // Mostly a delay shared with many others; sometimes an earlier or random one.
      const int64_t delays[] = {100, 100, 100, 7, static_cast<int64_t>(random() % 500)};
      const int64_t due = clock + delays[random() % 5];
      item.ticket = queue.Add(due, &item);
      key_of[next_item] = {due, adding++};
      model[key_of[next_item]] = next_item;
      ++next_item;
    } else if (action < 8 && !model.empty()) {
      // Remove a random queued item.
      auto it = model.begin();
      std::advance(it, random() % std::min<size_t>(model.size(), 50));
      const int id = it->second;
      queue.Remove(items[id].ticket);
      model.erase(it);
    } else if (!model.empty()) {
      ASSERT_NE(queue.First(), nullptr);
      EXPECT_EQ(queue.First()->due, model.begin()->first.first);
      Item* taken = queue.TakeFirst();
      EXPECT_EQ(taken->id, model.begin()->second);
      model.erase(model.begin());
    } else {
      EXPECT_EQ(queue.First(), nullptr);
    }
    ASSERT_EQ(queue.size(), model.size());
    ASSERT_LE(queue.held_for_testing(), 2 * model.size() + DueTimeQueue<Item>::kDeadSlack + 1);
  }
  std::vector<int> expected;
  for (const auto& [key, id] : model) expected.push_back(id);
  EXPECT_EQ(TakeAll(queue), expected);
}

}  // namespace
}  // namespace engine
