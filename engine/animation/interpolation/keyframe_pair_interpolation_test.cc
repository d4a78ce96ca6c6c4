/*
 * Checks how a keyframe pair converts, caches and composes its values, using test interpolators
 * that count conversions and merges and record applied numbers. The fixture owns the registry,
 * resolution state and context that the tests share, and most tests reach the cache through a
 * helper that selects the interpolators, moves the fraction and converts. The counters show
 * whether a value came from the cache or from new work. Stack tests call ApplyStack instead and
 * read the numbers that reached the interpolator.
 */
#include "engine/animation/interpolation/keyframe_pair_interpolation.h"

#include <vector>

#include "engine/animation/interpolation/test/number_test_interpolator.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

const AnimatedPropertyKey kWidth = AnimatedPropertyKey::ForProperty(kPropertyWidth);

base::RefPtr<PropertyKeyframe> Pixels(double value, int32_t composite = kCompositeReplace) {
  return StylePropertyKeyframe::Create(
      0, TimingFunctionRef(), StyleValuePool::Instance().CreateNumeric(value, kUnitPixels),
      composite);
}

base::RefPtr<PropertyKeyframe> Keyword(int32_t keyword) {
  return StylePropertyKeyframe::Create(
      0, TimingFunctionRef(), StyleValuePool::Instance().GetIdentifierStyleValue(keyword),
      kCompositeReplace);
}

// A null value is what makes the keyframe neutral; it is paired with additive composition, so its
// side takes the underlying value at full weight.
base::RefPtr<PropertyKeyframe> Neutral() {
  return StylePropertyKeyframe::Create(0, TimingFunctionRef(), nullptr, kCompositeAdd);
}

// Needs a non-null value whose mix is a plain number, so tests that may get null check for it
// first.
double NumberOf(const TypedConvertedValue* value) { return value->value().mix->AsNumber().value(); }

class KeyframePairInterpolationTest : public testing::Test {
 protected:
  KeyframePairInterpolationTest()
      : state_(nullptr, ElementStyleContext(), nullptr, nullptr),
        number_(kWidth),
        other_(kWidth) {
    // The registry and the context hold pointers to fixture members, so a test can swap the
    // registry's list later and the same context sees the change.
    registry_.list = {&number_};
    context_ = {&registry_, &state_, underlying_style_};
  }
  // The style is held by a raw pointer, so the reference obtained from Create is given back by
  // hand.
  ~KeyframePairInterpolationTest() override { ComputedStyle::Release(underlying_style_); }

  // The interpolation moved to `fraction` and converted against an empty slot.
  const TypedConvertedValue* At(KeyframePairInterpolation& interpolation, double fraction) {
    // The list comes first because conversion walks it, and the fraction comes before conversion
    // because it decides between a single conversion and a pair.
    interpolation.UpdateInterpolatorList(context_);
    interpolation.SetFraction(fraction);
    return interpolation.EnsureValidConversion(context_, empty_slot_);
  }

  ComputedStyle* underlying_style_ = ComputedStyle::Create();
  StyleResolutionState state_;
  NumberTestInterpolator number_;
  NumberTestInterpolator other_;
  TestInterpolatorRegistry registry_;
  InterpolationContext context_;
  UnderlyingSlot empty_slot_;
};

TEST_F(KeyframePairInterpolationTest, PairCacheIsReusedBetweenTheEndsAndRebuiltAtThem) {
  auto interpolation = KeyframePairInterpolation::Create(kWidth, Pixels(10), Pixels(20));
  // 10 towards 20 at 0.3 is 10 + 10 * 0.3 = 13, and this first conversion accounts for the one
  // merge.
  EXPECT_EQ(NumberOf(At(*interpolation, 0.3)), 13);
  EXPECT_EQ(number_.merges, 1);
  EXPECT_EQ(NumberOf(At(*interpolation, 0.6)), 16);
  EXPECT_EQ(number_.merges, 1);  // the same pair, mixed again

  EXPECT_EQ(NumberOf(At(*interpolation, 0)), 10);  // a single conversion of the start
  // Taken while the cache holds only the start's single conversion, so any increase afterwards
  // comes from converting the pair.
  int conversions = number_.value_conversions;
  EXPECT_EQ(NumberOf(At(*interpolation, 0.5)), 15);
  EXPECT_EQ(number_.merges, 2);  // leaving 0 converts the pair again
  EXPECT_GT(number_.value_conversions, conversions);
  EXPECT_EQ(NumberOf(At(*interpolation, 1)), 20);
}

