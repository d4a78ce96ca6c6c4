#include "engine/bindings/support/engine_task_queue.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

class RecordingTask : public v8::Task {
 public:
  RecordingTask(std::vector<int>* ran, int id) : ran_(ran), id_(id) {}
  void Run() override { ran_->push_back(id_); }

 private:
  std::vector<int>* ran_;
  int id_;
};

TEST(EngineTaskQueueTest, EntriesComeOutInOrderAcrossGrowthAndWrapping) {
  int owner = 0;
  EngineTaskQueue queue(&owner);
  EXPECT_TRUE(queue.IsFull());  // no storage yet counts as full
  std::vector<int> ran;
  int next = 0;
  auto push = [&]() {
    ASSERT_TRUE(queue.Push(next, next * 2, std::make_unique<RecordingTask>(&ran, next)));
    ++next;
  };
  auto pop = [&](int expected) {
    EngineTaskQueue::Entry entry;
    ASSERT_TRUE(queue.Pop(&entry));
    EXPECT_EQ(entry.first, static_cast<uintptr_t>(expected));
    EXPECT_EQ(entry.second, static_cast<uintptr_t>(expected * 2));
    entry.task->Run();
  };
  push();
  EXPECT_EQ(queue.capacity(), 16u);
  // Fill up to one free slot: 15 entries fit in 16.
  for (int i = 1; i < 15; ++i) push();
  EXPECT_TRUE(queue.IsFull());
  EXPECT_EQ(queue.capacity(), 16u);
  // Wrap: take 10 from the front, add 10 at the back (the end index passes the storage's end).
  for (int i = 0; i < 10; ++i) pop(i);
  for (int i = 0; i < 10; ++i) push();
  EXPECT_TRUE(queue.IsFull());
  EXPECT_LT(queue.end_index(), queue.begin_index());
  size_t begin = queue.begin_index();
  // Growing a wrapped buffer: 16 + 4 + 1 = 21, and the wrapped part moves to the end.
  push();
  EXPECT_EQ(queue.capacity(), 21u);
  EXPECT_EQ(queue.begin_index(), begin + 5);
  EXPECT_EQ(queue.size(), 16u);
  for (int i = 10; i < next; ++i) pop(i);
  EXPECT_EQ(queue.size(), 0u);
  EngineTaskQueue::Entry none;
  EXPECT_FALSE(queue.Pop(&none));
  std::vector<int> expected;
  for (int i = 0; i < next; ++i) expected.push_back(i);
  EXPECT_EQ(ran, expected);
}

TEST(EngineTaskQueueTest, AnUnwrappedBufferGrowsInPlaceAndADisabledQueueRefuses) {
  int owner = 0;
  EngineTaskQueue queue(&owner);
  std::vector<int> ran;
  for (int i = 0; i < 16; ++i) {
    ASSERT_TRUE(queue.Push(i, 0, std::make_unique<RecordingTask>(&ran, i)));
  }
  EXPECT_EQ(queue.capacity(), 21u);
  EXPECT_EQ(queue.begin_index(), 0u);
  EXPECT_EQ(queue.size(), 16u);
  queue.Disable();
  EXPECT_EQ(queue.owner(), nullptr);
  EXPECT_FALSE(queue.Push(99, 0, std::make_unique<RecordingTask>(&ran, 99)));
  EXPECT_EQ(queue.size(), 16u);  // what was queued stays
  EngineTaskQueue::Entry entry;
  ASSERT_TRUE(queue.Pop(&entry));
  EXPECT_EQ(entry.first, 0u);
}

}  // namespace
}  // namespace engine
