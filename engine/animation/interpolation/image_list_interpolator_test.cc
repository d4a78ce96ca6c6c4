/*
 * Exercises the image list interpolator end to end, with one object keyed to background-image and
 * one to -webkit-mask-image. Text is parsed and converted into a list of numbers and a parallel
 * list of image parts, then mixed or applied to a style state, whose layer images are read back
 * and compared by text. Conversions from a parent or an underlying value also leave a guard, which
 * the tests question again after changing that input. Both lists must keep the same length and
 * order, because position is what ties a number, its part and its layer together.
 */
#include "engine/animation/interpolation/image_list_interpolator.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/interpolation/image_interpolator.h"
#include "engine/animation/interpolation/test/interpolation_style_fixture.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/heap/ref_string_utf8.h"
#include "gtest/gtest.h"
#include "runtime_base/style/style_layers.h"

namespace engine {
namespace {

using runtime_base::LayerField;
using runtime_base::LayerFieldBit;
using runtime_base::LayerRecord;

// The clearing test checks this bit apart from the image pointer, since a layer records separately
// that its image is set.
constexpr uint16_t kImageBit = LayerFieldBit(LayerField::kImage);

class ImageListInterpolatorTest : public InterpolationStyleFixture {
 protected:
  // The head of the layer chain as a reference into the style, so a caller sees later writes
  // through it. Every property other than the mask image gives the background chain.
  static const LayerRecord& FirstLayer(int32_t property, const ComputedStyle& style) {
    return property == kPropertyWebkitMaskImage ? style.extra().mask_layers : style.layers().first;
  }

  // The values the layer images of `property` stand for, while the image list reached them.
  static std::vector<const StyleValue*> Shown(int32_t property, const ComputedStyle& style) {
    std::vector<const StyleValue*> values;
    // A layer without an image is kept as a null entry, so that an index into the result is still
    // the layer's index.
    for (runtime_base::StyleImage* image : GetLayerImages(property, style)) {
      values.push_back(image != nullptr ? ValueOfComputedImage(*ComputedImageOfSlot(image))
                                        : nullptr);
    }
    return values;
  }

  // Accepts null so that failure messages can print a missing image or cross-fade side without
  // dereferencing it.
  static std::string Text(const StyleValue* value) {
    return value != nullptr ? RefStringToUtf8(value->ToText()) : "(none)";
  }

  // The parsed value is dereferenced at once, so the text must be valid for the property. The
  // state is null and the guards are dropped, which limits this helper to conversions that need
  // neither.
  ConvertedValue Convert(const ImageListInterpolator& interpolator, const std::string& text) {
    ConversionGuardList guards;
    return interpolator.ConvertValue(*Parse(interpolator.PropertyIdOfKey(), text), nullptr, guards);
  }

