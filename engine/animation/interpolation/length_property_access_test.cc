/*
 * Exercises the read, write and initial-value calls on real ComputedStyle objects, setting group
 * fields directly to build particular states. Styles made by Create are released by hand at the
 * end of the test, except in the sharing test, where a holder releases a pair. The two read
 * helpers start from the sentinel -999, so an out value that was never stored is recognizable.
 * Sharing is judged by comparing group pointers, since equal contents would not show whether a
 * copy was made.
 */
#include "engine/animation/interpolation/length_property_access.h"

#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/style_ids.h"
#include "gtest/gtest.h"
#include "runtime_base/style/style_group_access.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;
using runtime_base::Length;
using runtime_base::LengthType;
using runtime_base::StyleDataRef;

// A style and a copy sharing all its groups, released together.
struct SharedStyles {
  ComputedStyle* original = ComputedStyle::Create();
  // Must stay declared after `original`: members are initialized in declaration order, and this
  // one dereferences the other.
  ComputedStyle* copy = ComputedStyle::CreateCopy(*original);
  // Releases whatever the two pointers hold at that moment, so a test may release `copy` itself as
  // long as it stores a new style there before the scope ends.
  ~SharedStyles() {
    ComputedStyle::Release(copy);
    ComputedStyle::Release(original);
  }
};

// For reads that must succeed. A failed one is recorded without stopping the test and gives back
// -999, so the caller's comparison fails too.
Length Read(int32_t property, const ComputedStyle& style) {
  Length length = Length::Fixed(-999);
  EXPECT_TRUE(GetLengthProperty(property, style, &length)) << property;
  return length;
}

// For tests where false is a legitimate answer: it hands the result back and, on false, checks
// that the sentinel survived.
bool Reads(int32_t property, const ComputedStyle& style) {
  Length length = Length::Fixed(-999);
  const bool read = GetLengthProperty(property, style, &length);
  if (!read) {
    EXPECT_EQ(length, Length::Fixed(-999)) << "a false read leaves the out value";
  }
  return read;
}

TEST(LengthPropertyAccessTest, WritesReadBackThroughEveryStorage) {
  const struct {
    int32_t property;
    Length length;
  } kCases[] = {
      {kPropertyMarginLeft, Length::Percent(5)},            // group 4
      {kPropertyWidth, Length::Calculated(3, 40, false)},   // group 1
      {kPropertyFlexBasis, Length::Fixed(20)},              // record 5a
      {kPropertyShapeMargin, Length::Fixed(2)},             // group 5
      {kPropertyCx, Length::Fixed(7)},                      // record 9e
      {kPropertyStrokeDashoffset, Length::Fixed(1)},        // record 9b
      {kPropertyBaselineShift, Length::Percent(10)},        // record 9d
      {kPropertyLineHeight, Length::Fixed(18)},             // group 7
      {kPropertyWebkitTransformOriginX, Length::Fixed(6)},  // record 5c
  };
  // A fresh style per case keeps a value written for one property from influencing the read of the
  // next.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.property);
    ComputedStyle* style = ComputedStyle::Create();
    EXPECT_TRUE(SetLengthProperty(c.property, style, c.length));
    EXPECT_EQ(Read(c.property, *style), c.length);
    ComputedStyle::Release(style);
  }
}

TEST(LengthPropertyAccessTest, ReadsThatAnswerFalse) {
  ComputedStyle* style = ComputedStyle::Create();
  // 241 stored as 0 is no length (perspective none), not a zero length.
  style->MutableExtra()->perspective = 0;
  EXPECT_FALSE(Reads(kPropertyPerspective, *style));
  style->MutableExtra()->perspective = 300;
  // The same field now gives a length, so the stored number alone decides between "none" and a
  // length here.
  EXPECT_EQ(Read(kPropertyPerspective, *style), Length::Fixed(300));
  // 178 holding a percentage or a calculation has no length.
  style->MutableFont()->line_height = Length::Percent(150);
  EXPECT_FALSE(Reads(kPropertyLineHeight, *style));
  // 310 only while the vertical-align kind is "length".
  style->MutableSize()->vertical_align = Length::Fixed(3);
  EXPECT_FALSE(Reads(kPropertyVerticalAlign, *style));
  // The stored Fixed(3) is the same as in the refused read above; only the kind bits change, which
  // shows that they gate the read.
  style->SetBits(1, 21, 4, 9);
  EXPECT_EQ(Read(kPropertyVerticalAlign, *style), Length::Fixed(3));
  // 59 only while its length mode is 0.
  style->MutablePaint()->bits_a |= 1u << 4;
  EXPECT_FALSE(Reads(kPropertyBaselineShift, *style));
  // Writing has to reset the mode as well as store the length. If the mode bits stayed set, the
  // write would report success and the next read would still answer false.
  EXPECT_TRUE(SetLengthProperty(kPropertyBaselineShift, style, Length::Fixed(2)));
  // The mode takes two bits, 4 and 5, so the mask is 3 << 4 = 48; the neighbouring bits of
  // `bits_a` are not examined.
  EXPECT_EQ(style->paint().bits_a & (3u << 4), 0u);
  EXPECT_EQ(Read(kPropertyBaselineShift, *style), Length::Fixed(2));
  // Ids without a length.
  EXPECT_FALSE(Reads(kPropertyOpacity, *style));
  ComputedStyle::Release(style);
}