TEST_F(KeyframePairInterpolationTest, UnmixablePairsFlipAtOneHalfWithoutRebuilding) {
  // The keyword converts to the number 261 but does not merge with a pixel value, so both sides
  // exist only as whole values.
  auto interpolation = KeyframePairInterpolation::Create(kWidth, Pixels(10), Keyword(261));
  EXPECT_EQ(NumberOf(At(*interpolation, 0.2)), 10);
  ASSERT_NE(interpolation->cached_resolved(), nullptr);
  EXPECT_TRUE(interpolation->cached_resolved()->IsFlip());
  const TypedConvertedValue* before = At(*interpolation, 0.49);
  EXPECT_EQ(NumberOf(before), 10);
  int conversions = number_.value_conversions;
  // Comparing pointers rather than numbers shows that the value object itself was kept, not
  // replaced by an equal one.
  EXPECT_EQ(At(*interpolation, 0.3), before);  // the same side keeps the same value
  EXPECT_EQ(NumberOf(At(*interpolation, 0.5)), 261);
  EXPECT_EQ(NumberOf(At(*interpolation, 0.9)), 261);
  // The count spans the crossing of one half, so switching sides uses the two values already
  // converted.
  EXPECT_EQ(number_.value_conversions, conversions);
  // Both keyframes replace, so the weight is 0 on either side of the flip.
  EXPECT_EQ(interpolation->UnderlyingFraction(), 0);
}

TEST_F(KeyframePairInterpolationTest, UnderlyingWeightsAtTheEnds) {
  struct Case {
    int32_t start, end;
    double fraction;
    bool depends;
    double weight;
  } cases[] = {
      {kCompositeAdd, kCompositeReplace, 0, true, 1},
      {kCompositeReplace, kCompositeAdd, 0, false, 0},
      {kCompositeReplace, kCompositeAdd, 1, true, 1},
      {kCompositeAdd, kCompositeReplace, 1, false, 0},
      {kCompositeAdd, kCompositeReplace, 0.25, true, 0.75},
  };
  for (const Case& c : cases) {
    auto interpolation =
        KeyframePairInterpolation::Create(kWidth, Pixels(10, c.start), Pixels(20, c.end));
    // The conversion must come first, since the weight is asked of what the cache holds for this
    // fraction.
    At(*interpolation, c.fraction);
    EXPECT_EQ(interpolation->DependsOnUnderlying(), c.depends) << c.fraction;
    EXPECT_EQ(interpolation->UnderlyingFraction(), c.weight) << c.fraction;
  }
}

