/*
 * Animates image properties by carrying a pair of style values in the fixed part and a fraction in
 * the mix. A single conversion holds one image as both ends; merging two of them yields a start
 * and end pair whose fraction runs from 0 to 1. Applying picks an end or builds a cross-fade,
 * resolves it through the state's pending resources, and stores the image in the style. Images
 * read from a style are first turned back into style values, so they pass through the same
 * conversion as parsed ones. Guards cover the conversions that depend on the parent or on the
 * underlying value.
 */
#include "engine/animation/interpolation/image_interpolator.h"

#include <memory>
#include <utility>

#include "engine/animation/interpolation/edge_image_data_access.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/pending_style_resources.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/generated_image_value.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_image.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/style/style_group_access.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

namespace {

// What identifies the image data behind an image slot: the fetched content of a cached image
// (the image itself while it has none), the value a generated or pending image stands for.
const void* ImageDataOf(const runtime_base::StyleImage* slot) {
  // The slot is dereferenced without a check, so callers have to deal with null first.
  const ComputedImage& image = *ComputedImageOfSlot(slot);
  if (const StyleImage* fetched = image.AsStyleImage()) {
    // Content comes first so that two image objects sharing the same fetched data count as the
    // same image.
    if (fetched->Content() != nullptr) return fetched->Content();
    return fetched;
  }
  return ValueOfComputedImage(image);
}

}  // namespace

// --- ImagePairPart ---

base::RefPtr<ImagePairPart> ImagePairPart::Create(const StyleValue* start, const StyleValue* end) {
  return base::MakeRefCounted<ImagePairPart>(start, end);
}

// Being single is decided by pointer identity. Two separate objects with equal contents make a
// pair that is not single, even though Equals would find its ends equal.
ImagePairPart::ImagePairPart(const StyleValue* start, const StyleValue* end)
    : start_(const_cast<StyleValue*>(start)),
      end_(const_cast<StyleValue*>(end)),
      single_(start == end ? 1 : 0) {}

// The address of the static is the tag and its value does not matter. Each call returns the same
// address, and no other object can share it.
const void* ImagePairPart::Tag() {
  static const char kMarker = 0;
  return &kMarker;
}

// This is a checked downcast: null, or a part of another kind, gives null, so callers can pass any
// fixed part and test the result.
const ImagePairPart* ImagePairPart::From(const FixedPart* part) {
  if (part == nullptr || part->KindTag() != Tag()) return nullptr;
  return static_cast<const ImagePairPart*>(part);
}

// Values are compared by content, since converting the same style twice may create new value
// objects.
bool ImagePairPart::Equals(const ImagePairPart& a, const ImagePairPart& b) {
  return StyleValue::MembersEqual(a.start(), b.start()) &&
         StyleValue::MembersEqual(a.end(), b.end());
}

// --- Conversions and resolution ---

ConvertedValue ConvertImageValue(const StyleValue& value, bool accept_generated) {
  const bool image = value.IsA(StyleValueClass::kImage);
  const bool generated =
      accept_generated && GeneratedImageValue::IsGeneratedImageClass(value.value_class());
  // Other values, such as the keyword none, come back empty.
  if (!image && !generated) return {};
  // The same pointer is given for both ends, which marks the part as single. ResolveImage then
  // ignores the number, so 1 is simply a constant that compares equal between conversions.
  return {std::make_unique<MixNumber>(1), ImagePairPart::Create(&value, &value)};
}

const StyleValue* StyleValueOfImage(const runtime_base::StyleImage* slot) {
  if (slot == nullptr) return nullptr;
  const ComputedImage& image = *ComputedImageOfSlot(slot);
  // A fetched image stands for its url() value, which keeps the fetched image, so resolving the
  // value again gives this image back.
  if (const StyleImage* fetched = image.AsStyleImage()) {
    // The fetched image is handed over with its address, because a value made from the address
    // alone would not be tied to the image already loaded.
    return ImageStyleValue::CreateFromUrl(
        runtime_base::ParsedUrl(RefStringToUtf8(fetched->Url().string())), fetched);
  }
  return ValueOfComputedImage(image);
}

ConvertedValue ConvertStyleImage(const runtime_base::StyleImage* image, bool accept_generated) {
  const StyleValue* value = StyleValueOfImage(image);
  if (value == nullptr) return {};
  return ConvertImageValue(*value, accept_generated);
}

CrossFadeImageValue* CreateCrossfadeImage(const StyleValue* from, const StyleValue* to,
                                          const StyleValue* fraction) {
  return CrossFadeImageValue::Create(from, to, fraction);
}

const ComputedImage* ResolveImage(int32_t property, double fraction, const ImagePairPart& part,
                                  StyleResolutionState& state) {
  const StyleValue* chosen = part.start();
  if (!part.is_single()) {
    if (fraction >= 1) {
      chosen = part.end();
    } else if (fraction > 0) {
      chosen =
          CreateCrossfadeImage(part.start(), part.end(),
                               StyleValuePool::Instance().CreateNumeric(fraction, kUnitNumber));
    }
  }
  // A part can be created with null ends, and there is nothing to resolve then.
  if (chosen == nullptr) return nullptr;
  return state.pending_resources().GetStyleImage(property, *chosen);
}

// Keep these cases in step with SetImageProperty: the value read here for inherit or underlying
// belongs in the same place that the setter writes. Other properties read as null.
runtime_base::StyleImage* GetImageProperty(int32_t property,
                                           const runtime_base::ComputedStyle& style) {
  switch (property) {
    case kPropertyBorderImageSource:
      return ReadEdgeImageData(style, false).image();
    case kPropertyWebkitMaskBoxImageSource:
      return ReadEdgeImageData(style, true).image();
    case kPropertyListStyleImage:
      return style.inherited_extra().list_style_image;
    default:
      return nullptr;
  }
}

