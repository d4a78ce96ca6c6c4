/*
 * Checks the queue on both sides of the loop's creation: tasks posted without a loop wait for
 * Flush, and tasks posted with one go straight through. The tasks append short names to a string,
 * so a single comparison shows which ran and in what order. Whether a thread has a loop depends on
 * the place where the TaskLoop is constructed, so the position of that line matters in each test.
 */
#include "app/host/startup_task_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"

namespace app {
namespace {

void Note(std::string* order, const char* name) { *order += name; }

TEST(StartupTaskQueueTest, KeptTasksRunAfterTheFlushNormalOnesFirst) {
  base::RefPtr<StartupTaskQueue> queue = base::MakeRefCounted<StartupTaskQueue>();
  std::string order;
  base::MonotonicTime delayed_ran;
  // The first half of the test means something only while this thread has no loop; with one, the
  // posts below would not be kept.
  ASSERT_EQ(base::GetCurrentTaskLoop(), nullptr);
  EXPECT_TRUE(queue->RunsTasksInCurrentSequence());
  EXPECT_TRUE(queue->PostNonNestableDelayedTask(KILN_FROM_HERE, base::BindOnce(&Note, &order, "n1"),
                                                base::Duration()));
  EXPECT_TRUE(
      queue->PostDelayedTask(KILN_FROM_HERE, base::BindOnce(&Note, &order, "a"), base::Duration()));
  EXPECT_TRUE(queue->PostDelayedTask(KILN_FROM_HERE,
                                     base::BindOnce(
                                         [](std::string* order, base::MonotonicTime* ran) {
                                           *order += "late";
                                           *ran = base::MonotonicTime::Now();
                                         },
                                         &order, &delayed_ran),
                                     base::Duration::FromMilliseconds(30)));
  // PostTask and PostOuterRunTask come from the base class; the count below shows that they end in
  // the same two vectors. Three normal tasks (a, late, b) and two non-nestable ones (n1, n2) make
  // 5.
  EXPECT_TRUE(queue->PostOuterRunTask(KILN_FROM_HERE, base::BindOnce(&Note, &order, "n2")));
  EXPECT_TRUE(queue->PostTask(KILN_FROM_HERE, base::BindOnce(&Note, &order, "b")));
  EXPECT_EQ(queue->kept_count(), 5u);
  EXPECT_EQ(order, "");

  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  // Taken just before the flush, so a delay counted from the flush can end no sooner than 30 ms
  // after it. One counted from the earlier post could.
  const base::MonotonicTime flushed = base::MonotonicTime::Now();
  queue->Flush();
  base::LoopRun run;
  // The quit falls due at 40 ms, after the 30 ms task, so the run does not end before "late" is
  // written.
  loop.task_runner()->PostTaskAfter(KILN_FROM_HERE, run.QuitCallback(),
                                    base::Duration::FromMilliseconds(40));
  run.Run();
  // Normal tasks before non-nestable ones, each kind in posting order; the delayed one last, its
  // delay counted from the flush.
  EXPECT_EQ(order, "abn1n2late");
  EXPECT_GE((delayed_ran - flushed).ToMilliseconds(), 30);
}

TEST(StartupTaskQueueTest, WithALoopPostsGoStraightToIt) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  base::RefPtr<StartupTaskQueue> queue = base::MakeRefCounted<StartupTaskQueue>();
  std::string order;
  EXPECT_TRUE(
      queue->PostDelayedTask(KILN_FROM_HERE, base::BindOnce(&Note, &order, "x"), base::Duration()));
  EXPECT_TRUE(queue->PostNonNestableDelayedTask(KILN_FROM_HERE, base::BindOnce(&Note, &order, "y"),
                                                base::Duration()));
  EXPECT_EQ(queue->kept_count(), 0u);
  EXPECT_TRUE(queue->RunsTasksInCurrentSequence());
  // Another thread without a loop: kept there, and that thread counts as the queue's sequence.
  bool other_sequence = false;
  // A new thread has no loop, although the test's thread does. The join comes before the results
  // are read, since neither the queue's vectors nor the flag has a lock.
  std::thread other([&] {
    other_sequence = queue->RunsTasksInCurrentSequence();
    queue->PostTask(KILN_FROM_HERE, base::BindOnce(&Note, &order, "z"));
  });
  other.join();
  EXPECT_TRUE(other_sequence);
  EXPECT_EQ(queue->kept_count(), 1u);
  base::LoopRun run;
  // Queued behind x and y, so both have run when the loop quits. z is missing from the first
  // comparison because it is still kept, and it runs only after the flush.
  loop.task_runner()->PostTask(KILN_FROM_HERE, run.QuitCallback());
  run.Run();
  EXPECT_EQ(order, "xy");
  queue->Flush();
  base::LoopRun second;
  loop.task_runner()->PostTask(KILN_FROM_HERE, second.QuitCallback());
  second.Run();
  EXPECT_EQ(order, "xyz");
}

// googletest runs suites whose names end in DeathTest before the others. The check ends a child
// process, and the pattern has to match part of the message it prints.
TEST(StartupTaskQueueDeathTest, FlushWithoutALoopIsAFatalCheck) {
  base::RefPtr<StartupTaskQueue> queue = base::MakeRefCounted<StartupTaskQueue>();
  EXPECT_DEATH(queue->Flush(), "Flush needs the main thread's loop");
}

}  // namespace
}  // namespace app