  // The two keys lead to different layer chains of the same style, so tests that loop over both
  // objects show that the property decides what is read and written.
  ImageListInterpolator background_{AnimatedPropertyKey::ForProperty(kPropertyBackgroundImage)};
  ImageListInterpolator mask_{AnimatedPropertyKey::ForProperty(kPropertyWebkitMaskImage)};
};

// Conversion is all or nothing: one item that is none or a gradient rejects the whole list, even
// when the item before it is a plain image.
TEST_F(ImageListInterpolatorTest, ConvertsListsOfPlainImagesOnly) {
  const struct {
    const char* text;
    int items;  // -1: no conversion
  } kCases[] = {
      {"url(a.png)", 1},
      {"url(a.png), url(b.png), url(c.png)", 3},
      {"none", -1},
      {"url(a.png), none", -1},
      {"linear-gradient(red, blue)", -1},
      {"url(a.png), linear-gradient(red, blue)", -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    ConvertedValue value = Convert(background_, c.text);
    // Compares in both directions, so a list that converts when it should not fails as well. The
    // rejected cases have no lists to look at and are skipped next.
    ASSERT_EQ(static_cast<bool>(value), c.items >= 0);
    if (!value) continue;
    const MixList& numbers = value.mix->AsList();
    ASSERT_EQ(numbers.size(), static_cast<size_t>(c.items));
    // The static cast checks nothing; it relies on a successful conversion by this interpolator
    // having a part list as its fixed half.
    const auto* parts = static_cast<const FixedPartList*>(value.fixed.get());
    ASSERT_EQ(parts->size(), numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
      // An unmerged image carries the number 1 and a part that holds a single image. Merging is
      // what turns two such parts into a pair.
      EXPECT_EQ(numbers.Get(i).AsNumber().value(), 1);
      const ImagePairPart* part = ImagePairPart::From(parts->Get(i));
      ASSERT_NE(part, nullptr);
      EXPECT_TRUE(part->is_single());
    }
  }
}

// Lists of two and three images mix over six layers, each layer a cross-fade of its two images
// inside the interval and the plain images at its ends.
TEST_F(ImageListInterpolatorTest, ListsOfDifferentLengthsMixLayerByLayerOverTheirCommonMultiple) {
  // Two and three images repeat until both lists end together, which takes 6 layers. Layer 4, for
  // example, pairs a.png (4 % 2 = 0) with d.png (4 % 3 = 1).
  const char* kFrom = "url(a.png), url(b.png)";
  const char* kTo = "url(c.png), url(d.png), url(e.png)";
  const char* kFromNames[] = {"a.png", "b.png"};
  const char* kToNames[] = {"c.png", "d.png", "e.png"};
  for (ImageListInterpolator* interpolator : {&background_, &mask_}) {
    const int32_t property = interpolator->PropertyIdOfKey();
    const StyleValue* from = Parse(property, kFrom);
    const StyleValue* to = Parse(property, kTo);
    for (double fraction : {0.0, 0.25, 1.0}) {
      SCOPED_TRACE(testing::Message() << property << " at " << fraction);
      // A new state for each fraction keeps layers written at the previous fraction out of the
      // count.
      std::unique_ptr<StyleResolutionState> state = StateUnder("");
      ASSERT_TRUE(MixAndApply(*interpolator, from, to, fraction, *state));
      std::vector<const StyleValue*> shown = Shown(property, *state->style());
      ASSERT_EQ(shown.size(), 6u);
      for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(shown[i], nullptr);
        const std::string start = kFromNames[i % 2];
        const std::string end = kToNames[i % 3];
        // At the ends the layer must hold the plain image itself and not a cross-fade of amount 0
        // or 1, so the class is checked before the name.
        if (fraction == 0 || fraction == 1) {
          ASSERT_TRUE(shown[i]->IsA(StyleValueClass::kImage)) << Text(shown[i]);
          EXPECT_NE(Text(shown[i]).find(fraction == 0 ? start : end), std::string::npos)
              << Text(shown[i]);
          continue;
        }
        ASSERT_TRUE(shown[i]->IsA(StyleValueClass::kCrossFade)) << Text(shown[i]);
        const auto& fade = To<CrossFadeImageValue>(*shown[i]);
        EXPECT_NE(Text(fade.from()).find(start), std::string::npos) << Text(fade.from());
        EXPECT_NE(Text(fade.to()).find(end), std::string::npos) << Text(fade.to());
        // The amount is the fraction itself, so at 0.25 the fade is one quarter of the way to the
        // end image.
        EXPECT_DOUBLE_EQ(To<NumericStyleValue>(*fade.amount()).DoubleValue(), fraction);
      }
    }
  }
}

TEST_F(ImageListInterpolatorTest, MergedListsDoNotMergeAgainAndNoneLeavesThePairToTheFallback) {
  ConvertedPair pair = background_.MergeSingles(Convert(background_, "url(a.png)"),
                                                Convert(background_, "url(b.png)"));
  ASSERT_TRUE(pair);
  // Builds a converted value out of one half of the pair. The number list is moved, while the
  // fixed part is shared with the pair.
  ConvertedValue merged{std::move(pair.start), pair.fixed};
  // The parts now hold two images each, and merging takes only parts with a single image, so the
  // result is empty.
  EXPECT_FALSE(background_.MergeSingles(std::move(merged), Convert(background_, "url(c.png)")));
  // none does not convert, so a pair of none and a list is not mixed by this interpolator.
  EXPECT_FALSE(Convert(background_, "none"));
  ConversionGuardList guards;
  std::unique_ptr<StyleResolutionState> state = StateUnder("");
  // The initial background-image is none, which has no list form, just as the parsed keyword
  // above.
  EXPECT_FALSE(background_.ConvertInitial(*state, guards));
}

// A shorter list clears the images of the layers past it; a longer one appends layers of the
// chain's kind.
TEST_F(ImageListInterpolatorTest, ApplyingWritesTheLayersOfTheListAndClearsTheRest) {
  // Three, one and no images are applied to the same state in turn, so each step has to deal with
  // the layers the step before it left behind.
  for (ImageListInterpolator* interpolator : {&background_, &mask_}) {
    const int32_t property = interpolator->PropertyIdOfKey();
    SCOPED_TRACE(property);
    std::unique_ptr<StyleResolutionState> state = StateUnder("");
    ConvertedValue three = Convert(*interpolator, "url(a.png), url(b.png), url(c.png)");
    ASSERT_TRUE(three);
    interpolator->ApplyToStyle(*three.mix, three.fixed.get(), *state);
    // This reference is used again after the later applications, so the test also depends on the
    // first layer staying at its place in the style.
    const LayerRecord& first = FirstLayer(property, *state->style());
    ASSERT_EQ(first.LayerCount(), 3u);
    ASSERT_EQ(Shown(property, *state->style()).size(), 3u);
    // The appended layers are laid out as a fresh layer of their kind.
    LayerRecord fresh;
    // The second argument selects the mask kind. Background and mask layers may start with
    // different bits, so the expected value is made for the chain under test.
    style_appliers::InitializeLayer(&fresh, property == kPropertyWebkitMaskImage);
    EXPECT_EQ(first.next()->bits, fresh.bits);
    EXPECT_EQ(first.next()->next()->bits, fresh.bits);

    ConvertedValue one = Convert(*interpolator, "url(d.png)");
    interpolator->ApplyToStyle(*one.mix, one.fixed.get(), *state);
    std::vector<const StyleValue*> shown = Shown(property, *state->style());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(Text(shown[0]).find("d.png"), std::string::npos);
    // The extra layers stay linked in the chain. What ends the image list is that their image is
    // null and their image bit is cleared, and both have to happen.
    for (const LayerRecord* layer = first.next(); layer != nullptr; layer = layer->next()) {
      EXPECT_EQ(layer->image, nullptr);
      EXPECT_EQ(layer->is_set & kImageBit, 0);
    }
    // An empty list clears every layer.
    interpolator->ApplyToStyle(MixList(), nullptr, *state);
    // Unlike a malformed value, an empty list with a null fixed part is valid input and writes: it
    // removes the image of the first layer too.
    EXPECT_TRUE(GetLayerImages(property, *state->style()).empty());
    EXPECT_EQ(first.image, nullptr);
  }
}

TEST_F(ImageListInterpolatorTest, ApplyingAMalformedValueWritesNothing) {
  // The style first gets two images, so that a malformed value that was written after all would
  // show.
  std::unique_ptr<StyleResolutionState> state = StateUnder("");
  ConvertedValue two = Convert(background_, "url(a.png), url(b.png)");
  background_.ApplyToStyle(*two.mix, two.fixed.get(), *state);
  ConvertedValue one = Convert(background_, "url(c.png)");
  // Numbers and parts of different counts, a number for a list, a list without parts.
  background_.ApplyToStyle(*one.mix, two.fixed.get(), *state);
  background_.ApplyToStyle(MixNumber(1), one.fixed.get(), *state);
  background_.ApplyToStyle(*one.mix, nullptr, *state);
  // Applying the one image c.png would have left a count of 1, so 2 tells that all three calls
  // returned without writing.
  EXPECT_EQ(Shown(kPropertyBackgroundImage, *state->style()).size(), 2u);
}

TEST_F(ImageListInterpolatorTest, InheritedListsHoldWhileTheParentShowsTheSameImages) {
  std::unique_ptr<StyleResolutionState> state =
      StateUnder("background-image: url(a.png), url(b.png)");
  ConversionGuardList guards;
  ConvertedValue inherited = background_.ConvertInherit(*state, guards);
  ASSERT_TRUE(inherited);
  ASSERT_EQ(inherited.mix->AsList().size(), 2u);
  ASSERT_EQ(guards.size(), 1u);
  // The guard reads the parent through this state, so replacing the state's parent below changes
  // its answer without a new context.
  InterpolationContext context{nullptr, state.get(), nullptr};
  EXPECT_TRUE(guards[0]->IsStillValid(context, {}));

  const struct {
    const char* parent;
    bool valid;
  } kCases[] = {
      {"background-image: url(a.png)", false},
      {"background-image: url(b.png), url(a.png)", false},
      {"", false},
  };
  ComputedStyle* original = Shared(const_cast<ComputedStyle*>(state->parent_style()));
  // The images are compared by position and count: the same two in reverse order, or only the
  // first of them, end the validity.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.parent);
    state->SetParentStyle(Shared(Resolve(c.parent)));
    EXPECT_EQ(guards[0]->IsStillValid(context, {}), c.valid);
  }
  state->SetParentStyle(original);
  // The guard keeps the images and not an earlier verdict, so it holds again once the first parent
  // is back.
  EXPECT_TRUE(guards[0]->IsStillValid(context, {}));

