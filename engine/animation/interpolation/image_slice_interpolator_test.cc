/*
 * Checks the slice interpolator on resolved styles: mixing under zoom, which pairs merge,
 * clamping, sharing of style records, neutral values with their guards, and inherited and initial
 * slices. The fixture parses the text, builds the states and runs the mix, and the tests then read
 * the result back with GetImageSlice or from the converted lists. One interpolator works on the
 * border image property and another on the mask box image, as the two are stored and written
 * differently.
 */
#include "engine/animation/interpolation/image_slice_interpolator.h"

#include <memory>

#include "engine/animation/interpolation/test/interpolation_style_fixture.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

using runtime_base::kBottomSide;
using runtime_base::kLeftSide;
using runtime_base::kRightSide;
using runtime_base::kTopSide;
using runtime_base::Length;

class ImageSliceInterpolatorTest : public InterpolationStyleFixture {
 protected:
  static const StyleValue* Slice(const char* text) {
    return Parse(kPropertyBorderImageSlice, text);
  }

  ImageSliceInterpolator border_{AnimatedPropertyKey::ForProperty(kPropertyBorderImageSlice)};
  ImageSliceInterpolator mask_{AnimatedPropertyKey::ForProperty(kPropertyWebkitMaskBoxImageSlice)};
};

TEST_F(ImageSliceInterpolatorTest, NumbersMixUnzoomedAndAreWrittenBackZoomed) {
  std::unique_ptr<StyleResolutionState> state = StateUnder("zoom: 2");
  ASSERT_EQ(state->style()->EffectiveZoom(), 2);
  ASSERT_TRUE(
      MixAndApply(border_, Slice("10 10% 10 10 fill"), Slice("30 30% 30 50 fill"), 0.5, *state));
  const ImageSlice slice = GetImageSlice(kPropertyBorderImageSlice, *state->style());
  // The top mixes 10 and 30 to 20, which zoom 2 turns into 40. The left side mixes 10 and 50 to 30
  // and is stored as 60.
  EXPECT_EQ(slice.box[kTopSide], Length::Fixed(40));
  EXPECT_EQ(slice.box[kRightSide], Length::Percent(20)) << "percentages are not zoomed";
  EXPECT_EQ(slice.box[kBottomSide], Length::Fixed(40));
  EXPECT_EQ(slice.box[kLeftSide], Length::Fixed(60));
  EXPECT_TRUE(slice.fill);
  // Read back, the style's slice is in unzoomed numbers again.
  ConvertedValue underlying = border_.ConvertStyleUnderlying(*state->style());
  ASSERT_TRUE(underlying);
  EXPECT_EQ(underlying.mix->AsList().Get(0).AsNumber().value(), 20);
  // The right side is 20 because it was stored as 20%, whereas the top is 20 because 40 was
  // divided by the zoom.
  EXPECT_EQ(underlying.mix->AsList().Get(1).AsNumber().value(), 20);
  EXPECT_EQ(underlying.mix->AsList().Get(3).AsNumber().value(), 30);
}

TEST_F(ImageSliceInterpolatorTest, OnlySlicesOfTheSameKindsAndFillMerge) {
  const struct {
    const char* from;
    const char* to;
    bool merges;
  } kCases[] = {
      {"10 20% 30 40", "50 60% 70 80", true},
      {"10 20 30 40", "10% 20 30 40", false},  // a number against a percentage
      {"10 20 30 40", "10 20 30 40%", false},
      {"10 fill", "10", false},  // the fill flag differs
      {"10% fill", "20% fill", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.from << " / " << c.to);
    EXPECT_EQ(Merges(border_, Slice(c.from), Slice(c.to)), c.merges);
  }
}

TEST_F(ImageSliceInterpolatorTest, MixedOffsetsBelowZeroApplyAsZero) {
  std::unique_ptr<StyleResolutionState> state = StateUnder("");
  // A fraction of -2 extrapolates backwards: 10 + (20 - 10) * -2 is -10 on each side, which must
  // be stored as 0.
  ASSERT_TRUE(MixAndApply(border_, Slice("10 10% 10 10"), Slice("20 20% 20 20"), -2, *state));
  const ImageSlice slice = GetImageSlice(kPropertyBorderImageSlice, *state->style());
  EXPECT_EQ(slice.box[kTopSide], Length::Fixed(0));
  EXPECT_EQ(slice.box[kRightSide], Length::Percent(0));
}