void SetImageProperty(int32_t property, runtime_base::ComputedStyle* style,
                      runtime_base::StyleImage* image) {
  switch (property) {
    case kPropertyBorderImageSource:
      // The check comes before writable access is requested, so setting the image already in place
      // does not touch the style's data.
      if (ReadEdgeImageData(*style, false).image() == image) return;
      SetEdgeImage(WritableEdgeImageData(style, false), image);
      return;
    case kPropertyWebkitMaskBoxImageSource:
      SetEdgeImage(WritableEdgeImageData(style, true), image);
      return;
    case kPropertyListStyleImage:
      // The inherited group may be shared with other styles, so an equal image returns before
      // write access is taken.
      if (style->inherited_extra().list_style_image == image) return;
      runtime_base::StyleDataRef::Access192(style)->list_style_image = image;
      return;
    default:
      return;
  }
}

// --- Guards ---

bool UnderlyingImageGuard::IsStillValid(const InterpolationContext&,
                                        const ConvertedValue& underlying) const {
  // Two empty values match, and an empty one never matches a converted one. Past this line both
  // sides have a mix to dereference.
  if (!underlying || !underlying_) return !underlying && !underlying_;
  if (!underlying.mix->Equals(*underlying_.mix)) return false;
  const ImagePairPart* now = ImagePairPart::From(underlying.fixed.get());
  const ImagePairPart* then = ImagePairPart::From(underlying_.fixed.get());
  // Both parts must be image pairs; the null checks protect the dereferences that follow.
  return now != nullptr && then != nullptr && ImagePairPart::Equals(*now, *then);
}

InheritedImageGuard::InheritedImageGuard(int32_t property, runtime_base::StyleImage* image)
    : property_(property), image_(const_cast<ComputedImage*>(ComputedImageOfSlot(image))) {}

// Compares the parent's current image with the one seen at conversion. Equal slots pass at once;
// distinct ones still pass when they stand for the same image data, so a parent style rebuilt
// around the same fetched content keeps the conversion valid.
bool InheritedImageGuard::IsStillValid(const InterpolationContext& context,
                                       const ConvertedValue&) const {
  if (context.state == nullptr || context.state->parent_style() == nullptr) return false;
  runtime_base::StyleImage* now = GetImageProperty(property_, *context.state->parent_style());
  runtime_base::StyleImage* then = ToImageSlot(image_.Get());
  // No image then and no image now is a match. This must come before ImageDataOf, which cannot
  // take null.
  if (now == nullptr || then == nullptr) return now == then;
  return now == then || ImageDataOf(now) == ImageDataOf(then);
}

// --- ImageInterpolator ---

ConvertedPair ImageInterpolator::MergeSingleImages(ConvertedValue start, ConvertedValue end) {
  // An empty conversion has no fixed part, so From gives null and the merge is refused. A pair
  // that is already merged is refused as well, since two ends cannot describe a fade between
  // fades.
  const ImagePairPart* from = ImagePairPart::From(start.fixed.get());
  const ImagePairPart* to = ImagePairPart::From(end.fixed.get());
  if (from == nullptr || to == nullptr || !from->is_single() || !to->is_single()) return {};
  // The numbers of the single conversions are dropped. With 0 and 1 as new ends, the interpolated
  // number is directly the fraction that ResolveImage expects.
  return {std::make_unique<MixNumber>(0), std::make_unique<MixNumber>(1),
          ImagePairPart::Create(from->start(), to->end())};
}

ConvertedValue ImageInterpolator::ConvertNeutral(const ConvertedValue& underlying,
                                                 ConversionGuardList& guards) const {
  // An image has no zero to add, so the neutral value is the underlying one itself. The guard gets
  // a clone of its own to compare with later, and an empty underlying value is remembered too.
  guards.push_back(std::make_unique<UnderlyingImageGuard>(underlying.Clone()));
  return underlying.Clone();
}

ConvertedValue ImageInterpolator::ConvertInitial(const StyleResolutionState&,
                                                 ConversionGuardList&) const {
  // The initial image is none, which does not convert.
  return {};
}

ConvertedValue ImageInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                 ConversionGuardList& guards) const {
  if (state.parent_style() == nullptr) return {};
  runtime_base::StyleImage* image = GetImageProperty(PropertyIdOfKey(), *state.parent_style());
  // The guard is pushed even when the parent has no image. The conversion is then empty, and the
  // guard notices when the parent gains one.
  guards.push_back(std::make_unique<InheritedImageGuard>(PropertyIdOfKey(), image));
  return ConvertStyleImage(image, true);
}

ConvertedValue ImageInterpolator::ConvertValue(const StyleValue& value, const StyleResolutionState*,
                                               ConversionGuardList&) const {
  return ConvertImageValue(value, true);
}

ConvertedPair ImageInterpolator::MergeSingles(ConvertedValue start, ConvertedValue end) const {
  return MergeSingleImages(std::move(start), std::move(end));
}

ConvertedValue ImageInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  return ConvertStyleImage(GetImageProperty(PropertyIdOfKey(), style), true);
}

void ImageInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                                     StyleResolutionState& state) const {
  const ImagePairPart* part = ImagePairPart::From(fixed);
  // Parts of another kind and mixes that are not a number leave the style untouched.
  if (part == nullptr || !mix.IsNumber() || state.style() == nullptr) return;
  // Resolution goes through the state because an image may still have to be loaded, and the
  // property id is passed along with the chosen value.
  const ComputedImage* image =
      ResolveImage(PropertyIdOfKey(), mix.AsNumber().value(), *part, state);
  SetImageProperty(PropertyIdOfKey(), state.style(), ToImageSlot(image));
}

}  // namespace engine