TEST(LengthPropertyAccessTest, OutlineOffsetsReadAsSaturatedIntegersWhileTheOutlineHasAStyle) {
  ComputedStyle* style = ComputedStyle::Create();
  runtime_base::OutlineRecord& outline = style->MutableExtra()->outline;
  // Far beyond the int32_t range, so the conversion has to clamp; a plain cast of such a float to
  // an integer is undefined in C++.
  outline.offset = 1e20f;
  outline.edge.SetLineStyle(0);
  // Without a line style the offset reads as 0, although the record still holds 1e20.
  EXPECT_EQ(Read(kPropertyOutlineOffset, *style), Length(0, LengthType::kFixed));
  outline.edge.SetLineStyle(runtime_base::kEdgeStyleSolid);
  EXPECT_EQ(Read(kPropertyOutlineOffset, *style), Length(2147483647, LengthType::kFixed));
  outline.offset = -2.75f;
  // Truncation goes toward zero: -2.75 gives -2, where rounding down would give -3.
  EXPECT_EQ(Read(kPropertyOutlineOffset, *style), Length(-2, LengthType::kFixed));
  ComputedStyle::Release(style);
}

TEST(LengthPropertyAccessTest, LineHeightRefusesPercentagesAndCalculations) {
  ComputedStyle* style = ComputedStyle::Create();
  // A copy, not a reference: a reference would compare the field with itself below and could never
  // show a change.
  const Length before = style->font().line_height;
  // Refusal has two halves, the false result here and the untouched field checked after both
  // attempts.
  EXPECT_FALSE(SetLengthProperty(kPropertyLineHeight, style, Length::Percent(120)));
  EXPECT_FALSE(SetLengthProperty(kPropertyLineHeight, style, Length::Calculated(1, 2, false)));
  EXPECT_EQ(style->font().line_height, before);
  ComputedStyle::Release(style);
}

TEST(LengthPropertyAccessTest, PackedWidthsDecodeThroughTheirStyleGate) {
  ComputedStyle* style = ComputedStyle::Create();
  runtime_base::EdgeRecord& top = style->MutableBox()->edges.edges[runtime_base::kTopSide];
  // Widths are stored in 1/64 pixel, so 5 * 64 = 320 units stand for 5 pixels.
  top.SetWidthUnits(5 * 64);
  // No line style: width 0 (still a length), whatever the width bits hold.
  EXPECT_EQ(Read(kPropertyBorderTopWidth, *style), Length::Fixed(0));
  top.SetLineStyle(runtime_base::kEdgeStyleSolid);
  // The 320 units were there all along; setting the line style alone turns the answer from 0 into
  // 5.
  EXPECT_EQ(Read(kPropertyBorderTopWidth, *style), Length::Fixed(5));
  // The column rule's width is a whole number.
  runtime_base::ColumnData* columns = StyleDataRef::AccessRecord5b(style->MutableExtra());
  // 2 * 64 + 32 = 160 units, or 2.5 pixels. The fraction is there to show that the read drops it
  // and gives the integer 2.
  columns->rule.SetWidthUnits(2 * 64 + 32);
  columns->rule.SetLineStyle(runtime_base::kEdgeStyleSolid);
  const Length rule = Read(kPropertyColumnRuleWidth, *style);
  EXPECT_FALSE(rule.is_float());
  EXPECT_EQ(rule.Value(), 2);
  // The initial value of 116 is a float length although its reads give integers.
  Length initial;
  // ASSERT rather than EXPECT, because the checks that follow are meaningless if `initial` was not
  // filled.
  ASSERT_TRUE(InitialLengthProperty(kPropertyColumnRuleWidth, &initial));
  EXPECT_TRUE(initial.is_float());
  EXPECT_EQ(initial, Length::Fixed(kInitialPackedWidth));
  ComputedStyle::Release(style);
}