// A neutral keyframe converts only through the interpolator that produced the underlying value,
// and with nothing underlying it converts to nothing.
TEST_F(KeyframePairInterpolationTest, NeutralKeyframesUseOnlyTheSlotsInterpolator) {
  // The other interpolator is listed first, so it would be tried first if neutrality did not rule
  // it out; its empty log below proves that it was passed over.
  registry_.list = {&other_, &number_};
  auto interpolation = KeyframePairInterpolation::Create(kWidth, Neutral(), Pixels(20));
  interpolation->UpdateInterpolatorList(context_);
  interpolation->SetFraction(0.5);

  UnderlyingSlot slot;
  // The 8 must not show up in the converted value: the neutral side contributes 0, and the
  // underlying number is added only when a stack is composed.
  ConvertedValue underlying{std::make_unique<MixNumber>(8), nullptr};
  UnderlyingSlot::Replace(slot, &number_, &underlying);
  const TypedConvertedValue* value = interpolation->EnsureValidConversion(context_, slot);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->interpolator(), &number_);
  EXPECT_EQ(NumberOf(value), 10);  // 0 (neutral) towards 20
  EXPECT_TRUE(other_.log.empty());
  // The cache holds while the slot's interpolator stays, not when another one took the slot.
  EXPECT_EQ(interpolation->EnsureValidConversion(context_, slot), value);
  int merges = number_.merges + other_.merges;
  UnderlyingSlot::Replace(slot, &other_, &underlying);
  value = interpolation->EnsureValidConversion(context_, slot);
  EXPECT_GT(number_.merges + other_.merges, merges);
  EXPECT_EQ(value->interpolator(), &other_);

  // With nothing underlying, the neutral side converts to nothing: the pair flips between no
  // value and the end's value.
  interpolation->SetFraction(0.4);
  // At 0.4 the flip is still on the start's side, which is the neutral one without a value, hence
  // null.
  EXPECT_EQ(interpolation->EnsureValidConversion(context_, empty_slot_), nullptr);
  ASSERT_NE(interpolation->cached_resolved(), nullptr);
  EXPECT_TRUE(interpolation->cached_resolved()->IsFlip());
  // A cached flip is never reused while a neutral keyframe takes part.
  UnderlyingSlot::Replace(slot, &number_, &underlying);
  value = interpolation->EnsureValidConversion(context_, slot);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(NumberOf(value), 8);  // 0 towards 20 at 0.4
}

TEST_F(KeyframePairInterpolationTest, ApplyStackComposesOntoTheUnderlyingValue) {
  number_.underlying = 100;
  // A lone replacing interpolation applies its value directly.
  auto replace = KeyframePairInterpolation::Create(kWidth, Pixels(10), Pixels(20));
  // No interpolator list is selected here before ApplyStack, unlike in the tests that ask for a
  // conversion directly.
  replace->SetFraction(0.5);
  KeyframePairInterpolation::ApplyStack({replace}, context_);
  EXPECT_EQ(number_.applied, std::vector<double>{15});

  // An additive one starts from the underlying value: 100 + (10 -> 20 at 0.5).
  auto add = KeyframePairInterpolation::Create(kWidth, Pixels(10, kCompositeAdd),
                                               Pixels(20, kCompositeAdd));
  add->SetFraction(0.5);
  number_.applied.clear();
  KeyframePairInterpolation::ApplyStack({add}, context_);
  EXPECT_EQ(number_.applied, std::vector<double>{115});

  // Replacing, then additive on top: 15 + 15; the cached conversions stay as they were.
  number_.applied.clear();
  // Order matters: the replacing interpolation comes first and hides the 100, and the additive one
  // then adds its own 15. The second identical call would give a different sum if composing had
  // altered a cached value.
  KeyframePairInterpolation::ApplyStack({replace, add}, context_);
  EXPECT_EQ(number_.applied, std::vector<double>{30});
  number_.applied.clear();
  KeyframePairInterpolation::ApplyStack({replace, add}, context_);
  EXPECT_EQ(number_.applied, std::vector<double>{30});
}

TEST_F(KeyframePairInterpolationTest, InheritingKeyframesMarkTheParent) {
  ComputedStyle* parent = ComputedStyle::Create();
  StyleResolutionState state(nullptr, ElementStyleContext(), parent, nullptr);
  // Marking works on the parent style held by the state, so this context can go without an
  // underlying style.
  InterpolationContext context{&registry_, &state, nullptr};
  auto inherit = KeyframePairInterpolation::Create(
      kWidth, StylePropertyKeyframe::Create(0, TimingFunctionRef(),
                                            StyleValuePool::Instance().inherit_value(), 0),
      Pixels(20));
  inherit->MarkExplicitInherit(context);
  EXPECT_NE(parent->word(3) & 0x200, 0u);
  ComputedStyle::Release(parent);
}

TEST(KeyframePairInterpolationDeathTest, AnEmptyStackStops) {
  // An empty context is enough, because the expected message comes from the check on the stack's
  // size.
  InterpolationContext context;
  EXPECT_DEATH(KeyframePairInterpolation::ApplyStack({}, context), "empty interpolation stack");
}

}  // namespace
}  // namespace engine
