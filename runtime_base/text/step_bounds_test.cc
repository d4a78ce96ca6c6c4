/*
 * Checks step parsing through a table of attribute texts, then the grid methods on hand-filled
 * bounds. Results are mostly compared as plain decimal text, which also shows that no rounding
 * residue is left. The bounds cover a grid with a negative base, a fractional step and no step at
 * all.
 */
#include "runtime_base/text/step_bounds.h"

#include <gtest/gtest.h>

#include <string>

namespace runtime_base {
namespace {

DecimalNumber Dec(const char* text) { return DecimalNumber::FromText(text); }

TEST(StepBoundsTest, StepAttributeReadsWithTheTypesRule) {
  StepRule plain;
  // Day steps scaled to milliseconds and kept whole: "2.4" rounds to 2 and gives 172800000, while
  // "0.2" rounds to 0, is raised to 1 and gives 86400000.
  StepRule days{1, 0, 86400000, 1};
  struct Case {
    AnyStepMode mode;
    const StepRule* rule;
    const char* text;
    const char* step;
  } cases[] = {
      {AnyStepMode::kNoStep, &plain, "0.5", "0.5"},
      {AnyStepMode::kNoStep, &plain, "", "1"},
      {AnyStepMode::kNoStep, &plain, "-2", "1"},
      {AnyStepMode::kNoStep, &plain, "0", "1"},
      {AnyStepMode::kNoStep, &plain, "x", "1"},
      {AnyStepMode::kNoStep, &plain, "ANY", "NaN"},
      {AnyStepMode::kDefaultStep, &plain, "aNy", "1"},
      {AnyStepMode::kNoStep, &days, "2.4", "172800000"},
      {AnyStepMode::kNoStep, &days, "0.2", "86400000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseStepAttribute(c.mode, *c.rule, c.text).ToPlainText(), c.step);
  }
}

TEST(StepBoundsTest, GridServices) {
  StepBounds bounds;
  bounds.minimum = Dec("-100");
  bounds.maximum = Dec("10");
  bounds.step = Dec("3");
  // The grid runs from the base, not from zero: -100, -97 and so on up to 2, 5, 8, 11. So 3 is off
  // it and 2 is on it.
  bounds.step_base = Dec("-100");
  bounds.has_step = true;
  EXPECT_TRUE(bounds.StepMismatch(Dec("3")));
  EXPECT_FALSE(bounds.StepMismatch(Dec("2")));
  EXPECT_FALSE(bounds.StepMismatch(Dec("NaN")));
  EXPECT_EQ(bounds.StepSnappedMaximum().ToPlainText(), "8");
  EXPECT_EQ(bounds.ClampValue(Dec("3")).ToPlainText(), "2");
  EXPECT_EQ(bounds.ClampValue(Dec("3.6")).ToPlainText(), "5");
  // The grid point nearest to 10 is 11, above the maximum: one step back.
  EXPECT_EQ(bounds.ClampValue(Dec("50")).ToPlainText(), "8");
  EXPECT_EQ(bounds.ClampValue(Dec("-500")).ToPlainText(), "-100");
  // 104.4 / 3 is 34.8, which rounds to 35 steps: -100 + 105 = 5.
  EXPECT_EQ(bounds.AlignValueForStep(Dec("3"), Dec("4.4")).ToPlainText(), "5");
  EXPECT_EQ(bounds.AlignValueForStep(Dec("3"), Dec("2")).ToPlainText(), "2");

  // Decimal steps stay exact: 0.3 is on a grid of 0.1 from 0.
  StepBounds tenths;
  tenths.step = Dec("0.1");
  tenths.has_step = true;
  EXPECT_FALSE(tenths.StepMismatch(Dec("0.3")));
  EXPECT_TRUE(tenths.StepMismatch(Dec("0.35")));
  EXPECT_EQ(tenths.StepSnappedMaximum().ToPlainText(), "100");

  StepBounds no_step;
  no_step.maximum = Dec("7.5");
  // The step still has its default of 1, but has_step is false, so 0.5 is no mismatch.
  EXPECT_FALSE(no_step.StepMismatch(Dec("0.5")));
  EXPECT_EQ(no_step.StepSnappedMaximum().ToPlainText(), "7.5");
  EXPECT_EQ(no_step.ClampValue(Dec("9")).ToPlainText(), "7.5");
}

}  // namespace
}  // namespace runtime_base