TEST(LengthPropertyAccessTest, UnchangedWritesLeaveGroupsShared) {
  {
    SharedStyles styles;
    // The same expression in another calculation is an unchanged length.
    StyleDataRef::Access208(styles.original)->margins[runtime_base::kTopSide] =
        Length::Calculated(4, 10, false);
    // The first copy was made before the margin was set. Replacing it gives a copy that shares the
    // box group holding Calculated(4, 10), which the pointer comparison below depends on.
    ComputedStyle::Release(styles.copy);
    styles.copy = ComputedStyle::CreateCopy(*styles.original);
    EXPECT_TRUE(
        SetLengthProperty(kPropertyMarginTop, styles.copy, Length::Calculated(4, 10, false)));
    // True from the write does not mean that something was stored: the equal length was accepted
    // and the group pointer stayed the same.
    EXPECT_EQ(styles.copy->box_ref().get(), styles.original->box_ref().get());
    // A different value must separate the groups first, so the copy gets its own box group and the
    // original keeps its calculation.
    EXPECT_TRUE(SetLengthProperty(kPropertyMarginTop, styles.copy, Length::Fixed(1)));
    EXPECT_NE(styles.copy->box_ref().get(), styles.original->box_ref().get());
    EXPECT_EQ(styles.original->box().margins[runtime_base::kTopSide],
              Length::Calculated(4, 10, false));
  }
  {
    // In the paint group the style gets its own group; only the record stays shared.
    SharedStyles styles;
    // Taking the value from `original` guarantees an unchanged length, whatever cx starts as.
    EXPECT_TRUE(SetLengthProperty(kPropertyCx, styles.copy, styles.original->paint().geometry->cx));
    EXPECT_NE(styles.copy->paint_ref().get(), styles.original->paint_ref().get());
    EXPECT_EQ(styles.copy->paint().geometry.get(), styles.original->paint().geometry.get());
  }
}

TEST(LengthPropertyAccessTest, InitialValuesComeFromTheOneInitialStyle) {
  const ComputedStyle& initial = ComputedStyle::InitialStyle();
  // Compares addresses, not contents: repeated calls must return the same object.
  EXPECT_EQ(&ComputedStyle::InitialStyle(), &initial);
  // The resolver's initial style: medium borders, not the bare groups' zero widths.
  runtime_base::EdgeRecord edge = initial.box().edges.edges[runtime_base::kTopSide];
  // 3 * 64 = 192 units, medium. The raw units are compared because a property read gives 0 for an
  // edge without a line style.
  EXPECT_EQ(edge.WidthUnits(), 3u * 64);
  // -1 is neither auto nor zero, so a call that returned true without storing anything would be
  // caught here and for the padding.
  Length initial_width = Length::Fixed(-1);
  ASSERT_TRUE(InitialLengthProperty(kPropertyWidth, &initial_width));
  EXPECT_TRUE(initial_width.IsAuto());
  Length padding = Length::Fixed(-1);
  ASSERT_TRUE(InitialLengthProperty(kPropertyPaddingTop, &padding));
  EXPECT_EQ(padding, Length::Fixed(0));
}

TEST(LengthPropertyAccessTest, HalvesOfAPairKeepTheOtherHalf) {
  ComputedStyle* style = ComputedStyle::Create();
  EXPECT_TRUE(SetLengthProperty(kPropertyWebkitPerspectiveOriginX, style, Length::Fixed(1)));
  // The second write must keep the X half written just before; storing a whole new pair would lose
  // Fixed(1).
  EXPECT_TRUE(SetLengthProperty(kPropertyWebkitPerspectiveOriginY, style, Length::Fixed(2)));
  EXPECT_EQ(style->extra().perspective_origin,
            (runtime_base::LengthPair{Length::Fixed(1), Length::Fixed(2)}));
  EXPECT_TRUE(SetLengthProperty(kPropertyWebkitTransformOriginY, style, Length::Fixed(9)));
  // X was never written, so it must still hold its starting 50% after the write to Y.
  EXPECT_EQ(style->extra().transform->origin_x, Length::Percent(50));
  EXPECT_EQ(style->extra().transform->origin_y, Length::Fixed(9));
  // The depth is read, never written, as a length.
  EXPECT_FALSE(SetLengthProperty(kPropertyWebkitTransformOriginZ, style, Length::Fixed(3)));
  EXPECT_EQ(Read(kPropertyWebkitTransformOriginZ, *style), Length::Fixed(0));
  ComputedStyle::Release(style);
}

}  // namespace
}  // namespace engine
