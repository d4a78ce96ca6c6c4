#include "base/tasks/task_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <random>
#include <thread>
#include <vector>

#include "base/callback/bind.h"

namespace base {
namespace {

QueuedTask Numbered(int32_t number) {
  QueuedTask task(KILN_FROM_HERE, BindOnce([] {}), MonotonicTime(), true);
  task.sequence_number = number;
  return task;
}

// Both forms of the queue: the one other threads may fill and the owner's packed one.
template <typename Queue>
class TaskQueueFormsTest : public testing::Test {};
using QueueForms = testing::Types<TaskQueue, LocalTaskQueue>;
TYPED_TEST_SUITE(TaskQueueFormsTest, QueueForms);

// A fixed-seed model test against std::deque across many chunks: order, indexing, and the
// queue's swap and reuse after running empty.
TYPED_TEST(TaskQueueFormsTest, BehavesAsAFifoAcrossChunks) {
  std::mt19937 random(3);
  TypeParam queue;
  TypeParam other;
  std::deque<int32_t> model;
  int32_t next = 0;
  for (int step = 0; step < 20000; ++step) {
    const unsigned action = random() % 10;
    if (action < 6) {
      queue.push_back(Numbered(next));
      model.push_back(next++);
    } else if (action < 9 && !model.empty()) {
      ASSERT_EQ(queue.front().sequence_number, model.front());
      queue.pop_front();
      model.pop_front();
    } else if (!model.empty()) {
      const size_t index = random() % model.size();
      ASSERT_EQ(queue[index].sequence_number, model[index]);
    }
    ASSERT_EQ(queue.size(), model.size());
    if (step % 5000 == 4999) {
      queue.swap(other);
      queue.swap(other);
    }
  }
  while (!model.empty()) {
    ASSERT_EQ(queue.front().sequence_number, model.front());
    queue.pop_front();
    model.pop_front();
  }
  EXPECT_TRUE(queue.empty());
}

// Queued tasks are never moved: a reference taken at the push stays valid while the queue grows.
TYPED_TEST(TaskQueueFormsTest, PushingKeepsEarlierTasksInPlace) {
  TypeParam queue;
  queue.push_back(Numbered(7));
  const QueuedTask* first = &queue.front();
  for (int i = 0; i < 5000; ++i) queue.push_back(Numbered(i));
  EXPECT_EQ(&queue.front(), first);
  EXPECT_EQ(queue[0].sequence_number, 7);
  EXPECT_EQ(queue[5000].sequence_number, 4999);
}

// Places reserved at the back are filled later, in any order and on another thread, while the
// owner keeps pushing, popping and swapping: the queue still gives the tasks in reservation
// order, across chunk edges (127, 128 and 129 places fill a chunk short, exactly and past it), and
// through chunks that were drained and reused.
TEST(TaskQueueTest, ReservedPlacesFilledLaterKeepTheirOrder) {
  struct Case {
    int reserved;
    bool reverse_fill;
    int pushed_after;
  };
  const Case cases[] = {
      {1, false, 0},  {1, false, 3},  {127, true, 1},    {128, false, 0},
      {128, true, 1}, {129, true, 0}, {129, false, 200}, {300, true, 7},
  };
  TaskQueue queue;
  int32_t next = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reserved << " reserved, reverse " << c.reverse_fill << ", "
                                    << c.pushed_after << " pushed after");
    // A few tasks already queued (and the queue's chunks moved on) before the reservations.
    queue.push_back(Numbered(next++));
    std::vector<TaskQueue::Place> places;
    std::vector<int32_t> numbers;
    for (int i = 0; i < c.reserved; ++i) {
      places.push_back(queue.ReserveBack());
      numbers.push_back(next++);
    }
    for (int i = 0; i < c.pushed_after; ++i) queue.push_back(Numbered(next++));
    ASSERT_EQ(queue.size(), static_cast<size_t>(1 + c.reserved + c.pushed_after));
    std::vector<int> order(places.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    if (c.reverse_fill) std::reverse(order.begin(), order.end());
    std::thread filler([&] {
      for (int i : order) TaskQueue::FillReserved(places[i], Numbered(numbers[i]));
    });
    // The owner reads while the other thread fills: front waits for each place in turn.
    TaskQueue swapped;
    queue.swap(swapped);
    int32_t expected = next - 1 - c.reserved - c.pushed_after;
    while (!swapped.empty()) {
      ASSERT_EQ(swapped.front().sequence_number, expected);
      swapped.pop_front();
      ++expected;
    }
    filler.join();
    EXPECT_EQ(expected, next);
    queue.swap(swapped);
  }
}

// The place a poster reserved is filled while the owner is already waiting for it at the front:
// the owner sees the whole task once the place says it is filled. Real threads, hand-off by an
// atomic flag.
TEST(TaskQueueTest, TheOwnerWaitsAtAnUnfilledFrontUntilItIsFilled) {
  TaskQueue queue;
  const TaskQueue::Place place = queue.ReserveBack();
  queue.push_back(Numbered(2));
  std::atomic<bool> reading{false};
  std::thread filler([&] {
    while (!reading.load(std::memory_order_acquire)) std::this_thread::yield();
    QueuedTask task = Numbered(1);
    task.nestable = false;
    TaskQueue::FillReserved(place, std::move(task));
  });
  reading.store(true, std::memory_order_release);
  const QueuedTask& front = queue.front();
  EXPECT_EQ(front.sequence_number, 1);
  EXPECT_FALSE(front.nestable);
  EXPECT_FALSE(front.task.is_empty());
  filler.join();
  queue.pop_front();
  EXPECT_EQ(queue.front().sequence_number, 2);
}

}  // namespace
}  // namespace base
