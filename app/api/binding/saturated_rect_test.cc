/*
 * Builds rectangles from a table of raw numbers, each row paired with the rectangle it must
 * become.
 */
#include "app/api/binding/saturated_rect.h"

#include <limits>

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(SaturatedRectTest, SizesNeverGoNegativeNorPastTheLargestEdge) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    SaturatedRect given;
    SaturatedRect made;
  };
  // In the third row a width of kMax from x = 100 would end 100 past the maximum, so it is cut to
  // kMax - 100. In the fourth the origin is already at the maximum, so a size of 1 becomes 0.
  const Case kCases[] = {
      {{10, 20, 30, 40}, {10, 20, 30, 40}},
      {{10, 20, -5, -1}, {10, 20, 0, 0}},
      {{100, 200, kMax, kMax}, {100, 200, kMax - 100, kMax - 200}},
      {{kMax, kMax, 1, 1}, {kMax, kMax, 0, 0}},
      {{-100, 0, kMax, kMax}, {-100, 0, kMax, kMax}},  // a negative origin leaves room
      {{0, 0, kMax, kMin}, {0, 0, kMax, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.given.x << "," << c.given.y << " " << c.given.width << "x" << c.given.height);
    EXPECT_EQ(MakeSaturatedRect(c.given.x, c.given.y, c.given.width, c.given.height), c.made);
  }
}

}  // namespace
}  // namespace app
