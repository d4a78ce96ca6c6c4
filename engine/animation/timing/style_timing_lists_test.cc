/*
 * Checks that style lists repeat by index, that empty lists leave the defaults, and that computed
 * easings map to the right timing functions. Shared presets are compared by pointer, new functions
 * by their text.
 */
#include "engine/animation/timing/style_timing_lists.h"

#include <math.h>

#include "gtest/gtest.h"

namespace engine {
namespace {

using runtime_base::StyleTimingFunction;

TEST(StyleTimingListsTest, EachListRepeatsOverTheDeclarations) {
  runtime_base::TimingLists lists;
  lists.Construct();
  lists.delays = {0.5};
  lists.durations = {1, 2, 3};
  StyleTimingFunction linear;
  linear.kind = StyleTimingFunction::kLinear;
  StyleTimingFunction steps;
  steps.kind = StyleTimingFunction::kSteps;
  steps.steps = 4;
  lists.timing_functions = {linear, steps};

  AnimationTiming timing;
  timing.end_delay = 9;  // reset by the call
  // Index 4 gives 4 % 1 = 0, 4 % 3 = 1 and 4 % 2 = 0: the only delay, the second duration and the
  // linear function.
  TimingForListIndex(lists, &timing, 4);
  EXPECT_EQ(timing.start_delay, 0.5);
  EXPECT_EQ(timing.iteration_duration, 2);
  EXPECT_EQ(timing.end_delay, 0);
  EXPECT_EQ(timing.fill_mode, FillMode::kAuto);
  EXPECT_EQ(timing.iteration_count, 1);
  ASSERT_NE(timing.timing_function.get(), nullptr);
  EXPECT_EQ(timing.timing_function->kind(), TimingFunction::kLinear);
  // 5 % 2 = 1 selects the step function; its text has no position because ToText writes one just
  // for start and middle.
  TimingForListIndex(lists, &timing, 5);
  EXPECT_EQ(timing.timing_function->ToText(), "steps(4)");
}

TEST(StyleTimingListsTest, EmptyListsKeepTheDefaults) {
  runtime_base::TimingLists lists;
  AnimationTiming timing;
  TimingForListIndex(lists, &timing, 3);
  EXPECT_TRUE(isnan(timing.iteration_duration));
  // Pointer equality shows that the record shares the process-wide ease curve and does not hold a
  // copy.
  EXPECT_EQ(timing.timing_function.get(), GetPresetCubicBezier(StyleTimingFunction::kEase));
}

TEST(StyleTimingListsTest, ComputedEasingsBecomeTimingFunctions) {
  StyleTimingFunction curve;
  // The kind keeps its default, which leads to the cubic branch, where the preset field decides.
  curve.preset = StyleTimingFunction::kCustomCurve;
  curve.x1 = 0.1;
  curve.y1 = 0.2;
  curve.x2 = 0.3;
  curve.y2 = 0.4;
  EXPECT_EQ(TimingFunctionFromStyle(curve)->ToText(), "cubic-bezier(0.1, 0.2, 0.3, 0.4)");
  StyleTimingFunction ease_out;
  ease_out.preset = StyleTimingFunction::kEaseOut;
  EXPECT_EQ(TimingFunctionFromStyle(ease_out).get(),
            GetPresetCubicBezier(StyleTimingFunction::kEaseOut));
}

}  // namespace
}  // namespace engine
