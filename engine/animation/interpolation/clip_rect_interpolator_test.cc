/*
 * Exercises the clip interpolator from parsed text through to the edges stored in a style. The
 * cases cover mixing and extrapolation, the rule that auto edges must match before two clips merge
 * or add, and the guards that tell when a neutral or inherited conversion is outdated. Several
 * start from a style whose clip is auto, because clearing that flag is part of what applying a
 * rectangle has to do.
 */
#include "engine/animation/interpolation/clip_rect_interpolator.h"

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
using runtime_base::LengthEdges;

class ClipRectInterpolatorTest : public InterpolationStyleFixture {
 protected:
  // Parses `text` as a value of the clip property, so the tests feed ConvertValue the same quads a
  // style rule would give.
  static const StyleValue* Rect(const char* text) { return Parse(kPropertyClip, text); }
  static bool IsAutoClip(const ComputedStyle& style) { return (style.rect().flags & 1u) != 0; }

  ClipRectInterpolator clip_{AnimatedPropertyKey::ForProperty(kPropertyClip)};
};

// The second case runs backwards past its start: top is 10 + (20 - 10) * -2 = -10 and left is 40 +
// (50 - 40) * -2 = 20, while the equal edges stay put. In the third, left is halfway from 0 to
// -10, which is -5.
TEST_F(ClipRectInterpolatorTest, EdgesMixAsLengthsAndNegativeOnesStay) {
  const struct {
    const char* from;
    const char* to;
    double fraction;
    Length top, right, bottom, left;
  } kCases[] = {
      {"rect(10px, 20px, 30px, 40px)", "rect(30px, 40px, 50px, 60px)", 0.5, Length::Fixed(20),
       Length::Fixed(30), Length::Fixed(40), Length::Fixed(50)},
      // Extrapolated below 0: clip edges are written as they come.
      {"rect(10px, 20px, 30px, 40px)", "rect(20px, 20px, 30px, 50px)", -2, Length::Fixed(-10),
       Length::Fixed(20), Length::Fixed(30), Length::Fixed(20)},
      {"rect(auto, 20px, auto, 0px)", "rect(auto, 40px, auto, -10px)", 0.5, Length::Auto(),
       Length::Fixed(30), Length::Auto(), Length::Fixed(-5)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.from << " / " << c.to << " at " << c.fraction);
    // A new state for each case, so no rectangle from the case before remains and the auto flag is
    // set again.
    std::unique_ptr<StyleResolutionState> state = StateUnder("");
    ASSERT_TRUE(IsAutoClip(*state->style()));
    ASSERT_TRUE(MixAndApply(clip_, Rect(c.from), Rect(c.to), c.fraction, *state));
    EXPECT_FALSE(IsAutoClip(*state->style()));
    const LengthEdges& box = state->style()->rect().clip;
    EXPECT_EQ(box[kTopSide], c.top);
    EXPECT_EQ(box[kRightSide], c.right);
    EXPECT_EQ(box[kBottomSide], c.bottom);
    EXPECT_EQ(box[kLeftSide], c.left);
  }
}

TEST_F(ClipRectInterpolatorTest, ClipsWithOtherAutoEdgesDoNotMerge) {
  EXPECT_TRUE(Merges(clip_, Rect("rect(1px, 2px, 3px, auto)"), Rect("rect(5px, 6px, 7px, auto)")));
  // The numbers agree and only the flags differ, {0, 0, 0, 0, 1} against all zeros, so it is the
  // flags that stop the merge.
  EXPECT_FALSE(Merges(clip_, Rect("rect(1px, 2px, 3px, auto)"), Rect("rect(1px, 2px, 3px, 4px)")));
  EXPECT_FALSE(Merges(clip_, Rect("rect(auto, 2px, 3px, 4px)"), Rect("rect(1px, 2px, 3px, 4px)")));
  // The whole clip auto is no rectangle at all.
  ConversionGuardList guards;
  EXPECT_FALSE(clip_.ConvertValue(*Parse(kPropertyClip, "auto"), nullptr, guards));
}

TEST_F(ClipRectInterpolatorTest, AnAutoUnderlyingClipFailsTheNeutralConversion) {
  ComputedStyle* auto_clip = Resolve("");
  ConvertedValue underlying = clip_.ConvertStyleUnderlying(*auto_clip);
  EXPECT_FALSE(underlying);
  ConversionGuardList guards;
  EXPECT_FALSE(clip_.ConvertNeutral(underlying, guards));
  // The guard must be there although the conversion failed, or the failure could not be noticed as
  // outdated later.
  ASSERT_EQ(guards.size(), 1u);
  InterpolationContext context;
  // The empty value passed here reads as an auto clip, which is what the guard recorded.
  EXPECT_TRUE(guards[0]->IsStillValid(context, {}));

  // A rectangle underneath gives zero edges where it has lengths and auto where it has auto.
  ComputedStyle* rect = Resolve("position: absolute; clip: rect(auto, 5px, 6px, 7px)");
  ConvertedValue box = clip_.ConvertStyleUnderlying(*rect);
  ASSERT_TRUE(box);
  EXPECT_FALSE(guards[0]->IsStillValid(context, box)) << "the underlying clip is no longer auto";
  ConversionGuardList box_guards;
  ConvertedValue neutral = clip_.ConvertNeutral(box, box_guards);
  ASSERT_TRUE(neutral);
  EXPECT_EQ(ClipAutoFlagsPart::From(neutral.fixed.get())->flags(), (ClipAutoFlags{0, 1, 0, 0, 0}));
  // CloneAndZero keeps the shape of the underlying list, so this checks both that the lengths are
  // zero and that the auto top is still an empty list.
  EXPECT_TRUE(neutral.mix->Equals(*box.mix->CloneAndZero()));
}

