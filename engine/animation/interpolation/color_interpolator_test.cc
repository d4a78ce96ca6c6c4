/*
 * Tests how colours turn into mix lists, blend and come back as colour words in a style. A colour
 * becomes a list of eight numbers: red, green and blue multiplied by alpha, then alpha, with
 * keyword weights in the entries after them. A converted colour value holds two such lists, entry
 * 0 for unvisited links and entry 1 for visited ones, and applying it resolves them to 0xAARRGGBB
 * words. Several tests change the element's or the parent's style between two checks, so the order
 * of their steps matters.
 */
#include "engine/animation/interpolation/color_interpolator.h"

#include <cmath>

#include "engine/animation/interpolation/paint_interpolator.h"
#include "engine/animation/interpolation/test/interpolator_test_fixture.h"

namespace engine {
namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;

AnimatedPropertyKey Key(int32_t property) { return AnimatedPropertyKey::ForProperty(property); }

double Entry(const MixValue& list, int index) {
  return list.AsList().Get(index).AsNumber().value();
}

using ColorInterpolatorTest = InterpolatorTest;

TEST_F(ColorInterpolatorTest, ChannelListsArePremultipliedWithoutDividing) {
  std::unique_ptr<MixList> list = ColorInterpolator::CreateChannelList(0x80FF0000);
  // The products stay on a scale of 0 to 65025 instead of being brought back to 0 to 255: red is
  // 255 * 128 = 32640 beside an alpha of 128. The division by alpha waits until the list is
  // resolved, so no rounding enters the mix.
  const double expected[] = {255 * 128, 0, 0, 128, 0, 0, 0, 0};
  ASSERT_EQ(list->size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Entry(*list, i), expected[i]) << i;
  std::unique_ptr<MixList> keyword = ColorInterpolator::ConvertColorKeyword(kKeywordWebkitLink);
  ASSERT_NE(keyword, nullptr);
  // A keyword has no channels of its own: its weight entry holds 1 and the alpha in entry 3 stays
  // 0.
  EXPECT_EQ(Entry(*keyword, kColorMixLinkColor), 1);
  EXPECT_EQ(Entry(*keyword, 3), 0);
}

// A transparent colour adds nothing to the channel sums, so the mix does not turn muddy.
TEST_F(ColorInterpolatorTest, OpaqueRedTowardsTransparentGreenStaysRed) {
  StyleResolutionState& state = StateUnder("");
  ColorInterpolator color(Key(kPropertyBackgroundColor));
  StyleValuePool& pool = StyleValuePool::Instance();
  // Red is {65025, 0, 0, 255} and the transparent green is all zeros, so halfway gives red 32512.5
  // with alpha 127.5. Dividing the two gives 255 again, which is full red at half opacity.
  ConvertedValue mixed =
      Mix(color, state, pool.GetColorStyleValue(kRed), pool.GetColorStyleValue(0x0000FF00), 0.5);
  ASSERT_TRUE(mixed);
  uint32_t result =
      ColorInterpolator::ResolveColor(mixed.mix->AsList().Get(0), state, false, false);
  EXPECT_EQ(result & 0x00FFFFFF, 0xFF0000u);
  // The mixed alpha is 127.5, so 127 and 128 are both acceptable.
  EXPECT_NEAR(static_cast<double>(result >> 24), 128, 1);
}

TEST_F(ColorInterpolatorTest, AlphaIsHeldWithinItsRange) {
  StyleResolutionState& state = StateUnder("");
  struct Case {
    double alpha;
    uint32_t expected;
  } cases[] = {
      {0, 0},             // transparent black, whatever the channels hold
      {-40, 0},           // an undershooting easing
      {300, 0xFFFF0000},  // an overshooting easing counts as opaque
      {std::nan(""), 0},  // no colour from a NaN alpha
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    std::unique_ptr<MixList> list = ColorInterpolator::CreateChannelList(0);
    list->Get(0).AsNumber().set_value(255 * c.alpha);
    // The 7 keeps a channel non-zero when alpha is 0, so a zero result has to come from the alpha
    // and not from empty channels. For alpha 300, red is 76500 / 300 = 255, while this small green
    // share is left out by the mask below.
    list->Get(1).AsNumber().set_value(7);
    list->Get(3).AsNumber().set_value(c.alpha);
    uint32_t result = ColorInterpolator::ResolveColor(*list, state, false, false);
    if (c.expected == 0) {
      EXPECT_EQ(result, 0u);
    } else {
      EXPECT_EQ(result & 0xFFFF0000, c.expected);
    }
  }
}

// A keyword weight is kept in the mix and resolved against the element when applied, so a
// later change of the element's colour changes the animated colour.
TEST_F(ColorInterpolatorTest, CurrentColorWeightsResolveAtApplication) {
  StyleResolutionState& state = StateUnder("", "color: blue");
  ColorInterpolator border(Key(kPropertyBorderLeftColor));
  StyleValuePool& pool = StyleValuePool::Instance();
  ConvertedValue mixed = Mix(border, state, pool.GetColorStyleValue(kRed),
                             pool.GetIdentifierStyleValue(kKeywordCurrentcolor), 0.5);
  ASSERT_TRUE(mixed);
  // Half of the keyword's weight of 1 remains, next to half of the red: 32512.5 with alpha 127.5.
  EXPECT_EQ(Entry(mixed.mix->AsList().Get(0), kColorMixCurrentColor), 0.5);

  border.ApplyToStyle(*mixed.mix, nullptr, state);
  // The element's blue joins with weight 0.5, adding 32512.5 to blue and 127.5 to alpha. Alpha is
  // then 255, and red and blue are 127.5 each, which rounds up to 0x80.
  EXPECT_EQ(GetColorProperty(kPropertyBorderLeftColor, *state.style()).color.color, 0xFF800080u);

  SetColorProperty(kPropertyColor, state.style(), kGreen);
  // The same mix is applied again without a new conversion, so the half that was blue can turn
  // green only if the weight is resolved here.
  border.ApplyToStyle(*mixed.mix, nullptr, state);
  EXPECT_EQ(GetColorProperty(kPropertyBorderLeftColor, *state.style()).color.color, 0xFF808000u);
}

// The text decoration's current colour is the text fill colour, unless that is the current
// colour itself.
TEST_F(ColorInterpolatorTest, DecorationCurrentColorFollowsTheFillColor) {
  std::unique_ptr<MixList> current = ColorInterpolator::CreateKeywordList(kColorMixCurrentColor);
  StyleResolutionState& filled = StateUnder("", "color: blue; -webkit-text-fill-color: red");
  // The last argument asks for the text decoration's reading of the current colour; the same list
  // gives red with it and blue without it.
  EXPECT_EQ(ColorInterpolator::ResolveColor(*current, filled, false, true), kRed);
  EXPECT_EQ(ColorInterpolator::ResolveColor(*current, filled, false, false), kBlue);
  StyleResolutionState& unfilled = StateUnder("", "color: blue");
  EXPECT_EQ(ColorInterpolator::ResolveColor(*current, unfilled, false, true), kBlue);
}

// On the color property itself, currentcolor means the inherited value, so the conversion reads
// the parent's red and adds a guard tied to that colour.
TEST_F(ColorInterpolatorTest, CurrentColorOfTheColorPropertyInheritsThroughAGuard) {
  StyleResolutionState& state = StateUnder("color: red");
  ColorInterpolator color(Key(kPropertyColor));
  ConversionGuardList guards;
  ConvertedValue value = color.ConvertValue(
      *StyleValuePool::Instance().GetIdentifierStyleValue(kKeywordCurrentcolor), &state, guards);
  ASSERT_TRUE(value);
  ASSERT_EQ(guards.size(), 1u);
  // The parent's colour for both link states, not a current-colour weight.
  EXPECT_EQ(Entry(value.mix->AsList().Get(0), 0), 255 * 255);
  EXPECT_EQ(Entry(value.mix->AsList().Get(1), 0), 255 * 255);
  EXPECT_EQ(Entry(value.mix->AsList().Get(0), kColorMixCurrentColor), 0);

  InterpolationContext context{nullptr, &state, nullptr};
  EXPECT_TRUE(guards[0]->IsStillValid(context, {}));
  // Changing the parent after the conversion must make the guard fail, or a cached conversion
  // would go on animating from the old red.
  SetColorProperty(kPropertyColor, state.parent_style(), kBlue);
  EXPECT_FALSE(guards[0]->IsStillValid(context, {}));
}

// Colours kept once for both link states take the unvisited result only: a visited result
// written over it would show the visited-link colour on every style.
TEST_F(ColorInterpolatorTest, SingleSlotColorsKeepTheUnvisitedResult) {
  for (int32_t property : {kPropertyFloodColor, kPropertyLightingColor, kPropertyStopColor}) {
    SCOPED_TRACE(property);
    StyleResolutionState& state = StateUnder("");
    ColorInterpolator color(Key(property));
    MixList states(2);
    // The two entries differ on purpose: a visited write that reached the shared colour would read
    // back as green.
    states.Set(0, ColorInterpolator::CreateChannelList(kRed));
    states.Set(1, ColorInterpolator::CreateChannelList(kGreen));
    color.ApplyToStyle(states, nullptr, state);
    EXPECT_EQ(GetColorProperty(property, *state.style()).color.color, kRed);
    EXPECT_EQ(GetVisitedColorProperty(property, *state.style()).color.color, kRed);
  }
  StyleResolutionState& state = StateUnder("");
  // The outline has a visited colour of its own, so the same two lists must give green here. This
  // shows that entry 1 is applied in general and skipped just for the shared colours above.
  ColorInterpolator outline(Key(kPropertyOutlineColor));
  MixList states(2);
  states.Set(0, ColorInterpolator::CreateChannelList(kRed));
  states.Set(1, ColorInterpolator::CreateChannelList(kGreen));
  outline.ApplyToStyle(states, nullptr, state);
  EXPECT_EQ(GetVisitedColorProperty(kPropertyOutlineColor, *state.style()).color.color, kGreen);
}

TEST_F(ColorInterpolatorTest, ValuesThatAreNotColorsDoNotConvert) {
  StyleResolutionState& state = StateUnder("");
  ColorInterpolator color(Key(kPropertyBackgroundColor));
  StyleValuePool& pool = StyleValuePool::Instance();
  ConversionGuardList guards;
  // A keyword that names no colour and a length both give an empty value, while the parsed colour
  // name below converts through the same interpolator and guard list.
  EXPECT_FALSE(color.ConvertValue(*pool.GetIdentifierStyleValue(kKeywordAuto), &state, guards));
  EXPECT_FALSE(color.ConvertValue(*pool.CreateNumeric(3, kUnitPixels), &state, guards));
  EXPECT_TRUE(color.ConvertValue(*Parse(kPropertyBackgroundColor, "teal"), &state, guards));
}

TEST_F(ColorInterpolatorTest, PaintsMixTheirColorsAndSkipPaintsWithout) {
  StyleResolutionState& state = StateUnder("fill: red; stroke: none");
  PaintInterpolator fill(Key(kPropertyFill));
  PaintInterpolator stroke(Key(kPropertyStroke));
  ConversionGuardList guards;
  EXPECT_TRUE(fill.ConvertInherit(state, guards));
  ASSERT_EQ(guards.size(), 1u);
  // No colour to inherit, yet a guard that notices a parent that gains one.
  EXPECT_FALSE(stroke.ConvertInherit(state, guards));
  ASSERT_EQ(guards.size(), 2u);
  InterpolationContext context{nullptr, &state, nullptr};
  // The guard holds while the parent's stroke has no colour and fails once it gains one, so a
  // conversion that gave nothing is also tried again.
  EXPECT_TRUE(guards[1]->IsStillValid(context, {}));
  SetPaintColorProperty(kPropertyStroke, state.parent_style(), kBlue);
  EXPECT_FALSE(guards[1]->IsStillValid(context, {}));

  StyleValuePool& pool = StyleValuePool::Instance();
  ConvertedValue mixed =
      Mix(fill, state, pool.GetColorStyleValue(kRed), pool.GetColorStyleValue(kBlue), 0.5);
  ASSERT_TRUE(mixed);
  fill.ApplyToStyle(*mixed.mix, nullptr, state);
  // Half of red and half of blue, both opaque, give 127.5 in each of the two channels, rounded up
  // to 0x80, with alpha 255.
  EXPECT_EQ(GetPaintColor(kPropertyFill, *state.style()).color, 0xFF800080u);
}

}  // namespace
}  // namespace engine