TEST_F(ImageSliceInterpolatorTest, AnUnchangedBorderSliceKeepsItsRecordShared) {
  std::unique_ptr<StyleResolutionState> state = StateUnder("border-image-slice: 10 fill");
  ComputedStyle* style = state->style();
  const ImageSlice now = GetImageSlice(kPropertyBorderImageSlice, *state->parent_style());
  // This first write gives the style the parent's slice. The copy is taken afterwards, so writing
  // the same slice to it must change nothing and leave the records shared.
  SetImageSlice(kPropertyBorderImageSlice, style, now.box, now.fill);
  ComputedStyle* copy = ComputedStyle::CreateCopy(*style);
  SetImageSlice(kPropertyBorderImageSlice, copy, now.box, now.fill);
  EXPECT_EQ(&*copy->box().edges.image, &*style->box().edges.image);
  EXPECT_EQ(&copy->box(), &style->box()) << "the box group stays shared too";
  // The box is the copy's own, so the write itself, not a new offset, is what separates the extra
  // groups.
  SetImageSlice(kPropertyWebkitMaskBoxImageSlice, copy,
                GetImageSlice(kPropertyWebkitMaskBoxImageSlice, *copy).box, true);
  EXPECT_NE(&copy->extra(), &style->extra()) << "the mask box image's slice is always written";
  // Only the fill flag differs now. The change must reach the copy and leave the style it was
  // copied from as it was.
  SetImageSlice(kPropertyBorderImageSlice, copy, now.box, false);
  EXPECT_FALSE(GetImageSlice(kPropertyBorderImageSlice, *copy).fill);
  EXPECT_TRUE(GetImageSlice(kPropertyBorderImageSlice, *style).fill);
  ComputedStyle::Release(copy);
}

TEST_F(ImageSliceInterpolatorTest, NeutralValuesFollowTheUnderlyingKinds) {
  ConversionGuardList guards;
  ConvertedValue underlying = border_.ConvertValue(*Slice("10 20% 30 40 fill"), nullptr, guards);
  ConvertedValue neutral = border_.ConvertNeutral(underlying, guards);
  ASSERT_TRUE(neutral);
  EXPECT_EQ(SliceFlagsPart::From(neutral.fixed.get())->flags(),
            SliceFlagsPart::From(underlying.fixed.get())->flags());
  EXPECT_TRUE(neutral.mix->Equals(*underlying.mix->CloneAndZero()));
  // The list was empty before and ConvertValue adds no guard, so the single entry comes from
  // ConvertNeutral.
  ASSERT_EQ(guards.size(), 1u);
  InterpolationContext context;
  EXPECT_TRUE(guards[0]->IsStillValid(context, underlying));
  // The second side turns from a percentage into a number, so the guard must fail although the
  // fill flag is the same.
  EXPECT_FALSE(guards[0]->IsStillValid(
      context, border_.ConvertValue(*Slice("10 20 30 40 fill"), nullptr, guards)));
  // Nothing underlying of this kind: no neutral value.
  EXPECT_FALSE(border_.ConvertNeutral({}, guards));

  // An added value of other kinds replaces the underlying one.
  UnderlyingSlot slot;
  UnderlyingSlot::Replace(slot, &border_, &underlying);
  ConvertedValue other = border_.ConvertValue(*Slice("1 1 1 1"), nullptr, guards);
  border_.Composite(slot, 1, other, 1);
  // Comparing addresses shows that the slot refers to the given value, so `other` has to stay
  // alive here.
  EXPECT_EQ(&UnderlyingSlot::Value(slot), &other);
  ConvertedValue same = border_.ConvertValue(*Slice("1 1% 1 1 fill"), nullptr, guards);
  // The slot is set back to the first value, because the previous Composite left it referring to
  // `other`.
  UnderlyingSlot::Replace(slot, &border_, &underlying);
  border_.Composite(slot, 1, same, 1);
  // The kinds and fill agree this time, so the second side is added: 20 * 1 + 1 = 21.
  EXPECT_EQ(UnderlyingSlot::Value(slot).mix->AsList().Get(1).AsNumber().value(), 21);
}

TEST_F(ImageSliceInterpolatorTest, InheritedSlicesHoldWhileTheParentsKindsDo) {
  std::unique_ptr<StyleResolutionState> state =
      StateUnder("zoom: 2; -webkit-mask-box-image-slice: 10 20% 30 40");
  ConversionGuardList guards;
  ConvertedValue inherited = mask_.ConvertInherit(*state, guards);
  ASSERT_TRUE(inherited);
  ASSERT_EQ(guards.size(), 1u);
  // The inherited guard reads only the state from its context, so the other two members can be
  // null.
  InterpolationContext context{nullptr, state.get(), nullptr};
  EXPECT_TRUE(guards[0]->IsStillValid(context, {}));
  // The second side of the new parent is a number where it was a percentage, which is enough to
  // end the guard.
  state->SetParentStyle(Shared(Resolve("-webkit-mask-box-image-slice: 1 2 3 4")));
  EXPECT_FALSE(guards[0]->IsStillValid(context, {}));
  // The initial slices: 100% for the border image, 0 filling the middle for the mask box image.
  ConvertedValue initial = border_.ConvertInitial(*state, guards);
  EXPECT_EQ(initial.mix->AsList().Get(0).AsNumber().value(), 100);
  EXPECT_FALSE(SliceFlagsPart::From(initial.fixed.get())->flags().fill);
  EXPECT_TRUE(SliceFlagsPart::From(mask_.ConvertInitial(*state, guards).fixed.get())->flags().fill);
}

}  // namespace
}  // namespace engine
