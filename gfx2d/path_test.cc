/*
 * Checks Path::Contains at hand-picked points: four fill types over one path of two squares, then
 * an unclosed triangle, a circle and an empty path.
 */
#include "gfx2d/path.h"

#include <gtest/gtest.h>

namespace gfx2d {
namespace {

TEST(PathTest, ContainsFollowsTheFillType) {
  // Two overlapping squares drawn the same way round: the overlap winds twice.
  Path path;
  path.AddRect(Rect::MakeLTRB(0, 0, 10, 10));
  path.AddRect(Rect::MakeLTRB(5, 5, 15, 15));
  // At (7, 7) the winding number is 2: non-zero, so inside for winding, but even, so outside for
  // even-odd.
  struct Case {
    Path::FillType fill;
    float x, y;
    bool inside;
  } cases[] = {
      {Path::FillType::kWinding, 7, 7, true},
      {Path::FillType::kEvenOdd, 7, 7, false},
      {Path::FillType::kEvenOdd, 2, 2, true},
      {Path::FillType::kWinding, 20, 20, false},
      {Path::FillType::kInverseWinding, 20, 20, true},
      {Path::FillType::kInverseEvenOdd, 7, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fill));
    path.SetFillType(c.fill);
    EXPECT_EQ(path.Contains(c.x, c.y), c.inside);
  }
}

TEST(PathTest, ContainsClosesOpenContoursAndFlattensCurves) {
  Path triangle;
  triangle.MoveTo(0, 0);
  triangle.LineTo(10, 0);
  triangle.LineTo(0, 10);
  EXPECT_TRUE(triangle.Contains(2, 2));
  EXPECT_FALSE(triangle.Contains(8, 8));
  Path circle;
  circle.AddCircle(50, 50, 10);
  EXPECT_TRUE(circle.Contains(50, 41));
  // (58, 58) lies within the circle's bounding box but about 11.3 from its centre, so a test of
  // the bounds alone would fail here.
  EXPECT_FALSE(circle.Contains(58, 58));
  EXPECT_FALSE(Path().Contains(0, 0));
}

}  // namespace
}  // namespace gfx2d
