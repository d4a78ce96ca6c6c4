/*
 * Checks, with a settable time source, that AnimationClock holds its time within a task and steps
 * in sixtieths of a second, and that each posted task sees a new task generation.
 */
#include "engine/bindings/animation_clock.h"

#include <gtest/gtest.h>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"

namespace engine {
namespace {

double g_now = 0;
double Now() { return g_now; }

TEST(AnimationClockTest, FixedWithinATaskAndSteppedByFrames) {
  g_now = 0.02;
  AnimationClock clock(&Now, 0);
  // 0.02 s is 1.2 frames of 1/60 s, so the clock shows the next frame boundary, 2/60.
  EXPECT_DOUBLE_EQ(clock.CurrentTime(), 2.0 / 60.0);
  g_now = 0.5;
  EXPECT_DOUBLE_EQ(clock.CurrentTime(), 2.0 / 60.0);  // same task
  base::AdvanceTaskGeneration();
  EXPECT_GT(clock.CurrentTime(), 0.5);
  double later = clock.CurrentTime();
  g_now = 0.1;  // the source runs backwards
  base::AdvanceTaskGeneration();
  // Even in a new task the time does not go back.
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
  // Requested before Run so that the loop returns once both tasks are done.
  run.StopWhenIdle();
  run.Run();
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace engine
