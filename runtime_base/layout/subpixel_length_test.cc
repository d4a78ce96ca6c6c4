/*
 * Exercises the 1/64 pixel length type first, then the rectangle, snapping and logical side
 * functions built on it. Raw sixty-fourths are used where a test must hit an end of the 32-bit
 * range or a rounding halfway point exactly, and whole pixels where fractions do not matter. The
 * larger sets of cases are tables run in a loop, with a trace that identifies the failing row.
 */
#include "runtime_base/layout/subpixel_length.h"

#include <limits>

#include "gtest/gtest.h"
#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/style/computed_style.h"

namespace runtime_base {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

SubpixelLength Raw(int32_t v) { return SubpixelLength::FromRaw(v); }

TEST(SubpixelLengthTest, ConversionsSaturate) {
  // The limit is 2^25 pixels because 2^25 * 64 is 2^31, one more than kMax. One pixel less still
  // converts exactly, to 2147483584, and -2^25 lands on kMin without clamping.
  struct Case {
    int32_t pixels;
    int32_t raw;
  } cases[] = {{1 << 25, kMax},    {(1 << 25) - 1, 2147483584},
               {-(1 << 25), kMin}, {-(1 << 25) - 1, kMin},
               {-1, -64},          {0, 0},
               {kMax, kMax},       {kMin, kMin}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixels);
    EXPECT_EQ(SubpixelFromInt(c.pixels).Raw(), c.raw);
  }
  EXPECT_EQ(SubpixelLength::FromFloat(std::numeric_limits<float>::quiet_NaN()).Raw(), 0);
  EXPECT_EQ(SubpixelLength::FromFloat(1e20f).Raw(), kMax);
  EXPECT_EQ(SubpixelLength::FromFloat(-1e20f).Raw(), kMin);
  EXPECT_EQ(SubpixelLength::FromFloat(1.99f).Raw(), 127);    // 127.36 truncates
  EXPECT_EQ(SubpixelLength::FromFloat(-1.99f).Raw(), -127);  // toward zero
  EXPECT_FLOAT_EQ(Raw(96).ToFloat(), 1.5f);
  EXPECT_TRUE(kIndefiniteSubpixelLength.IsIndefinite());
  EXPECT_TRUE(SubpixelFromInt(-1).IsIndefinite());  // a real -1px is not told apart
}

TEST(SubpixelLengthTest, ArithmeticSaturatesBySignOfFirstOperand) {
  EXPECT_EQ((Raw(kMax) + Raw(1)).Raw(), kMax);
  EXPECT_EQ((Raw(kMin) - Raw(1)).Raw(), kMin);
  EXPECT_EQ((Raw(kMin) + Raw(-1)).Raw(), kMin);
  EXPECT_EQ((Raw(0) - Raw(kMin)).Raw(), kMax);
  // -1 - kMax is exactly kMin, so this result fits and no clamping takes part. The line above does
  // overflow, and its first operand of 0 counts as not negative.
  EXPECT_EQ((Raw(-1) - Raw(kMax)).Raw(), kMin);
  EXPECT_EQ((-Raw(kMin)).Raw(), kMax);
  EXPECT_EQ((-Raw(5)).Raw(), -5);
  // Division truncates -3.5 to -3; an arithmetic shift would give -4.
  EXPECT_EQ(Raw(-7).Half().Raw(), -3);
  EXPECT_EQ((SubpixelFromInt(3) * Raw(32)).Raw(), 96);  // 3px x 0.5
  // The product is formed in 64 bits and divided by 64 before clamping, so doubling kMax saturates
  // instead of wrapping.
  EXPECT_EQ((Raw(kMax) * Raw(128)).Raw(), kMax);
  EXPECT_EQ((Raw(kMax) * Raw(-128)).Raw(), kMin);
  EXPECT_TRUE(Raw(63) < 1);
  EXPECT_FALSE(Raw(64) < 1);
  EXPECT_TRUE(Raw(65) > 1);
  EXPECT_FALSE(Raw(kMax) > (1 << 26));  // the pixels saturate to kMax too
}

