// Hit-test locations: the pixel box of a point, padded boxes (saturating for the outsized contact
// areas an embedder may hand in) and the intersection test boxes use.

#include "engine/layout/hit_test_point.h"

#include "engine/dom/names/float_quad.h"

#include <gtest/gtest.h>

#include <math.h>

#include <limits>
#include <string>

namespace engine {
namespace {

// Checks how layout coordinates, counted in sixty-fourths of a pixel, turn into whole-pixel boxes,
// float points and quads, and how pixels turn back into layout units. Most tests walk a table of
// cases and name the current row with SCOPED_TRACE, so that a failure tells which row broke. The
// expected values sit where the arithmetic is delicate: negative coordinates, which must floor,
// and sums or products that reach the ends of the 32-bit range.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Each row goes through the free function and then the factory, which must agree on the box. In
// the paddings row x is 10 - 5 = 5, y is 20 - 2 = 18, the width is 5 + 1 + 3 = 9 and the height 2
// + 1 + 4 = 7. In the outsized row -10 - kMax falls below kMin and is held there, while 10 - kMax
// still fits and stays exact.
TEST(HitTestPointTest, PaddedBoxesSurroundThePixelAndSaturate) {
  struct Case {
    const char* name;
    SubpixelPair point;
    // Clockwise from the top, in the parameter order of ComputePaddedHitBox.
    int32_t top, right, bottom, left;
    PixelBox box;
    bool rect_based;
  } cases[] = {
      {"no padding", SubpixelPair::FromInt(10, 20), 0, 0, 0, 0, {10, 20, 1, 1}, false},
      {"paddings", SubpixelPair::FromInt(10, 20), 2, 3, 4, 5, {5, 18, 9, 7}, true},
      {"a negative layout x floors",
       {SubpixelLength::FromRaw(-1), SubpixelLength()},
       0,
       0,
       0,
       0,
       {-1, 0, 1, 1},
       false},
      {"outsized paddings",
       SubpixelPair::FromInt(-10, 10),
       kMax,
       kMax,
       kMax,
       kMax,
       {kMin, 10 - kMax, kMax, kMax},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ComputePaddedHitBox(c.point, c.top, c.right, c.bottom, c.left), c.box);
    HitTestPoint location =
        HitTestPoint::FromLayoutPointWithPadding(c.point, c.top, c.right, c.bottom, c.left);
    EXPECT_EQ(location.box, c.box);
    EXPECT_EQ(location.rect_based, c.rect_based);
    EXPECT_TRUE(location.rectilinear);
  }
}

TEST(HitTestPointTest, PixelsConvertToLayoutUnitsSaturating) {
  EXPECT_EQ(LayoutOfPixel(10).Raw(), 640);
  EXPECT_EQ(LayoutOfPixel(33554431).Raw(), 33554431 * 64);
  // 33554432 is 2^25, and 64 times that is 2^31, one more than kMax. The negative side reaches one
  // pixel further, because -2^31 is exactly kMin.
  EXPECT_EQ(LayoutOfPixel(33554432).Raw(), kMax);
  EXPECT_EQ(LayoutOfPixel(-33554432).Raw(), -33554432 * 64);
  EXPECT_EQ(LayoutOfPixel(-33554433).Raw(), kMin);
  HitTestPoint location = HitTestPoint::FromFloatPoint(10.5f, -0.25f);
  EXPECT_EQ(location.point.x().Raw(), 672);
  EXPECT_EQ(location.point.y().Raw(), -16);
  // The y of -16 units is a quarter pixel above the origin and floors to pixel -1; rounding toward
  // zero would give 0.
  EXPECT_EQ(location.box, (PixelBox{10, -1, 1, 1}));
}

// The pixel spans x from 10 to 11 and y from 20 to 21, and sharing only an edge is not meeting: a
// rectangle that starts at x 11 misses just as one that ends at x 10 does.
TEST(HitTestPointTest, APointMeetsRectanglesHoldingItsPixel) {
  HitTestPoint location = HitTestPoint::FromLayoutPoint(SubpixelPair::FromInt(10, 20));
  struct Case {
    SubpixelRect rect;
    bool meets;
  } cases[] = {
      {SubpixelRect::FromInt(0, 0, 11, 21), true},   {SubpixelRect::FromInt(10, 20, 1, 1), true},
      {SubpixelRect::FromInt(0, 0, 10, 30), false},  // ends where the pixel starts
      {SubpixelRect::FromInt(11, 0, 10, 30), false}, {SubpixelRect::FromInt(0, 0, 0, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rect.x().ToInt()) + "," + std::to_string(c.rect.width().ToInt()));
    EXPECT_EQ(location.Intersects(c.rect), c.meets);
  }
}

TEST(HitTestPointTest, LayoutPointsGiveTheirPixelTheFloatPointAndTheQuad) {
  struct Case {
    const char* name;
    SubpixelPair point;
    PixelBox box;
    float float_x, float_y;
  } cases[] = {
      // One sixty-fourth of a pixel left of and above the origin lies in pixel (-1, -1).
      {"(-1, -1)",
       {SubpixelLength::FromRaw(-1), SubpixelLength::FromRaw(-1)},
       {-1, -1, 1, 1},
       -0.015625f,
       -0.015625f},
      {"(64, 127)",
       {SubpixelLength::FromRaw(64), SubpixelLength::FromRaw(127)},
       {1, 1, 1, 1},
       1.0f,
       127.0f / 64},
      {"the smallest point",
       {SubpixelLength::Min(), SubpixelLength::Min()},
       {-33554432, -33554432, 1, 1},
       -33554432.0f,
       -33554432.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HitTestPoint location = HitTestPoint::FromLayoutPoint(c.point);
    EXPECT_EQ(location.point, c.point);
    EXPECT_EQ(location.box, c.box);
    EXPECT_EQ(location.float_x, c.float_x);
    EXPECT_EQ(location.float_y, c.float_y);
    // The expected corners are computed in float on purpose. At -33554432 a float cannot hold the
    // next integer, so x + 1 rounds back to x, and the quad must show the same rounding.
    const float x = static_cast<float>(c.box.x);
    const float y = static_cast<float>(c.box.y);
    const float quad[8] = {x, y, x + 1, y, x + 1, y + 1, x, y + 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(location.quad[i], quad[i]) << i;
    EXPECT_FALSE(location.rect_based);
    EXPECT_TRUE(location.rectilinear);
  }
}

TEST(HitTestPointTest, FloatPointsAndQuadsConvert) {
  struct Case {
    float x, y;
    int32_t raw_x, raw_y;
  } cases[] = {
      {1.5f, -0.25f, 96, -16},
      {0.0078125f, -0.0078125f, 1, -1},  // halves round away from zero
      {1e20f, -1e20f, kMax, kMin},       // beyond the layout range: saturates
      {NAN, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x));
    SubpixelPair point = LayoutPointFromFloatPoint(c.x, c.y);
    EXPECT_EQ(point.x().Raw(), c.raw_x);
    EXPECT_EQ(point.y().Raw(), c.raw_y);
  }
  FloatQuad quad{{0, 0}, {10, 0}, {10, 5}, {0, 5}};
  // The move is 96 / 64 = 1.5 pixels right and 1 / 64 pixel up, so p3 goes from (10, 5) to (11.5,
  // 4.984375). These values are exact in binary, which allows plain equality.
  quad.MoveByLayoutSize({SubpixelLength::FromRaw(96), SubpixelLength::FromRaw(-1)});
  EXPECT_EQ(quad.p1.x, 1.5f);
  EXPECT_EQ(quad.p1.y, -0.015625f);
  EXPECT_EQ(quad.p3.x, 11.5f);
  EXPECT_EQ(quad.p3.y, 4.984375f);
  EXPECT_EQ(quad.p4.x, 1.5f);
}

}  // namespace
}  // namespace engine
