/*
 * Checks the sort key, the emptiness results and the task ownership of TaskSequence, and the pop
 * order of SequencePriorityQueue. Everything happens on one thread, and no task is ever run: the
 * tests push, take and delete them.
 */
#include "base/tasks/task_sequence.h"

#include <gtest/gtest.h>

#include <atomic>

#include "base/tasks/test/counted_task.h"

namespace base {
namespace {

std::unique_ptr<PoolTask> MakeTask(int32_t priority, std::atomic<int>* destroyed = nullptr) {
  return PoolTask::Create(KILN_FROM_HERE, CountedTask([] {}, destroyed),
                          TaskTraits().WithPriority(priority), Duration());
}

TEST(TaskSequenceTest, SortKeyIsTheMostUrgentQueuedPriority) {
  auto sequence = MakeRefCounted<TaskSequence>();
  EXPECT_TRUE(sequence->PushTask(MakeTask(kBackgroundPriority)));  // was empty
  // Only one task is queued, so this is the front task's time; the more urgent push below must
  // leave it unchanged.
  const MonotonicTime front_time = sequence->GetSortKey().sequenced_time;
  EXPECT_FALSE(sequence->PushTask(MakeTask(kUserBlockingPriority)));
  SequenceSortKey key = sequence->GetSortKey();
  EXPECT_EQ(key.priority, kUserBlockingPriority);
  EXPECT_EQ(key.sequenced_time, front_time);  // the front task's time
  TaskTraits traits;
  ASSERT_TRUE(sequence->GetSortKeyAndTraits(&key, &traits));
  EXPECT_EQ(traits.priority, kUserBlockingPriority);

  std::unique_ptr<PoolTask> front = sequence->TakeTask();
  EXPECT_EQ(front->traits.priority, kBackgroundPriority);
  EXPECT_FALSE(sequence->Pop());
  EXPECT_EQ(sequence->TakeTask()->traits.priority, kUserBlockingPriority);
  EXPECT_TRUE(sequence->Pop());
  // Empty again: the next push says it must be queued.
  EXPECT_TRUE(sequence->PushTask(MakeTask(kUserVisiblePriority)));
}

TEST(TaskSequenceTest, ReleasingASequenceDeletesItsQueuedTasks) {
  std::atomic<int> destroyed{0};
  {
    // The only reference goes at the end of the inner block with neither task taken, so both
    // callbacks must be destroyed by then.
    auto sequence = MakeRefCounted<TaskSequence>();
    sequence->PushTask(MakeTask(kUserVisiblePriority, &destroyed));
    sequence->PushTask(MakeTask(kUserVisiblePriority, &destroyed));
  }
  EXPECT_EQ(destroyed.load(), 2);
}

TEST(SequencePriorityQueueTest, MostUrgentFirstThenEarliest) {
  SequencePriorityQueue queue;
  const MonotonicTime base_time = MonotonicTime::Now();
  struct Entry {
    int32_t priority;
    int64_t offset_us;
  };
  // Pushed in this order; popped by priority, then by time.
  const Entry entries[] = {{1, 30}, {0, 0}, {2, 50}, {1, 10}, {2, 40}, {1, 20}};
  // Holds a reference to each sequence, so that popped pointers can be compared by index.
  std::vector<RefPtr<TaskSequence>> sequences;
  for (const Entry& entry : entries) {
    sequences.push_back(MakeRefCounted<TaskSequence>());
    queue.Push(sequences.back(),
               {entry.priority, base_time + Duration::FromMicroseconds(entry.offset_us)});
  }
  // Priority 2 gives 4 (40 us) before 2 (50 us), priority 1 gives 3, 5, 0 (10, 20, 30 us), and
  // priority 0 leaves 1.
  const int expected[] = {4, 2, 3, 5, 0, 1};
  for (int index : expected) {
    SCOPED_TRACE(index);
    EXPECT_EQ(queue.Pop(), sequences[index]);
  }
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(queue.Pop(), nullptr);
}

}  // namespace
}  // namespace base
