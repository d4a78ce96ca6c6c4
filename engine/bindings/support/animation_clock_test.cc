#include "engine/bindings/support/animation_clock.h"

#include <gtest/gtest.h>

#include "base/callback/bind.h"
#include "base/tasks/loop_thread.h"
#include "base/tasks/task_loop.h"
#include "base/threads/signal_event.h"

namespace engine {
namespace {

double g_now = 0;
double Now() { return g_now; }

TEST(AnimationClockTest, FixedWithinATaskAndSteppedByFrames) {
  g_now = 0.02;
  AnimationClock clock(&Now, 0);
  EXPECT_DOUBLE_EQ(clock.CurrentTime(), 2.0 / 60.0);
  g_now = 0.5;
  EXPECT_DOUBLE_EQ(clock.CurrentTime(), 2.0 / 60.0);  // same task
  base::AdvanceTaskGeneration();
  EXPECT_GT(clock.CurrentTime(), 0.5);
  double later = clock.CurrentTime();
  g_now = 0.1;  // the source runs backwards
  base::AdvanceTaskGeneration();
  EXPECT_EQ(clock.CurrentTime(), later);

  AnimationClock without_source(nullptr, 3);
  EXPECT_EQ(without_source.CurrentTime(), 3);
}

TEST(AnimationClockTest, EveryTaskIsANewGeneration) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  uint32_t first = 0;
  uint32_t second = 0;
  loop.task_runner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce([](uint32_t* out) { *out = base::CurrentTaskGeneration(); }, &first));
  loop.task_runner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce([](uint32_t* out) { *out = base::CurrentTaskGeneration(); }, &second));
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
  EXPECT_NE(first, second);
}

void RaiseEvent(base::SignalEvent* event) { event->Raise(); }

// Reads the clock, waits for three tasks to run on another thread while the source moves on, and
// reads it again.
void ReadAroundOtherThreadsTasks(base::TaskRunner* elsewhere, double* first, double* second) {
  g_now = 1.0;
  AnimationClock clock(&Now, 0);
  *first = clock.CurrentTime();
  g_now = 2.0;
  for (int i = 0; i < 3; ++i) {
    base::SignalEvent ran(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
    elsewhere->PostTask(KILN_FROM_HERE, base::BindOnce(&RaiseEvent, &ran));
    ran.WaitForever();
  }
  *second = clock.CurrentTime();
}

// Another thread's tasks are not this thread's: the time read during a task stays the same while
// tasks run elsewhere in the process.
TEST(AnimationClockTest, TasksOnOtherThreadsLeaveTheTaskTimeAsItIs) {
  base::LoopThread other("Other");
  ASSERT_TRUE(other.Launch());
  base::RefPtr<base::TaskRunner> elsewhere = other.Runner();
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  double first = 0;
  double second = 0;
  loop.task_runner()->PostTask(KILN_FROM_HERE, base::BindOnce(&ReadAroundOtherThreadsTasks,
                                                              elsewhere.get(), &first, &second));
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
  other.Shutdown();
  EXPECT_GT(first, 1.0);
  EXPECT_EQ(second, first);
}

}  // namespace
}  // namespace engine
