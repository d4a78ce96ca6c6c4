/*
 * Checks the float-to-integer conversions at their edges: fractions on both sides of zero, values
 * beyond the 32-bit range, infinities and NaN.
 */
#include "engine/dom/names/geometry_conversions.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(GeometryConversionsTest, FloorsAndEnclosingRectanglesSaturate) {
  EXPECT_EQ(FloorPointToIntegers({-0.5f, 2.9f}), (IntPoint{-1, 2}));
  EXPECT_EQ(FloorPointToIntegers({1e10f, -1e10f}), (IntPoint{INT32_MAX, INT32_MIN}));
  EXPECT_EQ(FloorPointToIntegers({kNaN, 0}), (IntPoint{INT32_MIN, 0}));
  EXPECT_EQ(RectToEnclosingIntegers({0.5f, 0.5f, 1, 1}), (IntRect{0, 0, 2, 2}));
  // The edges are rounded outward, not the size: x runs from -1.5 to 1.5, so left is -2, right is
  // 2 and the width is 4 rather than 3. A zero height at a whole y stays 0.
  EXPECT_EQ(RectToEnclosingIntegers({-1.5f, 2, 3, 0}), (IntRect{-2, 2, 4, 0}));
  EXPECT_EQ(RectToEnclosingIntegers({3, 4, 5, 6}), (IntRect{3, 4, 5, 6}));
}

TEST(GeometryConversionsTest, ClampFloatToIntTruncatesAndSaturates) {
  struct Case {
    float value;
    int32_t expected;
  } cases[] = {
      {2147483520.0f, 2147483520},
      {2147483648.0f, INT32_MAX},
      {-2147483648.0f, INT32_MIN},
      {-3.7f, -3},
      {kInfinity, INT32_MAX},
      {-kInfinity, INT32_MIN},
      {kNaN, 0},
  };
  for (const Case& c : cases) {
    // Puts the input into a failure message, since the cases share one expectation.
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ClampFloatToInt(c.value), c.expected);
  }
}

}  // namespace
}  // namespace engine