TEST_F(ClipRectInterpolatorTest, ApplyingOverAnAutoClipClearsItEvenWithAnEqualBox) {
  std::unique_ptr<StyleResolutionState> state = StateUnder("");
  ComputedStyle* style = state->style();
  ConversionGuardList guards;
  ConvertedValue value = clip_.ConvertValue(*Rect("rect(0px, 0px, 0px, 0px)"), nullptr, guards);
  ASSERT_TRUE(value);
  // Only the box is written here; the auto flag stays set. That gives the one state where the
  // edges already equal the new ones and the style must still change.
  runtime_base::ClipData* clip = style->MutableRect();
  clip->clip =
      LengthEdges::Create(Length::Fixed(0), Length::Fixed(0), Length::Fixed(0), Length::Fixed(0));
  ASSERT_TRUE(IsAutoClip(*style));
  clip_.ApplyToStyle(*value.mix, value.fixed.get(), *state);
  EXPECT_FALSE(IsAutoClip(*style));
  // Once the rectangle is there, writing it again leaves a shared group alone.
  ComputedStyle* copy = ComputedStyle::CreateCopy(*style);
  // The extra reference keeps `style` usable after the state switches to the copy, since its group
  // is compared below; the Release at the end gives it back.
  style->Retain();
  state->SetStyle(copy);
  clip_.ApplyToStyle(*value.mix, value.fixed.get(), *state);
  // Compares addresses, not contents: a needless write would have given the copy a group of its
  // own.
  EXPECT_EQ(&copy->rect(), &style->rect());
  ComputedStyle::Release(style);
}

TEST_F(ClipRectInterpolatorTest, InheritedClipsHoldWhileTheParentsAutoEdgesDo) {
  std::unique_ptr<StyleResolutionState> state = StateUnder("");
  ConversionGuardList guards;
  EXPECT_FALSE(clip_.ConvertInherit(*state, guards)) << "an auto parent clip does not convert";
  ASSERT_EQ(guards.size(), 1u);
  InterpolationContext context{nullptr, state.get(), nullptr};
  EXPECT_TRUE(guards[0]->IsStillValid(context, {}));
  // The new parent has flags {0, 0, 0, 0, 1}, so the guard taken from the auto parent must fail,
  // and converting again must succeed.
  state->SetParentStyle(Shared(Resolve("position: absolute; clip: rect(1px, 2px, 3px, auto)")));
  EXPECT_FALSE(guards[0]->IsStillValid(context, {}));
  ConversionGuardList rect_guards;
  ConvertedValue inherited = clip_.ConvertInherit(*state, rect_guards);
  ASSERT_TRUE(inherited);
  EXPECT_EQ(ClipAutoFlagsPart::From(inherited.fixed.get())->flags(),
            (ClipAutoFlags{0, 0, 0, 0, 1}));
  EXPECT_TRUE(rect_guards[0]->IsStillValid(context, {}));
  EXPECT_FALSE(clip_.ConvertInitial(*state, guards));
}

// Bottom edges of 3px and 30px add up to 33px at fraction 1, while the auto left edge has nothing
// to add and stays auto.
TEST_F(ClipRectInterpolatorTest, CompositeAddsEqualShapesAndReplacesOthers) {
  ConversionGuardList guards;
  ConvertedValue underlying =
      clip_.ConvertValue(*Rect("rect(1px, 2px, 3px, auto)"), nullptr, guards);
  ConvertedValue added = clip_.ConvertValue(*Rect("rect(10px, 20px, 30px, auto)"), nullptr, guards);
  UnderlyingSlot slot;
  UnderlyingSlot::Replace(slot, &clip_, &underlying);
  clip_.Composite(slot, 1, added, 1);
  std::unique_ptr<StyleResolutionState> state = StateUnder("");
  clip_.ApplyToStyle(*UnderlyingSlot::Value(slot).mix, UnderlyingSlot::Value(slot).fixed.get(),
                     *state);
  EXPECT_EQ(state->style()->rect().clip[kBottomSide], Length::Fixed(33));
  EXPECT_EQ(state->style()->rect().clip[kLeftSide], Length::Auto());
  // Its left edge is a length where the slot's is auto, so the flags differ and Composite has to
  // replace.
  ConvertedValue other = clip_.ConvertValue(*Rect("rect(1px, 2px, 3px, 4px)"), nullptr, guards);
  clip_.Composite(slot, 1, other, 1);
  // The address shows that the slot refers to `other` directly, which is why `other` must stay
  // alive while the slot is read.
  EXPECT_EQ(&UnderlyingSlot::Value(slot), &other);
}

}  // namespace
}  // namespace engine