  // A parent without images gives the empty list; one with a layer of none does not convert.
  const struct {
    const char* parent;
    int items;  // -1: no conversion
  } kParents[] = {{"", 0}, {"background-image: none", -1}, {"background-image: url(a.png)", 1}};
  // No images at all is a valid empty list, whereas a declared none is a layer without an image
  // and fails to convert.
  for (const auto& c : kParents) {
    SCOPED_TRACE(c.parent);
    std::unique_ptr<StyleResolutionState> child = StateUnder(c.parent);
    ConversionGuardList more;
    ConvertedValue value = background_.ConvertInherit(*child, more);
    // The guard is added even when the conversion fails, so a failed result can also be noticed as
    // outdated when the parent changes.
    EXPECT_EQ(more.size(), 1u);
    ASSERT_EQ(static_cast<bool>(value), c.items >= 0);
    if (value) {
      EXPECT_EQ(value.mix->AsList().size(), static_cast<size_t>(c.items));
    }
  }
}

TEST_F(ImageListInterpolatorTest, TheNeutralValueHoldsWhileTheUnderlyingItemsStayEqual) {
  ConvertedValue underlying = Convert(background_, "url(a.png), url(b.png)");
  ConversionGuardList guards;
  ConvertedValue neutral = background_.ConvertNeutral(underlying, guards);
  ASSERT_TRUE(neutral);
  // The neutral value repeats the underlying numbers and does not set them to zero.
  EXPECT_TRUE(neutral.mix->Equals(*underlying.mix));
  ASSERT_EQ(guards.size(), 1u);
  // An empty context is enough, because this guard looks only at the underlying value it is
  // handed.
  InterpolationContext context{nullptr, nullptr, nullptr};

  const struct {
    const char* now;  // null: no underlying value
    bool valid;
  } kCases[] = {
      {"url(a.png), url(b.png)", true},  // equal values, parsed again
      {"url(a.png), url(c.png)", false},
      {"url(a.png)", false},
      {"url(a.png), url(b.png), url(a.png)", false},
      {nullptr, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.now != nullptr ? c.now : "(nothing)");
    // A null text becomes an empty converted value, which stands for an underlying value that has
    // gone away.
    ConvertedValue now = c.now != nullptr ? Convert(background_, c.now) : ConvertedValue();
    EXPECT_EQ(guards[0]->IsStillValid(context, now), c.valid);
  }

  // Without an underlying list, the neutral value holds while there is still none.
  ConversionGuardList empty_guards;
  // The conversion fails but still leaves a guard, so that an underlying list appearing later is
  // noticed.
  EXPECT_FALSE(background_.ConvertNeutral({}, empty_guards));
  ASSERT_EQ(empty_guards.size(), 1u);
  EXPECT_TRUE(empty_guards[0]->IsStillValid(context, {}));
  // A value whose list has no items counts as no underlying list, so the guard still holds.
  EXPECT_TRUE(empty_guards[0]->IsStillValid(context, {std::make_unique<MixList>(), nullptr}));
  EXPECT_FALSE(empty_guards[0]->IsStillValid(context, Convert(background_, "url(a.png)")));
}

TEST_F(ImageListInterpolatorTest, TheUnderlyingValueIsTheStyleLayersImageList) {
  ComputedStyle* style = Resolve("background-image: url(a.png), url(b.png)");
  ConvertedValue underlying = background_.ConvertStyleUnderlying(*style);
  ASSERT_TRUE(underlying);
  ASSERT_EQ(underlying.mix->AsList().size(), 2u);
  const auto* parts = static_cast<const FixedPartList*>(underlying.fixed.get());
  // Index 1 is the second layer, which shows that the parts follow the layer order.
  EXPECT_NE(Text(ImagePairPart::From(parts->Get(1))->start()).find("b.png"), std::string::npos);
  // The mask layers are their own list.
  ConvertedValue mask = mask_.ConvertStyleUnderlying(*style);
  // The mask has no images in this style, yet the conversion succeeds with an empty list; only the
  // size tells that there is nothing to mix.
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask.mix->AsList().size(), 0u);
}

}  // namespace
}  // namespace engine
