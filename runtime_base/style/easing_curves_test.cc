#include "runtime_base/style/easing_curves.h"

#include <cmath>

#include "gtest/gtest.h"

namespace runtime_base {
namespace {

TEST(EasingCurveTest, SolvesInsideAndContinuesAlongTheEndTangents) {
  struct Case {
    double x1, y1, x2, y2, x, expected;
  };
  const Case cases[] = {
      // The straight line.
      {0, 0, 1, 1, 0.3, 0.3},
      // ease-in-out is symmetric about the middle.
      {0.42, 0, 0.58, 1, 0.5, 0.5},
      // ease at a quarter, half and three quarters (figures from a bisection to full precision).
      {0.25, 0.1, 0.25, 1, 0.25, 0.40851059},
      {0.25, 0.1, 0.25, 1, 0.5, 0.80240339},
      {0.25, 0.1, 0.25, 1, 0.75, 0.96045898},
      // Ends are exact.
      {0.25, 0.1, 0.25, 1, 0, 0},
      {0.25, 0.1, 0.25, 1, 1, 1},
      // Control y values outside [0, 1] overshoot.
      {0.5, -1, 0.5, 2, 0.5, 0.5},
      // Before 0: the tangent through the first control point (slope 0.1 / 0.25).
      {0.25, 0.1, 0.25, 1, -0.5, -0.2},
      // After 1 for ease: the second control point sits at y = 1, so the tangent is flat.
      {0.25, 0.1, 0.25, 1, 1.5, 1},
      // ease-out starts on the origin: the slope comes from the second control point.
      {0, 0, 0.58, 1, -1, -1 / 0.58},
      // ease-in ends on (1, 1): the slope comes from the first control point.
      {0.42, 0, 1, 1, 2, 1 + 1 / 0.58},
  };
  for (const Case& c : cases) {
    EasingCurve curve(c.x1, c.y1, c.x2, c.y2);
    EXPECT_NEAR(curve.Solve(c.x, 1e-9), c.expected, 1e-6)
        << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2 << " at " << c.x;
  }
  EXPECT_TRUE(std::isnan(EasingCurve(0, 0, 1, 1).Solve(NAN, 1e-7)));
}

TEST(EasingCurveTest, StaysMonotonicAlongASteepCurve) {
  EasingCurve curve(1, 0, 0, 1);  // flat at both ends, vertical in the middle
  double previous = -1;
  for (int i = 0; i <= 1000; ++i) {
    double y = curve.Solve(i / 1000.0, 1e-7);
    EXPECT_GE(y, previous - 1e-6) << i;
    EXPECT_GE(y, 0);
    EXPECT_LE(y, 1);
    previous = y;
  }
}

TEST(EasingStepsTest, JumpsAtEachPosition) {
  struct Case {
    int32_t count;
    uint32_t position;
    double fraction, expected;
  };
  const Case cases[] = {
      {4, EasingSteps::kEnd, 0, 0},
      {4, EasingSteps::kEnd, 0.3, 0.25},
      {4, EasingSteps::kEnd, 0.25, 0.25},
      {4, EasingSteps::kEnd, 1, 1},
      {4, EasingSteps::kStart, 0, 0.25},
      {4, EasingSteps::kStart, 0.3, 0.5},
      {4, EasingSteps::kStart, 1, 1},
      {1, EasingSteps::kStart, 0.5, 1},
      {2, EasingSteps::kMiddle, 0.2, 0.0},
      {2, EasingSteps::kMiddle, 0.25, 0.5},
      {2, EasingSteps::kMiddle, 0.8, 1},
      {2, EasingSteps::kMiddle, 1, 1},
      // Outside [0, 1] the steps go on.
      {4, EasingSteps::kEnd, -0.1, -0.25},
      {4, EasingSteps::kStart, 1.3, 1.5},
      // A count below 1 counts as one step.
      {0, EasingSteps::kEnd, 0.7, 0},
      {-3, EasingSteps::kEnd, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(EasingSteps(c.count, c.position).Evaluate(c.fraction), c.expected)
        << c.count << " steps, position " << c.position << " at " << c.fraction;
  }
}

}  // namespace
}  // namespace runtime_base
