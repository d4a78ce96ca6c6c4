#include "engine/animation/timelines/page_animation_driver.h"

#include "gtest/gtest.h"

namespace engine {
namespace {

TEST(FrameClockTest, OneTimePerFrameAndPerTask) {
  FrameClock clock;
  const double before = clock.Now();
  EXPECT_EQ(clock.Now(), before);  // the same task reads the same time
  clock.BeginFrame(before + 5);
  EXPECT_TRUE(clock.in_frame());
  EXPECT_EQ(clock.Now(), before + 5);
  clock.EndFrame();
  EXPECT_EQ(clock.Now(), before);
}

}  // namespace
}  // namespace engine
