#include "engine/layout/float_area_shape.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>

#include "gfx2d/bitmap.h"

namespace engine {
namespace {

// The extent over a band, "left,right", or "none" where the area does not reach it.
std::string Extent(const FloatAreaShape& shape, float top, float bottom) {
  float left = 0;
  float right = 0;
  if (!shape.ExtentInBand(top, bottom, &left, &right)) return "none";
  std::ostringstream out;
  out << left << "," << right;
  return out.str();
}

TEST(FloatAreaShapeTest, RoundedRectanglesReachTheBandsTheyMeet) {
  // In a 100 by 100 margin box: a 40 by 40 square at 10,10 with 20px corners above and sharp
  // ones below.
  const gfx2d::Point radii[4] = {{20, 20}, {20, 20}, {0, 0}, {0, 0}};
  const FloatAreaShape shape =
      FloatAreaShape::FromRoundedRect({10, 10, 50, 50}, radii, 0, 100, 100);
  struct Case {
    float top, bottom;
    const char* extent;
  } cases[] = {
      {0, 5, "none"},
      // Touching the top edge from above does not meet it; a band of no height there does.
      {0, 10, "none"},
      {10, 10, "30,30"},
      {20, 30, "10,50"},
      {45, 60, "10,50"},
      {50, 60, "none"},
      // Past the margin box's bottom, and from above its top.
      {100, 120, "none"},
      {-20, 15, "16.7712,43.2288"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.top << "-" << c.bottom);
    EXPECT_EQ(Extent(shape, c.top, c.bottom), c.extent);
  }
}

TEST(FloatAreaShapeTest, TheMarginBoxClipsAndEmptyShapesTakeNothing) {
  // Grown by 30 past the margin box on the left and top, and radii too large for the sides.
  const gfx2d::Point sharp[4];
  const FloatAreaShape grown = FloatAreaShape::FromRoundedRect({0, 0, 40, 40}, sharp, 30, 50, 50);
  EXPECT_EQ(Extent(grown, 0, 10), "0,50");
  const gfx2d::Point round[4] = {{40, 40}, {40, 40}, {40, 40}, {40, 40}};
  const FloatAreaShape circle = FloatAreaShape::FromRoundedRect({0, 0, 40, 40}, round, 0, 40, 40);
  EXPECT_EQ(Extent(circle, 20, 20), "0,40");
  // Sides that cross, and polygons of fewer than three points, hold no area.
  EXPECT_EQ(Extent(FloatAreaShape::FromRoundedRect({30, 0, 10, 40}, sharp, 0, 50, 50), 0, 10),
            "none");
  EXPECT_EQ(Extent(FloatAreaShape::FromPolygon({{0, 0}, {40, 40}}, 0, 50, 50), 0, 10), "none");
  // A polygon to the right of the margin box leaves nothing inside it.
  EXPECT_EQ(Extent(FloatAreaShape::FromPolygon({{60, 0}, {80, 0}, {80, 40}}, 0, 50, 50), 0, 10),
            "none");
}

TEST(FloatAreaShapeTest, PolygonsReachAsFarAsTheirEdgesInTheBand) {
  // A diamond: top 20,0, right 40,20, bottom 20,40, left 0,20.
  const FloatAreaShape diamond =
      FloatAreaShape::FromPolygon({{20, 0}, {40, 20}, {20, 40}, {0, 20}}, 0, 40, 40);
  EXPECT_EQ(Extent(diamond, 0, 10), "10,30");
  EXPECT_EQ(Extent(diamond, 15, 25), "0,40");
  EXPECT_EQ(Extent(diamond, 30, 30), "10,30");
  // The margin widens the band and the extent.
  const FloatAreaShape grown =
      FloatAreaShape::FromPolygon({{20, 0}, {40, 20}, {20, 40}, {0, 20}}, 5, 100, 100);
  EXPECT_EQ(Extent(grown, 0, 5), "5,35");
}

// Image rows over a box from 10,10 to 50,30 in a 60 by 60 margin box: a 2 x 2 image whose top
// row is opaque in its right pixel only and whose bottom row is transparent but for a faint left
// pixel (alpha 0x40).
TEST(FloatAreaShapeTest, ImageRowsReachAsFarAsTheirPixelsAboveTheThreshold) {
  gfx2d::Bitmap pixels;
  ASSERT_TRUE(pixels.Allocate(gfx2d::ImageInfo::MakeN32Premul(2, 2)));
  pixels.GetRow32(0)[0] = 0;
  pixels.GetRow32(0)[1] = 0xFF000000u;
  pixels.GetRow32(1)[0] = 0x40000000u;
  pixels.GetRow32(1)[1] = 0;
  struct Case {
    float threshold, margin, top, bottom;
    const char* extent;
  } cases[] = {
      {0, 0, 0, 10, "none"},
      {0, 0, 10, 20, "30,50"},
      {0, 0, 15, 25, "10,50"},
      {0, 0, 25, 25, "10,30"},
      // The faint pixel is below a threshold of a half: nothing reaches the lower row.
      {0.5f, 0, 20, 30, "none"},
      {0.5f, 0, 15, 25, "30,50"},
      // The margin widens the band and the extent, within the margin box.
      {0, 5, 30, 40, "5,35"},
      {0, 15, 0, 5, "15,60"},
      {0, 0, 30, 40, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threshold << " margin " << c.margin << " " << c.top
                                    << "-" << c.bottom);
    const FloatAreaShape shape =
        FloatAreaShape::FromImagePixels(pixels, c.threshold, 10, 10, 50, 30, c.margin, 60, 60);
    EXPECT_EQ(Extent(shape, c.top, c.bottom), c.extent);
  }
  // An image with nothing opaque enough, or a box with no area, takes nothing.
  EXPECT_EQ(Extent(FloatAreaShape::FromImagePixels(pixels, 1, 10, 10, 50, 30, 0, 60, 60), 10, 30),
            "none");
  EXPECT_EQ(Extent(FloatAreaShape::FromImagePixels(pixels, 0, 10, 10, 10, 30, 0, 60, 60), 10, 30),
            "none");
}

}  // namespace
}  // namespace engine
