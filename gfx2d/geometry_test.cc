/*
 * Checks the 2D library's value types on small worked cases: rectangles, rounded rectangles,
 * paths, regions and color conversion. The tests share no state and can run in any order. Inside a
 * test the steps often build on each other, since one rectangle, path or region is changed in
 * place and checked along the way; moving or dropping a step then shifts the later expected
 * numbers.
 */
#include "gfx2d/geometry.h"

#include <gtest/gtest.h>

#include <limits>

#include "gfx2d/color_space.h"
#include "gfx2d/path.h"
#include "gfx2d/region.h"
#include "gfx2d/rounded_rectangle.h"

namespace gfx2d {
namespace {

TEST(GeometryTest, UsageExample) {
  Rect r = Rect::MakeXYWH(0.5f, 0, 10, 4);
  // The right edge is 0.5 + 10 = 10.5 and rounds out to 11, while the left edge drops to 0.
  IRect e = r.RoundOut();
  EXPECT_EQ(e, IRect::MakeLTRB(0, 0, 11, 4));
  IntRect box = IntRect::FromEdges(e);
  EXPECT_EQ(box, (IntRect{0, 0, 11, 4}));
  // IntRect holds an origin and a size, so the added box spans x 20 to 22 and the union is 22
  // wide.
  box.Union({20, 0, 2, 2});
  EXPECT_EQ(box, (IntRect{0, 0, 22, 4}));
}

TEST(GeometryTest, EnclosingIntegerRectangle) {
  struct Case {
    Rect in;
    // An origin and a size, not edges: in the first row x runs from -1 to 3, giving width 4.
    IntRect out;
  } cases[] = {
      {Rect::MakeLTRB(-0.5f, -1.5f, 2.1f, 3.0f), {-1, -2, 4, 5}},
      {Rect::MakeLTRB(1, 1, 1, 1), {1, 1, 0, 0}},
      // Edges saturate, and so does the width between them.
      {Rect::MakeLTRB(-1e20f, 0, 1e20f, 1),
       {std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int32_t>::max(), 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.left);
    EXPECT_EQ(IntRect::Enclosing(c.in), c.out);
  }
}

TEST(GeometryTest, UnionAndInset) {
  IntRect a{0, 0, 0, 0};
  a.Union({5, 5, 0, 3});  // empty adds nothing
  EXPECT_TRUE(a.IsEmpty());
  a.Union({5, 5, 2, 3});  // an empty rectangle becomes the other
  EXPECT_EQ(a, (IntRect{5, 5, 2, 3}));
  a.Union({-1, 6, 1, 10});
  EXPECT_EQ(a, (IntRect{-1, 5, 8, 11}));
  a.Inset(2, 3);
  EXPECT_EQ(a, (IntRect{1, 8, 4, 5}));
  a.Inset(5, 0);  // sizes stop at 0
  EXPECT_EQ(a.width, 0);
  // The inset above still moved x from 1 to 6, so growing by 1 gives x 5 and width 0 + 2.
  a.Outset(1);
  EXPECT_EQ(a, (IntRect{5, 7, 2, 7}));
}

TEST(GeometryTest, OverlapIsStrict) {
  Rect a = Rect::MakeWH(10, 10);
  EXPECT_FALSE(a.Intersects(Rect::MakeLTRB(10, 0, 20, 10)));
  EXPECT_TRUE(a.Intersects(Rect::MakeLTRB(9.5f, 0, 20, 10)));
  EXPECT_FALSE(IRect::MakeWH(4, 4).Intersects(IRect::MakeLTRB(0, 4, 4, 8)));
  // Comparisons with NaN are false, so an emptiness test written as right <= left would miss this
  // one.
  Rect nan{0, 0, std::numeric_limits<float>::quiet_NaN(), 1};
  EXPECT_TRUE(nan.IsEmpty());
}

TEST(RRectTest, KindsAndSize) {
  EXPECT_EQ(sizeof(RoundedRectangle), 52u);
  // A zero width outranks the radii, and a single zero radius squares the corners. In the last row
  // 50 + 50 exceeds the side of 10, so the radii shrink to 5, half the side, which makes an oval.
  struct Case {
    RoundedRectangle rr;
    RoundedRectangle::Kind kind;
  } cases[] = {
      {RoundedRectangle::MakeRectXY(Rect::MakeWH(0, 5), 1, 1), RoundedRectangle::Kind::kEmpty},
      {RoundedRectangle::MakeRectXY(Rect::MakeWH(10, 5), 0, 3), RoundedRectangle::Kind::kRect},
      {RoundedRectangle::MakeOval(Rect::MakeWH(10, 5)), RoundedRectangle::Kind::kOval},
      {RoundedRectangle::MakeRectXY(Rect::MakeWH(10, 5), 1, 1), RoundedRectangle::Kind::kSimple},
      {RoundedRectangle::MakeRectXY(Rect::MakeWH(10, 10), 50, 50),
       RoundedRectangle::Kind::kOval},  // radii scaled down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(c.rr.kind(), c.kind);
  }
  Point radii[4] = {{1, 2}, {3, 2}, {3, 4}, {1, 4}};
  EXPECT_EQ(RoundedRectangle::MakeRectRadii(Rect::MakeWH(20, 20), radii).kind(),
            RoundedRectangle::Kind::kNinePatch);
  // A nine-patch needs corners that agree along each side; the left ones now have x radii 2 and 1.
  radii[0] = {2, 2};
  EXPECT_EQ(RoundedRectangle::MakeRectRadii(Rect::MakeWH(20, 20), radii).kind(),
            RoundedRectangle::Kind::kComplex);
  RoundedRectangle simple = RoundedRectangle::MakeRectXY(Rect::MakeWH(20, 10), 4, 4);
  EXPECT_FALSE(simple.Contains(0.2f, 0.2f));
  EXPECT_TRUE(simple.Contains(4, 0.5f));
  EXPECT_TRUE(simple.Contains(10, 5));
}

TEST(PathTest, BoundsAreRecomputedWhenStale) {
  Path path;
  EXPECT_EQ(path.GetBounds(), Rect());
  path.MoveTo(0, 0);
  path.LineTo(10, 0);
  path.QuadTo(10, 10, 0, 10);
  path.Close();
  EXPECT_TRUE(path.bounds_are_stale());
  EXPECT_EQ(path.GetBounds(), Rect::MakeWH(10, 10));
  EXPECT_FALSE(path.bounds_are_stale());
  path.LineTo(-5, 3);  // starts a new contour at the last move
  EXPECT_TRUE(path.bounds_are_stale());
  EXPECT_EQ(path.GetBounds(), Rect::MakeLTRB(-5, 0, 10, 10));
  // Verbs 0 to 3 are move, line, quad and close, so index 4 is the move that LineTo put in by
  // itself.
  EXPECT_EQ(path.verbs()[4], Path::Verb::kMove);
  path.Transform(Matrix::MakeTranslate(5, 0));
  EXPECT_EQ(path.GetBounds(), Rect::MakeLTRB(0, 0, 15, 10));
}

TEST(PathTest, FillTypesAndCubics) {
  Path path;
  path.AddOval(Rect::MakeWH(20, 20));
  EXPECT_FALSE(path.IsInverseFillType());
  path.ToggleInverseFillType();
  EXPECT_EQ(path.fill_type(), Path::FillType::kInverseWinding);
  path.SetFillType(Path::FillType::kInverseEvenOdd);
  EXPECT_TRUE(path.IsEvenOdd());
  int cubics = 0;
  // The cubic callback gets no start point, so the callbacks keep the pen position here.
  Point last;
  path.ForEachCubic({[&](Point p) { last = p; }, [&](Point p) { last = p; },
                     [&](Point c1, Point, Point e) {
                       ++cubics;
                       // The first control of a quarter circle lies 0.5523 r along the tangent.
                       if (cubics == 1) {
                         EXPECT_NEAR(c1.y - last.y, 5.523f, 1e-3);
                       }
                       last = e;
                     },
                     [] {}});
  EXPECT_EQ(cubics, 4);
  EXPECT_EQ(last, (Point{20, 10}));
}

TEST(RegionTest, SetOperations) {
  Region region(IRect::MakeWH(10, 10));
  region.Op(IRect::MakeLTRB(2, 2, 4, 4), Region::Op::kDifference);
  EXPECT_FALSE(region.Contains(3, 3));
  EXPECT_TRUE(region.Contains(5, 5));
  EXPECT_FALSE(region.IsRect());
  EXPECT_EQ(region.GetBounds(), IRect::MakeWH(10, 10));
  Region other(IRect::MakeLTRB(5, 0, 15, 10));
  Region x = region;
  x.Op(other, Region::Op::kXor);
  EXPECT_TRUE(x.Contains(12, 1));
  EXPECT_FALSE(x.Contains(6, 1));
  EXPECT_TRUE(x.Contains(1, 1));
  Region rd = region;
  // Takes region away from other: the hole at 2 to 4 lies left of other's edge at 5, so one plain
  // rectangle remains.
  rd.Op(other, Region::Op::kReverseDifference);
  EXPECT_EQ(rd, Region(IRect::MakeLTRB(10, 0, 15, 10)));
  region.Op(IRect::MakeLTRB(0, 0, 1, 1), Region::Op::kReplace);
  EXPECT_EQ(region.Rects().size(), 1u);
  region.Translate(3, 4);
  EXPECT_EQ(region.GetBounds(), IRect::MakeLTRB(3, 4, 4, 5));
  region.Op(IRect::MakeWH(1, 1), Region::Op::kIntersect);
  EXPECT_TRUE(region.IsEmpty());
}

TEST(ColorSpaceTest, TransferRoundTrip) {
  EXPECT_FALSE(ColorSpaceDescriptor().IsValid());
  ColorSpaceDescriptor srgb = ColorSpaceDescriptor::MakeSrgb();
  ColorSpaceDescriptor linear = ColorSpaceDescriptor::MakeLinearSrgb();
  EXPECT_NEAR(ColorSpaceDescriptor::SrgbToLinear(0.5f), 0.2140f, 1e-4);
  // 0.02 falls on the straight part of the sRGB curve near black, 0.5 on its power part.
  for (float v : {0.0f, 0.02f, 0.5f, 1.0f}) {
    FloatColor c = srgb.ConvertTo(linear, {v, v, v, 0.5f});
    FloatColor back = linear.ConvertTo(srgb, c);
    EXPECT_NEAR(back.r, v, 1e-5);
    EXPECT_EQ(back.a, 0.5f);
  }
  // An invalid source space leaves the color as it is: 0.5 stays 0.5 instead of becoming 0.2140.
  EXPECT_EQ(ColorSpaceDescriptor().ConvertTo(linear, {0.5f, 0, 0, 1}).r, 0.5f);
}

}  // namespace
}  // namespace gfx2d
