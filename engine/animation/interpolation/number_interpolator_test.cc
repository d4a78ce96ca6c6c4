/*
 * Checks number, font weight, visibility, time and angle interpolators against real style values.
 * The opacity, weight-mean and visibility tests mix two values at a fraction that may lie outside
 * 0..1, apply the result to the state's style and read the stored field back. The relative-weight,
 * time and angle tests stop at conversion and look at the converted number, at the guard it leaves
 * or at what is refused.
 */
#include "engine/animation/interpolation/number_interpolator.h"

#include "engine/animation/interpolation/font_weight_interpolator.h"
#include "engine/animation/interpolation/number_property_access.h"
#include "engine/animation/interpolation/test/interpolator_test_fixture.h"
#include "engine/animation/interpolation/visibility_interpolator.h"

namespace engine {
namespace {

AnimatedPropertyKey Key(int32_t property) { return AnimatedPropertyKey::ForProperty(property); }

using NumberInterpolatorTest = InterpolatorTest;

// The fraction 3 runs past the end value: 0.2 + 3 * (1 - 0.2) = 2.6. That is outside what opacity
// can hold, so the number read back shows whether application limits it.
TEST_F(NumberInterpolatorTest, NumbersMixAndClampOnApplication) {
  StyleResolutionState& state = StateUnder("");
  NumberInterpolator opacity(Key(kPropertyOpacity));
  StyleValuePool& pool = StyleValuePool::Instance();
  ConvertedValue mixed = Mix(opacity, state, pool.CreateNumeric(0.2, kUnitNumber),
                             pool.CreateNumeric(1, kUnitNumber), 3);
  ASSERT_TRUE(mixed);
  opacity.ApplyToStyle(*mixed.mix, nullptr, state);
  double stored = 0;
  ASSERT_TRUE(GetNumberProperty(kPropertyOpacity, *state.style(), &stored));
  // Held just below 1, where the opacity's clamp keeps an animated box on its own layer.
  EXPECT_LT(stored, 1);
  // The lower bound rules out a stored 0 or an untouched start value of 0.2.
  EXPECT_GT(stored, 0.999);
  ConversionGuardList guards;
  // A length in pixels is not a plain number, so the conversion comes back empty.
  EXPECT_FALSE(opacity.ConvertValue(*pool.CreateNumeric(2, kUnitPixels), &state, guards));
}

// The ends weigh 100 and 900, so a fraction f gives 100 + 800 * f: 0.26 makes 308, and 4 makes
// 3300. The mixed number stays unlimited; the limit to index 0..8 shows up only once it is
// applied.
TEST_F(NumberInterpolatorTest, FontWeightsMixToTheMeanAndClampTheIndex) {
  StyleResolutionState& state = StateUnder("");
  FontWeightInterpolator weight(Key(kPropertyFontWeight));
  StyleValuePool& pool = StyleValuePool::Instance();
  const StyleValue* thin = pool.GetIdentifierStyleValue(51);   // index 0
  const StyleValue* heavy = pool.GetIdentifierStyleValue(59);  // index 8
  struct Case {
    double fraction;
    double weight;
    uint32_t index;
  } cases[] = {
      {0.5, 500, 4},
      {0.26, 308, 2},
      {4, 3300, 8},    // far above the largest weight
      {-3, -2300, 0},  // far below the smallest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction);
    ConvertedValue mixed = Mix(weight, state, thin, heavy, c.fraction);
    ASSERT_TRUE(mixed);
    // Compared with a tolerance because fractions such as 0.26 have no exact binary form.
    EXPECT_NEAR(mixed.mix->AsNumber().value(), c.weight, 1e-9);
    weight.ApplyToStyle(*mixed.mix, nullptr, state);
    EXPECT_EQ(FontWeightIndexOf(*state.style()), c.index);
  }
}

// "bolder" has no weight of its own: under a parent of 400 it converts to 700. The result
// therefore holds only as long as the parent's weight does, which the single guard has to notice.
TEST_F(NumberInterpolatorTest, RelativeWeightsFollowTheParent) {
  StyleResolutionState& state = StateUnder("font-weight: 400");
  FontWeightInterpolator weight(Key(kPropertyFontWeight));
  ConversionGuardList guards;
  ConvertedValue bolder = weight.ConvertValue(
      *StyleValuePool::Instance().GetIdentifierStyleValue(kKeywordBolder), &state, guards);
  ASSERT_TRUE(bolder);
  EXPECT_EQ(bolder.mix->AsNumber().value(), 700);
  ASSERT_EQ(guards.size(), 1u);
  // The context carries just the state and the underlying value is empty, so the guard must decide
  // from the parent alone.
  InterpolationContext context{nullptr, &state, nullptr};
  EXPECT_TRUE(guards[0]->IsStillValid(context, {}));
  runtime_base::FontSelectionSpec& parent = state.parent_style()->MutableFont()->font;
  // Replaces the four bits from bit 10 with 6 and keeps the others, changing the parent in place
  // under the same context.
  parent.bits_a = (parent.bits_a & ~(0xFu << 10)) | (6u << 10);
  EXPECT_FALSE(guards[0]->IsStillValid(context, {}));
}

// Strictly between the ends a pair with visible in it is visible, even at 0.01 from hidden. At or
// past an end that end's own keyword holds, so 1.5 towards collapse gives collapse.
TEST_F(NumberInterpolatorTest, VisibilityStaysVisibleInsideTheInterval) {
  StyleResolutionState& state = StateUnder("");
  VisibilityInterpolator visibility(Key(kPropertyVisibility));
  StyleValuePool& pool = StyleValuePool::Instance();
  const StyleValue* visible = pool.GetIdentifierStyleValue(kKeywordVisible);
  const StyleValue* hidden = pool.GetIdentifierStyleValue(kKeywordHidden);
  const StyleValue* collapse = pool.GetIdentifierStyleValue(kKeywordCollapse);
  struct Case {
    const StyleValue* from;
    const StyleValue* to;
    double fraction;
    int32_t state;
  } cases[] = {
      {hidden, visible, 0, kVisibilityHidden},       {hidden, visible, 0.01, kVisibilityVisible},
      {visible, hidden, 0.99, kVisibilityVisible},   {visible, hidden, 1, kVisibilityHidden},
      {visible, collapse, 1.5, kVisibilityCollapse}, {hidden, hidden, 0.5, kVisibilityHidden},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction);
    ConvertedValue mixed = Mix(visibility, state, c.from, c.to, c.fraction);
    ASSERT_TRUE(mixed);
    // The fixed part goes along with the number here, unlike in the opacity and weight tests,
    // which pass null.
    visibility.ApplyToStyle(*mixed.mix, mixed.fixed.get(), state);
    EXPECT_EQ(static_cast<int32_t>(state.style()->Bits(2, 25, 2)), c.state);
  }
  // Hidden and collapse have no state between them: the pair switches at one half instead.
  EXPECT_FALSE(Mix(visibility, state, hidden, collapse, 0.5));
}

// 1500 ms becomes 1.5 and half a turn becomes 180. Each interpolator refuses the other's unit,
// although both are built on the same custom property key.
TEST_F(NumberInterpolatorTest, TimesMixAsSecondsAndAnglesAsDegrees) {
  StyleResolutionState& state = StateUnder("");
  AnimatedPropertyKey custom = AnimatedPropertyKey::ForCustomProperty(InternedString("--t"));
  TimeInterpolator time(custom);
  AngleInterpolator angle(custom);
  StyleValuePool& pool = StyleValuePool::Instance();
  ConversionGuardList guards;
  ConvertedValue ms =
      time.ConvertValue(*pool.CreateNumeric(1500, kUnitMilliseconds), &state, guards);
  ASSERT_TRUE(ms);
  EXPECT_EQ(ms.mix->AsNumber().value(), 1.5);
  EXPECT_FALSE(time.ConvertValue(*pool.CreateNumeric(2, kUnitDegrees), &state, guards));
  ConvertedValue turn = angle.ConvertValue(*pool.CreateNumeric(0.5, kUnitTurns), &state, guards);
  ASSERT_TRUE(turn);
  EXPECT_EQ(turn.mix->AsNumber().value(), 180);
  EXPECT_FALSE(angle.ConvertValue(*pool.CreateNumeric(2, kUnitSeconds), &state, guards));
}

}  // namespace
}  // namespace engine
