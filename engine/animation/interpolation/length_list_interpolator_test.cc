/*
 * Checks the mixing of length lists through the stroke's dash lengths, and the LengthVector
 * storage beneath it. The mixing tests parse two lists, mix them, apply the result to the state's
 * style and read the dash array back. The guard tests convert once and then alter the underlying
 * list or the parent's style to see the guard give way. The last test leaves interpolation aside
 * and counts live calculations to prove that copies and assignments hold and release them
 * correctly.
 */
#include "engine/animation/interpolation/length_list_interpolator.h"

#include "engine/animation/interpolation/length_list_property_access.h"
#include "engine/animation/interpolation/test/interpolator_test_fixture.h"
#include "engine/css/values/calc_value.h"

namespace engine {
namespace {

using runtime_base::Length;
using runtime_base::LengthVector;

const AnimatedPropertyKey kDashes = AnimatedPropertyKey::ForProperty(kPropertyStrokeDasharray);

using LengthListInterpolatorTest = InterpolatorTest;

// Returns a copy, so a vector taken here does not follow later writes to the style.
std::vector<Length> DashesOf(const ComputedStyle& style) {
  return style.paint().stroke->dash_array;
}

TEST_F(LengthListInterpolatorTest, ListsOfTwoAndThreeMixAsSix) {
  StyleResolutionState& state = StateUnder("");
  LengthListInterpolator dashes(kDashes);
  ConvertedValue mixed = Mix(dashes, state, Parse(kPropertyStrokeDasharray, "2px 4px"),
                             Parse(kPropertyStrokeDasharray, "6px 8px 10px"), 0.5);
  ASSERT_TRUE(mixed);
  // Six is the least common multiple of 2 and 3. The third entry pairs 2 with 10 and gives 6; the
  // fourth pairs 4 with 6 and gives 5.
  ASSERT_EQ(mixed.mix->AsList().size(), 6u);
  dashes.ApplyToStyle(*mixed.mix, mixed.fixed.get(), state);
  // (2 4 2 4 2 4) towards (6 8 10 6 8 10).
  const float expected[] = {4, 6, 6, 5, 5, 7};
  std::vector<Length> stored = DashesOf(*state.style());
  ASSERT_EQ(stored.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(stored[i], Length::Fixed(expected[i])) << i;
}

TEST_F(LengthListInterpolatorTest, NegativeEntriesClampOnlyForNonNegativeLists) {
  StyleResolutionState& state = StateUnder("");
  LengthListInterpolator dashes(kDashes);
  EXPECT_EQ(dashes.value_range(), kValueRangeNonNegative);
  EXPECT_EQ(LengthListInterpolator(AnimatedPropertyKey::ForProperty(kPropertyObjectPosition))
                .value_range(),
            kValueRangeAll);
  // At -3 the single entry becomes 2 + (4 - 2) * -3 = -4, which the non-negative range turns into
  // 0 when applied.
  ConvertedValue mixed = Mix(dashes, state, Parse(kPropertyStrokeDasharray, "2px"),
                             Parse(kPropertyStrokeDasharray, "4px"), -3);
  ASSERT_TRUE(mixed);
  dashes.ApplyToStyle(*mixed.mix, mixed.fixed.get(), state);
  ASSERT_EQ(DashesOf(*state.style()).size(), 1u);
  EXPECT_EQ(DashesOf(*state.style())[0], Length::Fixed(0));
}

TEST_F(LengthListInterpolatorTest, NeutralNeedsAnUnderlyingList) {
  LengthListInterpolator dashes(kDashes);
  ConversionGuardList guards;
  // No underlying value and an empty underlying list both fail, yet each call still leaves a
  // guard. That makes three guards in all, with the successful conversion's at index 2.
  EXPECT_FALSE(dashes.ConvertNeutral({}, guards));
  EXPECT_FALSE(dashes.ConvertNeutral({std::make_unique<MixList>(), nullptr}, guards));
  ConvertedValue two = CreateNeutralLengthList(2);
  ConvertedValue neutral = dashes.ConvertNeutral(two, guards);
  ASSERT_TRUE(neutral);
  EXPECT_EQ(neutral.mix->AsList().size(), 2u);
  ASSERT_EQ(guards.size(), 3u);
  // A default context is enough, because the count guard looks only at the underlying value it is
  // given.
  InterpolationContext context;
  EXPECT_TRUE(guards[2]->IsStillValid(context, two));
  EXPECT_FALSE(guards[2]->IsStillValid(context, CreateNeutralLengthList(3)));
}

// A fixed length and an equal-valued percentage differ: the type takes part in the comparison.
TEST_F(LengthListInterpolatorTest, InheritedListsAreComparedEntryByEntry) {
  StyleResolutionState& state = StateUnder("stroke-dasharray: 5px 7px");
  LengthListInterpolator dashes(kDashes);
  ConversionGuardList guards;
  ASSERT_TRUE(dashes.ConvertInherit(state, guards));
  ASSERT_EQ(guards.size(), 1u);
  InterpolationContext context{nullptr, &state, nullptr};
  EXPECT_TRUE(guards[0]->IsStillValid(context, {}));
  LengthVector changed;
  changed.Append(Length::Fixed(5));
  changed.Append(Length::Percent(7));
  SetLengthListProperty(kPropertyStrokeDasharray, state.parent_style(), changed);
  EXPECT_FALSE(guards[0]->IsStillValid(context, {}));
  // The first two entries equal the recorded 5px and 7px, so the extra third entry alone must make
  // the guard fail.
  LengthVector longer;
  for (float v : {5.0f, 7.0f, 9.0f}) longer.Append(Length::Fixed(v));
  SetLengthListProperty(kPropertyStrokeDasharray, state.parent_style(), longer);
  EXPECT_FALSE(guards[0]->IsStillValid(context, {}));
}

TEST_F(LengthListInterpolatorTest, LengthRunsKeepTheirCalculations) {
  // Calculations may already be alive elsewhere, so the test compares with this starting count,
  // not with zero. The inner block makes the vectors, the array and the target release theirs
  // before the final check.
  uint32_t live = runtime_base::LiveStyleCalculationCount();
  {
    LengthVector lengths;
    lengths.Append(Length::Calculated(3, 40, false));
    lengths.Append(Length::Fixed(2));
    LengthVector copy = LengthVector::Copy(lengths);
    // Drops the source's hold on its calculation; the copy must have one of its own for the reads
    // below.
    lengths.Clear();
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0].Calculation().percent, 40);  // still alive after the source let go
    // Raw storage, aligned for Length, in which CopyLengthRange creates the objects. No destructor
    // runs for it by itself, so both entries are destroyed by hand further down; otherwise the
    // live count would stay too high.
    alignas(Length) unsigned char storage[2 * sizeof(Length)];
    Length* run = reinterpret_cast<Length*>(storage);
    runtime_base::CopyLengthRange(&copy.items()[0], &copy.items()[0] + 2, run);
    EXPECT_TRUE(runtime_base::LengthRangesEqual(run, run + 2, &copy.items()[0]));
    // The first entry has the same numbers as the run's; the second has the same value 2 but is a
    // percentage, which must be enough to differ.
    Length other[2] = {Length::Calculated(3, 40, false), Length::Percent(2)};
    EXPECT_FALSE(runtime_base::LengthRangesEqual(run, run + 2, other));
    run[0].~Length();
    run[1].~Length();
    Length target = Length::Calculated(1, 1, false);
    // If the old calculation were released before the new one was held, assigning a length to
    // itself would free the calculation it still needs.
    Length::Assign(&target, target);  // onto itself: the calculation stays
    EXPECT_EQ(target.Calculation().pixels, 1);
  }
  EXPECT_EQ(runtime_base::LiveStyleCalculationCount(), live);
}

}  // namespace
}  // namespace engine
