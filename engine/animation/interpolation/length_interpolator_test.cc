/*
 * Checks how single lengths, font sizes and numbers with a mode are converted, mixed and written
 * back to a style. StateUnder builds a resolution state whose parent carries the given
 * declarations. Most tests then parse two values, mix them at a fraction, apply the result to the
 * state's style and read the stored value back. Others call one conversion directly and look at
 * the guards it leaves, changing a style afterwards to see a guard fail.
 */
#include "engine/animation/interpolation/length_interpolator.h"

#include "engine/animation/interpolation/font_size_interpolator.h"
#include "engine/animation/interpolation/length_property_access.h"
#include "engine/animation/interpolation/number_with_mode_interpolator.h"
#include "engine/animation/interpolation/test/interpolator_test_fixture.h"

namespace engine {
namespace {

using runtime_base::Length;

AnimatedPropertyKey Key(int32_t property) { return AnimatedPropertyKey::ForProperty(property); }

// The pixel amount is entry 0 of a length's mix list. The value must have converted, because an
// empty one has no mix to dereference.
double Pixels(const ConvertedValue& value) { return value.mix->AsList().Get(0).AsNumber().value(); }

using LengthInterpolatorTest = InterpolatorTest;

TEST_F(LengthInterpolatorTest, KeywordsConvertOnlyForTheirProperties) {
  StyleResolutionState& state = StateUnder("");
  struct Case {
    int32_t property;
    int32_t keyword;
    bool converts;
    double pixels;
  } cases[] = {
      {kPropertyBorderBottomWidth, kKeywordThin, true, 1},
      {kPropertyOutlineWidth, kKeywordMedium, true, 3},
      {kPropertyColumnRuleWidth, kKeywordThick, true, 5},
      {kPropertyLetterSpacing, kKeywordNormal, true, 0},
      {kPropertyWordSpacing, kKeywordNormal, true, 0},
      {kPropertyBaselineShift, kKeywordBaseline, true, 0},
      {kPropertyWidth, kKeywordThin, false, 0},  // falls through to the next interpolator
      {kPropertyWidth, kKeywordAuto, false, 0},
      {kPropertyBorderTopWidth, kKeywordNormal, false, 0},
  };
  for (const Case& c : cases) {
    // Packs both ids into one number for the failure message: property 12 with keyword 345 would
    // show as 12345.
    SCOPED_TRACE(c.property * 1000 + c.keyword);
    LengthInterpolator length(Key(c.property));
    ConversionGuardList guards;
    ConvertedValue value = length.ConvertValue(
        *StyleValuePool::Instance().GetIdentifierStyleValue(c.keyword), &state, guards);
    // This has to stop the test on a mismatch, since Pixels below would otherwise dereference an
    // empty value.
    ASSERT_EQ(static_cast<bool>(value), c.converts);
    if (c.converts) {
      EXPECT_EQ(Pixels(value), c.pixels);
    }
  }
}

// However far an easing overshoots, a property that refuses negative lengths stores none.
TEST_F(LengthInterpolatorTest, NonNegativePropertiesNeverGoNegative) {
  struct Case {
    int32_t property;
    const char* from;
    const char* to;
    Length expected;
  } cases[] = {
      {kPropertyWidth, "10px", "20px", Length::Fixed(0)},
      {kPropertyPaddingLeft, "10%", "20%", Length::Percent(0)},
      {kPropertyMarginLeft, "10px", "20px", Length::Fixed(-10)},  // margins may be negative
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    StyleResolutionState& state = StateUnder("");
    LengthInterpolator length(Key(c.property));
    // A fraction of -2 lies before the start: 10 + (20 - 10) * -2 = -10. Width and padding must
    // store that as 0, the padding keeping its percent type, while the margin keeps -10.
    ConvertedValue mixed =
        Mix(length, state, Parse(c.property, c.from), Parse(c.property, c.to), -2);
    ASSERT_TRUE(mixed);
    length.ApplyToStyle(*mixed.mix, mixed.fixed.get(), state);
    Length stored;
    ASSERT_TRUE(GetLengthProperty(c.property, *state.style(), &stored));
    EXPECT_EQ(stored, c.expected);
  }
}

TEST_F(LengthInterpolatorTest, InheritingAddsAGuardOnlyWhenTheParentHasALength) {
  StyleResolutionState& state = StateUnder("width: 30px");
  LengthInterpolator width(Key(kPropertyWidth));
  ConversionGuardList guards;
  ConvertedValue value = width.ConvertInherit(state, guards);
  ASSERT_TRUE(value);
  EXPECT_EQ(Pixels(value), 30);
  ASSERT_EQ(guards.size(), 1u);
  // The guard reaches the parent through the state in the context, so the change made to the
  // parent's width below is visible to it.
  InterpolationContext context{nullptr, &state, nullptr};
  EXPECT_TRUE(guards[0]->IsStillValid(context, {}));
  // The number stays 30 and only the type changes from pixels to percent, which shows that the
  // guard compares more than the number.
  ASSERT_TRUE(SetLengthProperty(kPropertyWidth, state.parent_style(), Length::Percent(30)));
  EXPECT_FALSE(guards[0]->IsStillValid(context, {}));
}

// Pixels and percentages cannot be folded into one number here, so each part is mixed by itself:
// half of 10px gives 5 pixels and half of 50% gives 25 percent.
TEST_F(LengthInterpolatorTest, MixedUnitsApplyAsACalculation) {
  StyleResolutionState& state = StateUnder("");
  LengthInterpolator left(Key(kPropertyLeft));
  ConvertedValue mixed =
      Mix(left, state, Parse(kPropertyLeft, "10px"), Parse(kPropertyLeft, "50%"), 0.5);
  ASSERT_TRUE(mixed);
  left.ApplyToStyle(*mixed.mix, mixed.fixed.get(), state);
  Length stored;
  ASSERT_TRUE(GetLengthProperty(kPropertyLeft, *state.style(), &stored));
  // Calculation() is read only once the stored length is known to be a calculation, hence the
  // ASSERT.
  ASSERT_TRUE(stored.IsCalculated());
  EXPECT_EQ(stored.Calculation().pixels, 5);
  EXPECT_EQ(stored.Calculation().percent, 25);
}

// A relative keyword scales the parent's size, 20px to 24px for larger, while medium gives 16px
// whatever the parent has. The guards come in call order: the first belongs to larger, the second
// to medium.
TEST_F(LengthInterpolatorTest, FontSizeKeywordsDependOnTheirGuards) {
  StyleResolutionState& state = StateUnder("font-size: 20px");
  ConversionGuardList guards;
  ConvertedValue larger = FontSizeInterpolator::KeywordSize(kKeywordLarger, state, guards);
  ASSERT_TRUE(larger);
  EXPECT_FLOAT_EQ(Pixels(larger), 24);
  ConvertedValue medium = FontSizeInterpolator::KeywordSize(kKeywordMedium, state, guards);
  ASSERT_TRUE(medium);
  EXPECT_EQ(Pixels(medium), 16);
  // A keyword that is no font size yields nothing and adds no guard, which is why the count below
  // is two after three calls.
  EXPECT_FALSE(FontSizeInterpolator::KeywordSize(kKeywordAuto, state, guards));
  ASSERT_EQ(guards.size(), 2u);

  InterpolationContext context{nullptr, &state, nullptr};
  // Both guards must hold before anything changes, so that the failures below can only come from
  // the edits between.
  EXPECT_TRUE(guards[0]->IsStillValid(context, {}));
  EXPECT_TRUE(guards[1]->IsStillValid(context, {}));
  state.parent_style()->MutableFont()->font.specified_size = 30;
  EXPECT_FALSE(guards[0]->IsStillValid(context, {}));
  // The size of medium depends on the generic family of the style's own font, not on the parent's,
  // so this edit goes to state.style().
  SetGenericFamily(&state.style()->MutableFont()->font, kGenericFamilyMonospace);
  EXPECT_FALSE(guards[1]->IsStillValid(context, {}));
}

TEST_F(LengthInterpolatorTest, FontSizesMixAndReachTheFont) {
  StyleResolutionState& state = StateUnder("font-size: 20px");
  FontSizeInterpolator size(Key(kPropertyFontSize));
  ConvertedValue mixed =
      Mix(size, state, Parse(kPropertyFontSize, "10px"), Parse(kPropertyFontSize, "200%"), 0.5);
  ASSERT_TRUE(mixed);
  size.ApplyToStyle(*mixed.mix, nullptr, state);
  // The applied size is read through FontSize() only after the font has been updated.
  state.UpdateFont();
  // Half of 10px and half of twice the parent's 20px.
  EXPECT_FLOAT_EQ(state.style()->FontSize(), 25);
}

TEST_F(LengthInterpolatorTest, NumbersWithModesMixOnlyWithinOneMode) {
  StyleResolutionState& state = StateUnder("");
  NumberWithModeInterpolator rotate(Key(kPropertyOffsetRotate));
  // The value reverse counts as auto with 180 degrees, so both sides share the auto mode and the
  // angle is (10 + 180) / 2 = 95.
  ConvertedValue same = Mix(rotate, state, Parse(kPropertyOffsetRotate, "auto 10deg"),
                            Parse(kPropertyOffsetRotate, "reverse"), 0.5);
  ASSERT_TRUE(same);
  EXPECT_EQ(same.mix->AsNumber().value(), 95);
  // The mix holds just the angle as a plain number; the mode comes from the fixed part, so both
  // must be passed for the kind below to be stored.
  rotate.ApplyToStyle(*same.mix, same.fixed.get(), state);
  EXPECT_EQ(state.style()->extra().transform->offset_rotate_angle, 95);
  EXPECT_EQ(state.style()->extra().transform->offset_rotate_kind, runtime_base::kOffsetRotateAuto);
  // A bare angle has a different mode from auto, and with no halfway point between modes the mix
  // comes back empty.
  EXPECT_FALSE(Mix(rotate, state, Parse(kPropertyOffsetRotate, "auto"),
                   Parse(kPropertyOffsetRotate, "30deg"), 0.5));
}

}  // namespace
}  // namespace engine
