/*
 * Tests the single-image interpolator end to end: CSS text is parsed into style values, which are
 * converted, merged, mixed at a fraction and applied to a resolution state, and the image is read
 * back from that state's style. Many checks compare pointers, so they notice an equal copy as well
 * as a wrong value. Other cases run single steps to pin down what converts, what merges, when
 * copied styles still share their image records and when a conversion guard stops holding.
 */
#include "engine/animation/interpolation/image_interpolator.h"

#include <memory>
#include <string>

#include "engine/animation/interpolation/edge_image_data_access.h"
#include "engine/animation/interpolation/test/interpolation_style_fixture.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Both sample values are parsed for border-image-source yet serve the other image properties too,
// since the conversion is given the value and not the property it was parsed for. gtest builds a
// new fixture object for each test, so each test parses its own pair.
class ImageInterpolatorTest : public InterpolationStyleFixture {
 protected:
  // The value the image of `property` in `style` stands for (null: no image).
  static const StyleValue* ImageValueOf(int32_t property, const ComputedStyle& style) {
    runtime_base::StyleImage* image = GetImageProperty(property, style);
    // The slot is turned into its computed image and that into the style value behind it, which
    // lets a test compare the result with what it parsed.
    return image != nullptr ? ValueOfComputedImage(*ComputedImageOfSlot(image)) : nullptr;
  }

  const StyleValue* a_ = Parse(kPropertyBorderImageSource, "url(a.png)");
  const StyleValue* b_ = Parse(kPropertyBorderImageSource, "url(b.png)");
};

TEST_F(ImageInterpolatorTest, CrossFadesBetweenTheEndsAndGivesThePlainImagesAtAndBeyondThem) {
  for (int32_t property :
       {kPropertyBorderImageSource, kPropertyWebkitMaskBoxImageSource, kPropertyListStyleImage}) {
    ImageInterpolator interpolator(AnimatedPropertyKey::ForProperty(property));
    // Easing can overshoot, so -0.5 has to land on a and 1.5 on b. The 0.25 case adds what 0.5
    // cannot show: a weight counted from the wrong end would come out as 0.75.
    const struct {
      double fraction;
      const StyleValue* plain;  // null: a cross-fade
    } kCases[] = {{-0.5, a_}, {0, a_}, {0.5, nullptr}, {0.25, nullptr}, {1, b_}, {1.5, b_}};
    for (const auto& c : kCases) {
      SCOPED_TRACE(testing::Message() << property << " at " << c.fraction);
      // A fresh state for each fraction keeps an image applied by the previous case from being
      // read as this one's result.
      std::unique_ptr<StyleResolutionState> state = StateUnder("");
      ASSERT_TRUE(MixAndApply(interpolator, a_, b_, c.fraction, *state));
      const StyleValue* shown = ImageValueOf(property, *state->style());
      ASSERT_NE(shown, nullptr);
      if (c.plain != nullptr) {
        // Pointer equality is intended: the ends must give back the parsed value itself, neither
        // an equal copy nor a cross-fade at 0 or 1.
        EXPECT_EQ(shown, c.plain);
        continue;
      }
      ASSERT_TRUE(shown->IsA(StyleValueClass::kCrossFade));
      const auto& fade = To<CrossFadeImageValue>(*shown);
      EXPECT_EQ(fade.from(), a_);
      EXPECT_EQ(fade.to(), b_);
      EXPECT_DOUBLE_EQ(To<NumericStyleValue>(*fade.amount()).DoubleValue(), c.fraction);
    }
  }
}

