/*
 * Exercises reading, clamping and writing of number properties directly on computed styles,
 * without any interpolator. One table covers the clamp, which needs no style; the other tests
 * write through SetNumberProperty and then look at the raw fields as well as at GetNumberProperty.
 * The last one compares group and record pointers to see what a write copies. Every style created
 * in a test is released at its end.
 */
#include "engine/animation/interpolation/number_property_access.h"

#include <math.h>

#include <limits>

#include "engine/css/properties/style_ids.h"
#include "gtest/gtest.h"
#include "runtime_base/style/style_group_access.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;
using runtime_base::Length;

// The table pairs rounding with limits: 2.6 columns become 3, while 0.2 first rounds to 0 and is
// then raised to 1. Numbers beyond 32 bits, such as 3e10 for order, end at the integer's limits.
TEST(NumberPropertyAccessTest, ClampsToWhatThePropertyHolds) {
  // Kept as a double but exactly a float value, so the table can be compared with plain equality.
  const double largest_below_one = nextafterf(1.0f, 0.0f);
  const double int_max = std::numeric_limits<int32_t>::max();
  const struct {
    int32_t property;
    double value;
    double clamped;
  } kCases[] = {
      {kPropertyColumnCount, 70000, 65535},
      {kPropertyColumnCount, 0.2, 1},
      {kPropertyColumnCount, 2.6, 3},
      {kPropertyColumnRuleWidth, 0.2, 0},
      {kPropertyFillOpacity, 1.5, largest_below_one},
      {kPropertyOpacity, -1, 0},
      {kPropertyFloodOpacity, 1.5, 1},
      {kPropertyStopOpacity, 0.1, static_cast<float>(0.1)},
      {kPropertyOrder, 3e10, int_max},
      {kPropertyZIndex, -3e10, std::numeric_limits<int32_t>::min()},
      {kPropertyOrphans, 0, 1},
      {kPropertyWidows, 40000, 32767},
      {kPropertyStrokeMiterlimit, 0.5, 1},
      {kPropertyFlexGrow, -2, 0},
      {kPropertyLetterSpacing, -7.25, -7.25},  // not a number property: unchanged
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.property << " " << c.value);
    EXPECT_EQ(ClampNumberProperty(c.property, c.value), c.clamped);
  }
  // An integer property never clamps a NaN to a value it cannot store.
  EXPECT_EQ(ClampNumberProperty(kPropertyOrder, NAN), std::numeric_limits<int32_t>::min());
}

// Walks line-height through its three states: normal, a number and a fixed length. Only the number
// reads back.
TEST(NumberPropertyAccessTest, LineHeightIsAPercentage) {
  ComputedStyle* style = ComputedStyle::Create();
  // A value no step here produces, so the check after the failed read proves that `out` was left
  // alone.
  double number = -1;
  EXPECT_FALSE(GetNumberProperty(kPropertyLineHeight, *style, &number));  // normal
  EXPECT_EQ(number, -1);
  EXPECT_TRUE(SetNumberProperty(kPropertyLineHeight, style, 0.5));
  EXPECT_EQ(style->font().line_height, Length::Percent(50));
  EXPECT_TRUE(GetNumberProperty(kPropertyLineHeight, *style, &number));
  EXPECT_EQ(number, 0.5);
  // 20 is a length now and not a factor, so it must not be read as a number.
  style->MutableFont()->line_height = Length::Fixed(20);
  EXPECT_FALSE(GetNumberProperty(kPropertyLineHeight, *style, &number));
  ComputedStyle::Release(style);
}

TEST(NumberPropertyAccessTest, UnsetStatesAndWriteLimits) {
  ComputedStyle* style = ComputedStyle::Create();
  double number = 0;
  // Keyword states read as no number: font-size-adjust none, column-count and z-index auto.
  EXPECT_FALSE(GetNumberProperty(kPropertyFontSizeAdjust, *style, &number));
  EXPECT_FALSE(GetNumberProperty(kPropertyZIndex, *style, &number));
  // The property can be read but not written here, so even a valid 0.5 is refused.
  EXPECT_FALSE(SetNumberProperty(kPropertyFontSizeAdjust, style, 0.5));

  // Writing z-index over auto clears the auto bit even when the integer already matches.
  ASSERT_EQ(style->size().z_index, 0);
  // The integer is already 0, so a write that compared only the number would be skipped and leave
  // z-index auto.
  EXPECT_TRUE(SetNumberProperty(kPropertyZIndex, style, 0));
  EXPECT_EQ(style->size().flags & 1, 0);
  EXPECT_TRUE(GetNumberProperty(kPropertyZIndex, *style, &number));
  EXPECT_EQ(number, 0);

  // order keeps the two smallest integers for itself.
  EXPECT_TRUE(SetNumberProperty(kPropertyOrder, style, std::numeric_limits<int32_t>::min()));
  // -2147483648 is raised by two to -2147483646.
  EXPECT_EQ(style->extra().order, std::numeric_limits<int32_t>::min() + 2);
  // Opacity is limited to 0..1 by the write itself.
  EXPECT_TRUE(SetNumberProperty(kPropertyOpacity, style, 4));
  EXPECT_EQ(style->extra().opacity, 1);
  // An unclamped value stores what the field can hold.
  EXPECT_TRUE(SetNumberProperty(kPropertyOrphans, style, 1e9));
  // 1e9 is far beyond int16_t and saturates instead of wrapping.
  EXPECT_EQ(style->inherited_extra().orphans, 32767);
  ComputedStyle::Release(style);
}

// Paint numbers are shared at two levels, the group and the record inside it. Writing an equal
// number separates only the group; writing a different one separates the record too and leaves the
// original at 1.
TEST(NumberPropertyAccessTest, PaintNumbersTakeTheirOwnPaintGroupFirst) {
  ComputedStyle* original = ComputedStyle::Create();
  ComputedStyle* copy = ComputedStyle::CreateCopy(*original);
  EXPECT_TRUE(SetNumberProperty(kPropertyFillOpacity, copy, original->paint().fill->opacity));
  EXPECT_NE(copy->paint_ref().get(), original->paint_ref().get());
  // The number did not change, so both groups still point at one fill record.
  EXPECT_EQ(copy->paint().fill.get(), original->paint().fill.get());
  EXPECT_TRUE(SetNumberProperty(kPropertyFillOpacity, copy, 0.25));
  EXPECT_NE(copy->paint().fill.get(), original->paint().fill.get());
  EXPECT_EQ(original->paint().fill->opacity, 1);
  // A NaN float always writes.
  ComputedStyle* other = ComputedStyle::CreateCopy(*original);
  // A NaN equals nothing, itself included, so the comparison before the write can never find it
  // unchanged.
  EXPECT_TRUE(SetNumberProperty(kPropertyFlexGrow, other, NAN));
  EXPECT_NE(other->extra_ref().get(), original->extra_ref().get());
  ComputedStyle::Release(other);
  ComputedStyle::Release(copy);
  ComputedStyle::Release(original);
}

}  // namespace
}  // namespace engine
