/*
 * Tests the four-sided image interpolator through border-image-width, and its style access
 * functions through the outsets of the border and mask images. Quads are parsed from text,
 * converted, merged or added, applied to a state, and read back side by side. Two helpers build
 * the expected sides in the form that the interpolator writes, so whole sides can be compared.
 */
#include "engine/animation/interpolation/image_side_quad_interpolator.h"

#include <memory>

#include "engine/animation/interpolation/test/interpolation_style_fixture.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "gtest/gtest.h"
#include "runtime_base/style/style_group_access.h"

namespace engine {
namespace {

using runtime_base::ImageSide;
using runtime_base::ImageSideQuad;
using runtime_base::kBottomSide;
using runtime_base::kLeftSide;
using runtime_base::kRightSide;
using runtime_base::kTopSide;
using runtime_base::Length;

// The members are length, number and kind. Kind 1 marks a number, and its length stays the default
// one, as when a number is applied; otherwise the comparison would fail.
ImageSide Number(double number) { return {Length(), number, 1}; }
ImageSide OfLength(const Length& length) { return {length, 0, 0}; }

class ImageSideQuadInterpolatorTest : public InterpolationStyleFixture {
 protected:
  static const StyleValue* Widths(const char* text) {
    return Parse(kPropertyBorderImageWidth, text);
  }
  // The reference points into the state's current style, so it has to be fetched after the value
  // was applied.
  const ImageSideQuad& Applied(StyleResolutionState& state) {
    return GetImageSideQuad(kPropertyBorderImageWidth, *state.style());
  }

  ImageSideQuadInterpolator widths_{AnimatedPropertyKey::ForProperty(kPropertyBorderImageWidth)};
};

TEST_F(ImageSideQuadInterpolatorTest, SidesMixByTheirKinds) {
  const struct {
    const char* from;
    const char* to;
    double fraction;
    ImageSide top, right, bottom, left;
  } kCases[] = {
      {"1 2 3 4", "3 4 5 6", 0.5, Number(2), Number(3), Number(4), Number(5)},
      // Extrapolated numbers and lengths below 0 apply as 0.
      {"1 2 3 10px", "3 4 5 20px", -2, Number(0), Number(0), Number(0), OfLength(Length::Fixed(0))},
      {"10px 20% auto 1", "30px 40% auto 3", 0.5, OfLength(Length::Fixed(20)),
       OfLength(Length::Percent(30)), OfLength(Length::Auto()), Number(2)},
      // Auto sides stay auto at every fraction.
      {"auto 1 auto auto", "auto 3 auto auto", 0.75, OfLength(Length::Auto()), Number(2.5),
       OfLength(Length::Auto()), OfLength(Length::Auto())},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.from << " / " << c.to << " at " << c.fraction);
    std::unique_ptr<StyleResolutionState> state = StateUnder("");
    // At 0.5, 1 and 3 give 1 + 0.5 * 2 = 2. At -2, 1 and 3 give -3 and 10px and 20px give -10px,
    // which are both written as 0.
    ASSERT_TRUE(MixAndApply(widths_, Widths(c.from), Widths(c.to), c.fraction, *state));
    const ImageSideQuad& quad = Applied(*state);
    EXPECT_EQ(quad[kTopSide], c.top);
    EXPECT_EQ(quad[kRightSide], c.right);
    EXPECT_EQ(quad[kBottomSide], c.bottom);
    EXPECT_EQ(quad[kLeftSide], c.left);
  }
}

TEST_F(ImageSideQuadInterpolatorTest, QuadsWithOtherSideKindsDoNotMerge) {
  const struct {
    const char* from;
    const char* to;
    bool merges;
  } kCases[] = {
      {"1 2 3 4", "5 6 7 8", true},
      {"1 2 3 4", "10px 2 3 4", false},  // a number against a length
      {"auto 2 3 4", "1 2 3 4", false},  // auto against a number
      {"1 2 3 auto", "1 2 3 10px", false},
      {"10px 2 3 4", "50% 2 3 4", true},  // lengths mix whatever their units
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.from << " / " << c.to);
    EXPECT_EQ(Merges(widths_, Widths(c.from), Widths(c.to)), c.merges);
    // The kinds are compared directly as well, which ties the merge result to them and not to some
    // other difference between the quads.
    EXPECT_EQ(ImageSideKindsOfValue(*Widths(c.from)) == ImageSideKindsOfValue(*Widths(c.to)),
              c.merges);
  }
}

