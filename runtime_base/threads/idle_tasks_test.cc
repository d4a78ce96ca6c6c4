/*
 * Drives a real TaskLoop on the test's own thread, with tasks that each append one letter to a
 * log, so the final string shows the order in which they ran. One test covers ordinary against
 * idle work, the deadline and the queue's removal; the other covers a run nested inside a task.
 * Both end their runs with StopWhenIdle.
 */
#include "runtime_base/threads/idle_tasks.h"

#include <gtest/gtest.h>

#include <string>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"

namespace runtime_base {
namespace {

TEST(IdleTasksTest, IdleTasksRunAfterOrdinaryTasksWithADeadlineAhead) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  EXPECT_FALSE(CanRunIdleTasks());
  std::string log;
  double seen_deadline = 0;
  double posted_at = 0;
  {
    // The inner scope destroys the queue while the loop still lives, since the queue's destructor
    // calls into the loop.
    IdleTaskQueue queue(&loop);
    ASSERT_TRUE(CanRunIdleTasks());
    EXPECT_EQ(loop.idle_work_handler(), &queue);
    posted_at = IdleClockNowSeconds();
    PostIdleTask(KILN_FROM_HERE, base::BindOnce(
                                     [](std::string* log, double* seen, double deadline) {
                                       log->push_back('i');
                                       *seen = deadline;
                                     },
                                     &log, &seen_deadline));
    PostIdleTask(KILN_FROM_HERE,
                 base::BindOnce([](std::string* log, double) { log->push_back('j'); }, &log));
    // Posted last yet expected first: the log reads "tij" because ordinary work goes before idle
    // tasks, which keep their own posting order.
    loop.task_runner()->PostTask(
        KILN_FROM_HERE, base::BindOnce([](std::string* log) { log->push_back('t'); }, &log));
    EXPECT_EQ(queue.pending_count(), 2u);
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
    EXPECT_EQ(log, "tij");
    EXPECT_EQ(queue.pending_count(), 0u);
    EXPECT_GT(seen_deadline, posted_at);
    // The deadline is the task's start plus the idle period, and the start cannot be later than
    // this second clock reading, so the bound holds however slowly the test runs.
    EXPECT_LE(seen_deadline, IdleClockNowSeconds() + IdleTaskQueue::kIdlePeriodSeconds);

    // A task left when the queue goes is dropped without running.
    PostIdleTask(KILN_FROM_HERE,
                 base::BindOnce([](std::string* log, double) { log->push_back('x'); }, &log));
  }
  EXPECT_FALSE(CanRunIdleTasks());
  EXPECT_EQ(loop.idle_work_handler(), nullptr);
  EXPECT_EQ(log, "tij");
}

TEST(IdleTasksTest, NestedRunsLeaveIdleTasksForTheOutermostRun) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  IdleTaskQueue queue(&loop);
  std::string log;
  PostIdleTask(KILN_FROM_HERE,
               base::BindOnce([](std::string* log, double) { log->push_back('i'); }, &log));
  loop.task_runner()->PostTask(KILN_FROM_HERE, base::BindOnce(
                                                   [](base::TaskLoop* loop, std::string* log) {
                                                     // Lets the nested run take tasks, so that 'i'
                                                     // staying queued comes from the nesting and not from
                                                     // a loop closed to tasks.
                                                     loop->AllowTasksInNestedRuns(true);
                                                     base::LoopRun nested;
                                                     nested.StopWhenIdle();
                                                     nested.Run();
                                                     log->push_back('n');
                                                   },
                                                   &loop, &log));
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
  // The nested run goes idle and returns with 'i' still queued, 'n' is logged, and then the outer
  // run reaches its idle work; "in" would mean the nested run had taken the idle task.
  EXPECT_EQ(log, "ni");
}

}  // namespace
}  // namespace runtime_base
