#include "base/tasks/loop_timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/test/manual_task_runner.h"

namespace base {
namespace {

constexpr Duration Ms(int64_t milliseconds) { return Duration::FromMilliseconds(milliseconds); }

class LoopTimerTest : public testing::Test {
 protected:
  BoundCallback CountRuns() {
    return BindRepeating([this] { ++runs_; });
  }

  // Drives the scheduled task of post `index` with the clock at its due time.
  void FirePosted(size_t index, Duration after_start) {
    clock_.Advance(after_start - elapsed_);
    elapsed_ = after_start;
    runner_->RunPosted(index);
  }

  RefPtr<ManualTaskRunner> runner_ = MakeRefCounted<ManualTaskRunner>();
  ManualTickClock clock_;
  Duration elapsed_;
  int runs_ = 0;
};

TEST_F(LoopTimerTest, AOneShotTimerFiresOnceAndStops) {
  LoopTimer timer(/*retain_user_task=*/false, /*repeating=*/false, &clock_);
  timer.SetTaskRunner(runner_);
  timer.Start(KILN_FROM_HERE, Ms(10), CountRuns());
  EXPECT_TRUE(timer.IsRunning());
  ASSERT_EQ(runner_->posted().size(), 1u);
  EXPECT_EQ(runner_->posted()[0].delay, Ms(10));
  FirePosted(0, Ms(10));
  EXPECT_EQ(runs_, 1);
  EXPECT_FALSE(timer.IsRunning());
  EXPECT_TRUE(timer.user_task().is_empty());  // not retained
  EXPECT_EQ(runner_->posted().size(), 1u);
}

TEST_F(LoopTimerTest, ARepeatingTimerPostsItsNextRunBeforeEachRun) {
  LoopTimer timer(false, /*repeating=*/true, &clock_);
  timer.SetTaskRunner(runner_);
  timer.Start(KILN_FROM_HERE, Ms(10), CountRuns());
  for (size_t i = 0; i < 3; ++i) FirePosted(i, Ms(10) * static_cast<int64_t>(i + 1));
  EXPECT_EQ(runs_, 3);
  EXPECT_TRUE(timer.IsRunning());
  EXPECT_EQ(runner_->posted().size(), 4u);
  EXPECT_EQ(runner_->posted()[3].delay, Ms(10));
}

TEST_F(LoopTimerTest, RestartingWithALongerDelayReusesTheQueuedTask) {
  LoopTimer timer(false, false, &clock_);
  timer.SetTaskRunner(runner_);
  timer.Start(KILN_FROM_HERE, Ms(10), CountRuns());
  clock_.Advance(Ms(5));
  elapsed_ = Ms(5);
  timer.Start(KILN_FROM_HERE, Ms(20), CountRuns());  // now due at 25 ms
  EXPECT_EQ(runner_->posted().size(), 1u);
  // The queued task fires at 10 ms, finds the time later and re-posts itself for the rest.
  FirePosted(0, Ms(10));
  EXPECT_EQ(runs_, 0);
  ASSERT_EQ(runner_->posted().size(), 2u);
  EXPECT_EQ(runner_->posted()[1].delay, Ms(15));
  FirePosted(1, Ms(25));
  EXPECT_EQ(runs_, 1);
}

TEST_F(LoopTimerTest, RestartingWithAShorterDelayAbandonsTheQueuedTask) {
  LoopTimer timer(false, false, &clock_);
  timer.SetTaskRunner(runner_);
  timer.Start(KILN_FROM_HERE, Ms(20), CountRuns());
  timer.Start(KILN_FROM_HERE, Ms(5), CountRuns());
  ASSERT_EQ(runner_->posted().size(), 2u);
  FirePosted(0, Ms(20));  // the abandoned one
  EXPECT_EQ(runs_, 0);
  EXPECT_TRUE(timer.IsRunning());
  FirePosted(1, Ms(20));
  EXPECT_EQ(runs_, 1);
}

TEST_F(LoopTimerTest, AStoppedAndDestroyedTimerLeavesAnInertTask) {
  auto timer = std::make_unique<LoopTimer>(false, false, &clock_);
  timer->SetTaskRunner(runner_);
  timer->Start(KILN_FROM_HERE, Ms(10), CountRuns());
  timer->Stop();
  EXPECT_FALSE(timer->IsRunning());
  timer.reset();
  FirePosted(0, Ms(10));
  EXPECT_EQ(runs_, 0);
}

// The scheduled task tells its loop when running it would do nothing, so that the loop can drop
// it from its delayed tasks: while the timer is stopped or has abandoned it, not while a restart
// has taken it up again.
TEST_F(LoopTimerTest, TheScheduledTaskSaysWhenItIsInert) {
  auto timer = std::make_unique<LoopTimer>(false, false, &clock_);
  timer->SetTaskRunner(runner_);
  const auto inert = [this](size_t index) { return runner_->posted()[index].task.IsCancelled(); };
  timer->Start(KILN_FROM_HERE, Ms(10), CountRuns());
  EXPECT_FALSE(inert(0));
  timer->Stop();
  EXPECT_TRUE(inert(0));
  timer->Start(KILN_FROM_HERE, Ms(20), CountRuns());  // Later: the queued task is kept.
  ASSERT_EQ(runner_->posted().size(), 1u);
  EXPECT_FALSE(inert(0));
  timer->Stop();
  timer->Start(KILN_FROM_HERE, Ms(20), CountRuns());  // The same again after a stop.
  ASSERT_EQ(runner_->posted().size(), 1u);
  EXPECT_FALSE(inert(0));
  // Earlier: the queued task is abandoned for good, and the new one follows the timer.
  clock_.Advance(Ms(1));
  timer->Start(KILN_FROM_HERE, Ms(2), CountRuns());
  ASSERT_EQ(runner_->posted().size(), 2u);
  EXPECT_TRUE(inert(0));
  EXPECT_FALSE(inert(1));
  timer->Stop();
  EXPECT_TRUE(inert(1));
  timer->Start(KILN_FROM_HERE, Ms(2), CountRuns());
  EXPECT_FALSE(inert(1));
  EXPECT_TRUE(inert(0));
  timer.reset();
  EXPECT_TRUE(inert(0));
  EXPECT_TRUE(inert(1));
}

// A repeating timer's next task is live while the current one runs, and only the timer's current
// task is: stopping from inside the user task makes the next one inert.
TEST_F(LoopTimerTest, ARepeatingTimersNextTaskFollowsStopsFromItsUserTask) {
  LoopTimer timer(true, true, &clock_);
  timer.SetTaskRunner(runner_);
  int runs = 0;
  timer.Start(KILN_FROM_HERE, Ms(5), BindRepeating([&] {
                ++runs;
                EXPECT_FALSE(runner_->posted().back().task.IsCancelled());
                if (runs == 2) timer.Stop();
              }));
  FirePosted(0, Ms(5));
  ASSERT_EQ(runner_->posted().size(), 2u);
  EXPECT_FALSE(runner_->posted()[1].task.IsCancelled());
  FirePosted(1, Ms(10));
  ASSERT_EQ(runner_->posted().size(), 3u);
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(runner_->posted()[2].task.IsCancelled());
  timer.Reset();  // The stopped timer keeps its task and takes the queued one up again.
  EXPECT_EQ(runner_->posted().size(), 3u);
  EXPECT_FALSE(runner_->posted()[2].task.IsCancelled());
}

// On a real loop, stopped timers' tasks are dropped unrun (the heap is swept once it has doubled)
// and the timers still restart and fire.
TEST(LoopTimerOnALoopTest, StoppedTimersAreDroppedAndStillRestart) {
  TaskLoop loop(TaskLoop::kTypeDefault);
  int fired = 0;
  std::vector<std::unique_ptr<LoopTimer>> timers;
  for (int i = 0; i < 3000; ++i) {
    timers.push_back(std::make_unique<LoopTimer>(false, false));
    timers.back()->Start(KILN_FROM_HERE, Ms(1 + i % 3), BindRepeating([&fired] { ++fired; }));
  }
  for (int i = 0; i < 3000; i += 2) timers[i]->Stop();
  timers[0]->Start(KILN_FROM_HERE, Ms(1), BindRepeating([&fired] { fired += 1000; }));
  LoopRun run;
  loop.task_runner()->PostTaskAfter(KILN_FROM_HERE, run.QuitCallback().TakeHandle(), Ms(5));
  run.Run();
  EXPECT_EQ(fired, 1500 + 1000);
  for (const auto& timer : timers) EXPECT_FALSE(timer->IsRunning());
}

TEST_F(LoopTimerTest, AZeroDelayPostsAnImmediateTask) {
  LoopTimer timer(false, false, &clock_);
  timer.SetTaskRunner(runner_);
  timer.Start(KILN_FROM_HERE, Duration(), CountRuns());
  ASSERT_EQ(runner_->posted().size(), 1u);
  EXPECT_EQ(runner_->posted()[0].delay, Duration());
  // Both run times are 0, so a reset keeps the queued task.
  timer.Reset();
  EXPECT_EQ(runner_->posted().size(), 1u);
  FirePosted(0, Duration());
  EXPECT_EQ(runs_, 1);
}

TEST_F(LoopTimerTest, ARetainedTaskSurvivesStopAndResetStartsItAgain) {
  LoopTimer timer(KILN_FROM_HERE, Ms(10), CountRuns(), /*repeating=*/false, &clock_);
  timer.SetTaskRunner(runner_);
  EXPECT_FALSE(timer.IsRunning());
  timer.Reset();
  timer.Stop();
  EXPECT_FALSE(timer.user_task().is_empty());
  timer.Reset();
  EXPECT_TRUE(timer.IsRunning());
  FirePosted(runner_->posted().size() - 1, Ms(10));
  EXPECT_EQ(runs_, 1);
}

TEST_F(LoopTimerTest, AUserTaskMayDestroyItsOwnRepeatingTimer) {
  auto timer = std::make_unique<LoopTimer>(false, /*repeating=*/true, &clock_);
  timer->SetTaskRunner(runner_);
  timer->Start(KILN_FROM_HERE, Ms(10), BindRepeating([&] {
                 ++runs_;
                 timer.reset();
               }));
  FirePosted(0, Ms(10));
  EXPECT_EQ(runs_, 1);
  EXPECT_EQ(timer, nullptr);
  // The next run was posted before the task ran; the destroyed timer abandoned it.
  ASSERT_EQ(runner_->posted().size(), 2u);
  FirePosted(1, Ms(20));
  EXPECT_EQ(runs_, 1);
}

TEST_F(LoopTimerTest, ATimerWhoseTaskIsDeletedUnrunIsToldToStop) {
  LoopTimer timer(false, false, &clock_);
  timer.SetTaskRunner(runner_);
  timer.Start(KILN_FROM_HERE, Ms(10), CountRuns());
  runner_->DiscardAll();
  EXPECT_FALSE(timer.IsRunning());
  // A runner that refuses the post stops the timer at once too.
  runner_->RefuseAll();
  timer.Start(KILN_FROM_HERE, Ms(10), CountRuns());
  EXPECT_FALSE(timer.IsRunning());
}

TEST(LoopTimerOnALoopTest, RepeatsOnTheThreadsLoopAndStopsWhenItsLoopGoes) {
  LoopTimer timer(false, /*repeating=*/true);
  {
    TaskLoop loop(TaskLoop::kTypeDefault);
    LoopRun run;
    int runs = 0;
    timer.Start(KILN_FROM_HERE, Ms(2), BindRepeating([&] {
                  if (++runs == 3) run.Quit();
                }));
    run.Run();
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(timer.IsRunning());
  }
  EXPECT_FALSE(timer.IsRunning());
}

}  // namespace
}  // namespace base