TEST(SubpixelLengthTest, RoundsHalvesUp) {
  // Round adds 32 and shifts right by 6, which floors: -32 becomes 0 >> 6 = 0, but -33 becomes -1
  // >> 6 = -1. For kMax - 31 the addition overflows by one and is held at kMax, giving 33554431.
  struct Case {
    int32_t raw;
    int32_t pixels;
  } cases[] = {{31, 0},           {32, 1}, {-32, 0},         {-33, -1},
               {95, 1},           {96, 2}, {kMax, 33554431}, {kMax - 31, 33554431},
               {kMin, -(1 << 25)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(SubpixelToNearestInt(Raw(c.raw)), c.pixels);
  }
}

TEST(SubpixelLengthTest, SnappedSizeDependsOnTheStartFraction) {
  // Size 100 at 30 gives Round(130) - Round(30) = 2 - 0, while at 40 it gives Round(140) -
  // Round(40) = 2 - 1. In the last row size + fraction saturates, and the fraction 63 still rounds
  // to 1, so one pixel is lost.
  struct Case {
    int32_t size, location, pixels;
  } cases[] = {
      {64, 32, 1},
      {64, -32, 1},
      {640, 32, 10},
      {100, 30, 2},
      {100, 40, 1},
      {64, -1, 1},
      {kMax, 63, 33554431 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " at " << c.location);
    EXPECT_EQ(SnapSizeToPixel(Raw(c.size), Raw(c.location)), c.pixels);
  }
  // Two abutting boxes of 1.5px from 0.25px: the first's snapped far edge is the second's start.
  const SubpixelRect a{{Raw(16), Raw(0)}, {Raw(96), Raw(64)}};
  // a snaps to x 0, width 2. b starts at raw 112, so it snaps to x 2 with width 1, although both
  // boxes are equally wide.
  const SubpixelRect b{{a.MaxX(), Raw(0)}, {Raw(96), Raw(64)}};
  const gfx2d::IntRect sa = PixelSnappedRect(a), sb = PixelSnappedRect(b);
  EXPECT_EQ(sa.x + sa.width, sb.x);
}

TEST(SubpixelGeometryTest, PixelSnappedRectKeepsSaturatedEdges) {
  // The start is already at kMax, so rounding must not wrap to a negative pixel. The height is
  // Round(640 + 32) - Round(32) = 11 - 1 = 10.
  const gfx2d::IntRect r = PixelSnappedRect({{Raw(kMax), Raw(32)}, {Raw(64), Raw(640)}});
  EXPECT_EQ(r.x, 33554431);
  EXPECT_EQ(r.y, 1);
  EXPECT_EQ(r.height, 10);
  EXPECT_EQ(PixelSnappedSize({{Raw(40), Raw(0)}, {Raw(100), Raw(64)}}), (gfx2d::ISize{1, 1}));
  EXPECT_EQ(IntSizeFromSubpixelSize({Raw(96), Raw(95)}), (gfx2d::ISize{2, 1}));
}

TEST(SubpixelGeometryTest, RectangleEdgesNeverGoNegative) {
  SubpixelRect r = SubpixelRect::FromInt(10, 10, 20, 20);
  r.ShiftXEdgeTo(SubpixelFromInt(15));
  EXPECT_EQ(r, SubpixelRect::FromInt(15, 10, 15, 20));
  // The width would be 15 - 85 = -70 and is clamped to 0; the left edge still moves the whole way.
  r.ShiftXEdgeTo(SubpixelFromInt(100));  // beyond the right edge
  EXPECT_EQ(r.width(), SubpixelLength());
  EXPECT_EQ(r.x(), SubpixelFromInt(100));
  r = SubpixelRect::FromInt(10, 10, 20, 20);
  r.ShiftMaxXEdgeTo(SubpixelFromInt(25));
  r.ShiftMaxYEdgeTo(SubpixelFromInt(0));
  EXPECT_EQ(r, SubpixelRect::FromInt(10, 10, 15, 0));
  // The previous call left height 0 with the bottom at 10, so raising the top to 4 gives 0 - (4 -
  // 10) = 6.
  r.ShiftYEdgeTo(SubpixelFromInt(4));
  EXPECT_EQ(r, SubpixelRect::FromInt(10, 4, 15, 6));
}

TEST(SubpixelGeometryTest, ExpandContractAndUnite) {
  const BoxOutsets margins{SubpixelFromInt(1), SubpixelFromInt(2), SubpixelFromInt(3),
                           SubpixelFromInt(4)};
  EXPECT_EQ(SubpixelRect::FromInt(10, 10, 20, 20).ExpandedBy(margins),
            SubpixelRect::FromInt(6, 9, 26, 24));
  // Unlike the edge shifts, ContractedBy does not clamp: 20 - 30 stays -10.
  EXPECT_EQ(SubpixelRect::FromInt(0, 0, 20, 20).ContractedBy(5, 30),
            SubpixelRect::FromInt(0, 0, 15, -10));

  // Its corner (10, 10) still takes part, which is why the union reaches x 10 and starts at y 10.
  SubpixelRect u = SubpixelRect::FromInt(10, 10, 0, 0);  // empty rectangles count
  u.Unite(SubpixelRect::FromInt(0, 20, 5, 5));
  EXPECT_EQ(u, SubpixelRect::FromInt(0, 10, 10, 15));
  // Near the top of the range the far edge saturates and the start moves back from it.
  SubpixelRect big{{Raw(kMin), Raw(0)}, {Raw(64), Raw(0)}};
  // The far edge saturates at kMax and the extent from kMin saturates too, so the start ends up at
  // 0 and MaxX() still reaches kMax.
  big.Unite({{Raw(kMax - 64), Raw(0)}, {Raw(128), Raw(0)}});
  EXPECT_EQ(big.MaxX().Raw(), kMax);
  EXPECT_EQ(big.width().Raw(), kMax);
}

TEST(SubpixelGeometryTest, LogicalSidesFollowWritingModeAndDirection) {
  // Four different amounts, so each expected number identifies one physical side: 1 top, 2 right,
  // 3 bottom, 4 left. In the table, direction swaps only start and end, never before and after.
  BoxOutsets o{SubpixelFromInt(1), SubpixelFromInt(2), SubpixelFromInt(3), SubpixelFromInt(4)};
  struct Case {
    uint32_t mode;
    bool ltr;
    int before, after, start, end;
  } cases[] = {
      {kHorizontalWritingMode, true, 1, 3, 4, 2},
      {kHorizontalWritingMode, false, 1, 3, 2, 4},
      {kVerticalRightToLeftWritingMode, true, 2, 4, 1, 3},
      {kVerticalRightToLeftWritingMode, false, 2, 4, 3, 1},
      {kVerticalLeftToRightWritingMode, true, 4, 2, 1, 3},
      {kVerticalLeftToRightWritingMode, false, 4, 2, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " ltr " << c.ltr);
    EXPECT_EQ(OutsetsLogicalBefore(o, c.mode), SubpixelFromInt(c.before));
    EXPECT_EQ(OutsetsLogicalAfter(o, c.mode), SubpixelFromInt(c.after));
    EXPECT_EQ(OutsetsLogicalStart(o, c.mode, c.ltr), SubpixelFromInt(c.start));
    EXPECT_EQ(OutsetsLogicalEnd(o, c.mode, c.ltr), SubpixelFromInt(c.end));
  }
  // In a vertical mode the inline axis runs top to bottom, so right-to-left text starts at the
  // bottom.
  SetOutsetsLogicalStart(o, kVerticalRightToLeftWritingMode, false, SubpixelFromInt(9));
  EXPECT_EQ(o.bottom, SubpixelFromInt(9));
}

}  // namespace
}  // namespace runtime_base