TEST_F(ImageInterpolatorTest, ASingleConversionCarriesOneAndAppliesItsOwnImage) {
  ImageInterpolator interpolator(AnimatedPropertyKey::ForProperty(kPropertyBorderImageSource));
  ConversionGuardList guards;
  ConvertedValue value = interpolator.ConvertValue(*a_, nullptr, guards);
  ASSERT_TRUE(value);
  EXPECT_EQ(value.mix->AsNumber().value(), 1);
  const ImagePairPart* part = ImagePairPart::From(value.fixed.get());
  ASSERT_NE(part, nullptr);
  EXPECT_TRUE(part->is_single());
  // Whatever number the stack composes it to, a single part stands for its own image.
  std::unique_ptr<StyleResolutionState> state = StateUnder("");
  // With a merged pair 0.4 would give a cross-fade; here the single flag decides before the number
  // is looked at.
  interpolator.ApplyToStyle(MixNumber(0.4), value.fixed.get(), *state);
  EXPECT_EQ(ImageValueOf(kPropertyBorderImageSource, *state->style()), a_);
}

TEST_F(ImageInterpolatorTest, ConvertsImagesAndGeneratedImagesOnly) {
  ImageInterpolator interpolator(AnimatedPropertyKey::ForProperty(kPropertyBorderImageSource));
  const struct {
    const char* text;
    bool converts;
  } kCases[] = {
      {"url(a.png)", true},
      {"linear-gradient(red, blue)", true},
      {"radial-gradient(red, blue)", true},
      {"none", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    ConversionGuardList guards;
    const StyleValue* value = Parse(kPropertyBorderImageSource, c.text);
    // This also shows that none parses to a value, so its failure below comes from the conversion
    // and not from the parser.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(static_cast<bool>(interpolator.ConvertValue(*value, nullptr, guards)), c.converts);
  }
  // Without generated images accepted (the layer lists' plain image items) a gradient stays out.
  EXPECT_FALSE(
      ConvertImageValue(*Parse(kPropertyBorderImageSource, "linear-gradient(red, blue)"), false));
  // Accepting generated images widens the conversion to other image kinds only; a plain number is
  // still turned away.
  EXPECT_FALSE(ConvertImageValue(*StyleValuePool::Instance().CreateNumeric(1, kUnitNumber), true));
}

TEST_F(ImageInterpolatorTest, AGradientCrossFadesWithAnImage) {
  ImageInterpolator interpolator(AnimatedPropertyKey::ForProperty(kPropertyBorderImageSource));
  const StyleValue* gradient = Parse(kPropertyBorderImageSource, "linear-gradient(red, blue)");
  std::unique_ptr<StyleResolutionState> state = StateUnder("");
  ASSERT_TRUE(MixAndApply(interpolator, gradient, a_, 0.5, *state));
  const StyleValue* shown = ImageValueOf(kPropertyBorderImageSource, *state->style());
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(shown->IsA(StyleValueClass::kCrossFade));
  // The gradient was passed as the start value, so it must be the from side; the two ends of a
  // pair may be different kinds of image.
  EXPECT_EQ(To<CrossFadeImageValue>(*shown).from(), gradient);
}

TEST_F(ImageInterpolatorTest, MergedPairsDoNotMergeAgain) {
  ImageInterpolator interpolator(AnimatedPropertyKey::ForProperty(kPropertyBorderImageSource));
  ConversionGuardList guards;
  ConvertedPair pair = interpolator.MergeSingles(interpolator.ConvertValue(*a_, nullptr, guards),
                                                 interpolator.ConvertValue(*b_, nullptr, guards));
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair.start->AsNumber().value(), 0);
  EXPECT_EQ(pair.end->AsNumber().value(), 1);
  EXPECT_FALSE(ImagePairPart::From(pair.fixed.get())->is_single());
  // Builds a converted value from the pair's start number 0 and its two-image part. That part is
  // not single, so merging it with a fresh conversion of b must give the empty pair.
  ConvertedValue merged{std::move(pair.start), pair.fixed};
  EXPECT_FALSE(interpolator.MergeSingles(std::move(merged),
                                         interpolator.ConvertValue(*b_, nullptr, guards)));
}