TEST_F(ImageSideQuadInterpolatorTest,
       AnUnchangedBorderQuadKeepsItsRecordSharedAndAMaskQuadIsWritten) {
  std::unique_ptr<StyleResolutionState> state = StateUnder("");
  ComputedStyle* style = state->style();
  // The four sides differ enough to show a mix-up of positions: the left one is the last argument
  // and the only 2.
  const ImageSideQuad quad =
      ImageSideQuad::Create(Number(1), OfLength(Length::Fixed(3)), Number(1), Number(2));
  SetImageSideQuad(kPropertyBorderImageOutset, style, quad);
  SetImageSideQuad(kPropertyWebkitMaskBoxImageOutset, style, quad);
  EXPECT_EQ(GetImageSideQuad(kPropertyBorderImageOutset, *style)[kLeftSide], Number(2));
  ComputedStyle* copy = ComputedStyle::CreateCopy(*style);
  SetImageSideQuad(kPropertyBorderImageOutset, copy, quad);
  // The copy shares its groups with the original. The same address after the write shows that the
  // equal quad was dropped before anything was made writable.
  EXPECT_EQ(&copy->box(), &style->box());
  SetImageSideQuad(kPropertyWebkitMaskBoxImageOutset, copy, quad);
  // The mask quad is written without a comparison, so the copy gets a record of its own even
  // though the quad is equal.
  EXPECT_NE(&*copy->extra().mask_image, &*style->extra().mask_image);
  // Properties that hold no quad are left alone.
  SetImageSideQuad(kPropertyClip, copy, ImageSideQuad());
  // Reading such a property gives the initial outsets, so this holds whether or not the write was
  // ignored for the border image.
  EXPECT_EQ(GetImageSideQuad(kPropertyClip, *copy),
            GetImageSideQuad(kPropertyBorderImageOutset, ComputedStyle::InitialStyle()));
  // The copy was made by hand and is not owned by the state, so the test gives it back itself.
  ComputedStyle::Release(copy);
}

TEST_F(ImageSideQuadInterpolatorTest, CompositeAddsSideBySideOrReplacesOtherKinds) {
  ConversionGuardList guards;
  ConvertedValue underlying = widths_.ConvertValue(*Widths("1 10px auto 2"), nullptr, guards);
  ConvertedValue added = widths_.ConvertValue(*Widths("2 50% auto 3"), nullptr, guards);
  UnderlyingSlot slot;
  UnderlyingSlot::Replace(slot, &widths_, &underlying);
  // With fraction 1 the underlying sides count in full: 1 + 2 = 3 on top and 2 + 3 = 5 on the
  // left.
  widths_.Composite(slot, 1, added, 1);
  std::unique_ptr<StyleResolutionState> state = StateUnder("");
  widths_.ApplyToStyle(*UnderlyingSlot::Value(slot).mix, UnderlyingSlot::Value(slot).fixed.get(),
                       *state);
  const ImageSideQuad& quad = Applied(*state);
  EXPECT_EQ(quad[kTopSide], Number(3));
  EXPECT_EQ(quad[kRightSide].length.type(), runtime_base::LengthType::kCalculated)
      << "10px + 50% keeps its percentage";
  EXPECT_EQ(quad[kBottomSide], OfLength(Length::Auto()));
  EXPECT_EQ(quad[kLeftSide], Number(5));
  EXPECT_TRUE(
      underlying.mix->Equals(*widths_.ConvertValue(*Widths("1 10px auto 2"), nullptr, guards).mix))
      << "the cached value is not changed";

  ConvertedValue other = widths_.ConvertValue(*Widths("1 1 1 1"), nullptr, guards);
  widths_.Composite(slot, 1, other, 1);
  // After a replacement the slot refers to the given value itself and not to a copy, so that value
  // has to outlive the slot's use.
  EXPECT_EQ(&UnderlyingSlot::Value(slot), &other);
}

TEST_F(ImageSideQuadInterpolatorTest, NeutralAndInheritedValuesHoldWhileTheKindsDo) {
  ConversionGuardList guards;
  ConvertedValue underlying = widths_.ConvertValue(*Widths("1 10px auto 2"), nullptr, guards);
  ConvertedValue neutral = widths_.ConvertNeutral(underlying, guards);
  ASSERT_TRUE(neutral);
  // The neutral quad has the underlying shape with every amount set to zero.
  EXPECT_TRUE(neutral.mix->Equals(*underlying.mix->CloneAndZero()));
  ASSERT_EQ(guards.size(), 1u);
  InterpolationContext context;
  // 1em and 10px are both lengths, so the kinds agree although each amount differs. In the next
  // check a number takes the place of the length.
  EXPECT_TRUE(guards[0]->IsStillValid(
      context, widths_.ConvertValue(*Widths("7 1em auto 3"), nullptr, guards)));
  EXPECT_FALSE(guards[0]->IsStillValid(
      context, widths_.ConvertValue(*Widths("7 1 auto 3"), nullptr, guards)));
  EXPECT_FALSE(widths_.ConvertNeutral({}, guards));

  std::unique_ptr<StyleResolutionState> state =
      StateUnder("zoom: 2; border-image-width: 10px 1 auto 2");
  ConversionGuardList inherit_guards;
  ConvertedValue inherited = widths_.ConvertInherit(*state, inherit_guards);
  ASSERT_TRUE(inherited);
  ASSERT_EQ(inherit_guards.size(), 1u);
  // This guard finds the parent through the context's state, so the state must be set before the
  // first question.
  context.state = state.get();
  EXPECT_TRUE(inherit_guards[0]->IsStillValid(context, {}));
  // Only the bottom side changes its kind, from auto to a number, and that alone ends the
  // validity.
  state->SetParentStyle(Shared(Resolve("border-image-width: 10px 1 1 2")));
  EXPECT_FALSE(inherit_guards[0]->IsStillValid(context, {}));
  // The parent's 10px at zoom 2 are held as 20 zoomed pixels; converted, 10 unzoomed ones.
  EXPECT_EQ(inherited.mix->AsList().Get(0).AsList().Get(0).AsNumber().value(), 10);
}

}  // namespace
}  // namespace engine
