#include "base/tasks/task_queue.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "base/callback/bind.h"

namespace base {
namespace {

QueuedTask Numbered(int32_t number) {
  QueuedTask task(KILN_FROM_HERE, BindOnce([] {}), MonotonicTime(), true);
  task.sequence_number = number;
  return task;
}

// A fixed-seed model test against std::deque across many chunks: order, indexing, and the
// queue's swap and reuse after running empty.
TEST(TaskQueueTest, BehavesAsAFifoAcrossChunks) {
  std::mt19937 random(3);
  TaskQueue queue;
  TaskQueue other;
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
TEST(TaskQueueTest, PushingKeepsEarlierTasksInPlace) {
  TaskQueue queue;
  queue.push_back(Numbered(7));
  const QueuedTask* first = &queue.front();
  for (int i = 0; i < 5000; ++i) queue.push_back(Numbered(i));
  EXPECT_EQ(&queue.front(), first);
  EXPECT_EQ(queue[0].sequence_number, 7);
  EXPECT_EQ(queue[5000].sequence_number, 4999);
}

}  // namespace
}  // namespace base