TEST_F(ImageInterpolatorTest, TheBorderImageIsWrittenOnlyOnAChangeAndTheMaskImageAlways) {
  std::unique_ptr<StyleResolutionState> state = StateUnder("");
  ComputedStyle* style = state->style();
  runtime_base::StyleImage* image =
      ToImageSlot(state->pending_resources().GetStyleImage(kPropertyBorderImageSource, *a_));
  SetImageProperty(kPropertyBorderImageSource, style, image);
  SetImageProperty(kPropertyWebkitMaskBoxImageSource, style, image);
  // The copy is made after both images are set, so both styles begin with shared records and any
  // difference in address below comes from the later calls.
  ComputedStyle* copy = ComputedStyle::CreateCopy(*style);
  SetImageProperty(kPropertyBorderImageSource, copy, image);
  EXPECT_EQ(&*copy->box().edges.image, &*style->box().edges.image) << "unchanged: still shared";
  // The same image is stored again, and still the copy gets a mask record of its own, unlike the
  // border image just above.
  SetImageProperty(kPropertyWebkitMaskBoxImageSource, copy, image);
  EXPECT_NE(&*copy->extra().mask_image, &*style->extra().mask_image);
  EXPECT_EQ(copy->extra().mask_image->image(), image);
  // Clearing releases the image (and its root) in the copy only.
  SetImageProperty(kPropertyBorderImageSource, copy, nullptr);
  EXPECT_EQ(copy->box().edges.image->image(), nullptr);
  EXPECT_EQ(style->box().edges.image->image(), image);
  // The copy is a raw pointer owned by this test, so it is released by hand, after the last read
  // through it.
  ComputedStyle::Release(copy);
}

TEST_F(ImageInterpolatorTest, InheritAndNeutralConversionsHoldWhileTheirImagesDo) {
  ImageInterpolator interpolator(AnimatedPropertyKey::ForProperty(kPropertyListStyleImage));
  std::unique_ptr<StyleResolutionState> state = StateUnder("list-style-image: url(a.png)");
  ConversionGuardList guards;
  ConvertedValue inherited = interpolator.ConvertInherit(*state, guards);
  ASSERT_TRUE(inherited);
  EXPECT_TRUE(StyleValue::Equals(*ImagePairPart::From(inherited.fixed.get())->start(), *a_));
  ASSERT_EQ(guards.size(), 1u);
  // The context points at the same state whose parent is replaced below, so the guard sees each
  // new parent without a new context.
  InterpolationContext context{nullptr, state.get(), nullptr};
  EXPECT_TRUE(guards[0]->IsStillValid(context, {}));
  state->SetParentStyle(Shared(Resolve("list-style-image: url(b.png)")));
  EXPECT_FALSE(guards[0]->IsStillValid(context, {}));
  // A parent without a list image must also end the guard, since an empty slot is not the image it
  // took.
  state->SetParentStyle(Shared(Resolve("")));
  EXPECT_FALSE(guards[0]->IsStillValid(context, {}));

  // The neutral value copies the underlying one and holds while it stays equal.
  ConversionGuardList neutral_guards;
  ConvertedValue underlying = interpolator.ConvertValue(*a_, nullptr, neutral_guards);
  ConvertedValue neutral = interpolator.ConvertNeutral(underlying, neutral_guards);
  ASSERT_TRUE(neutral);
  // Both conversions were given this list, so a size of one shows that ConvertValue adds no guard
  // and that entry 0 is the neutral one.
  ASSERT_EQ(neutral_guards.size(), 1u);
  EXPECT_TRUE(neutral_guards[0]->IsStillValid(context, underlying));
  // A second parse of the same url must keep the guard valid: equal values are enough, the same
  // object is not required.
  EXPECT_TRUE(neutral_guards[0]->IsStillValid(
      context, interpolator.ConvertValue(*Parse(kPropertyListStyleImage, "url(a.png)"), nullptr,
                                         neutral_guards)));
  EXPECT_FALSE(neutral_guards[0]->IsStillValid(
      context, interpolator.ConvertValue(*b_, nullptr, neutral_guards)));
  // An underlying value that has gone away counts as a change.
  EXPECT_FALSE(neutral_guards[0]->IsStillValid(context, {}));
  // Without an image there is nothing to inherit.
  EXPECT_FALSE(interpolator.ConvertInitial(*state, guards));
}

}  // namespace
}  // namespace engine
