// ImageInterpolator: the interpolator of the single-image properties (border-image-source 74,
// -webkit-mask-box-image-source 369, list-style-image 181). Images do not mix number by number:
// a converted image is one MixNumber, the fraction between the start and the end image an
// ImagePairPart holds, and an image between two others is their cross-fade.
//
//   ConvertedValue a = ConvertImageValue(*url_image, true);        // (1, single part of a)
//   ConvertedPair pair = ImageInterpolator::MergeSingleImages(std::move(a), std::move(b));
//   const ComputedImage* half = ResolveImage(kPropertyBorderImageSource, 0.5,
//                                            *pair.fixed, state);    // cross-fade(a, b, 0.5)
//
// The image conversion, the pair part and the resolution also serve the image list interpolator
// of background and mask layers, one item per layer. Parts are immutable and keep their two
// values alive through root handles. Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_IMAGE_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_IMAGE_INTERPOLATOR_H_

#include <stdint.h>

#include "engine/animation/interpolation/property_interpolator.h"
#include "engine/css/values/computed_image.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

class CrossFadeImageValue;

// The start and the end image value of a converted image, and whether they are one value (a
// conversion of a single image rather than a merged pair).
class ImagePairPart final : public FixedPart {
 public:
  static base::RefPtr<ImagePairPart> Create(const StyleValue* start, const StyleValue* end);
  ImagePairPart(const StyleValue* start, const StyleValue* end);

  static const void* Tag();
  const void* KindTag() const override { return Tag(); }
  // `part` as an image pair, or null when it is of another kind (or null).
  static const ImagePairPart* From(const FixedPart* part);

  const StyleValue* start() const { return start_.Get(); }
  const StyleValue* end() const { return end_.Get(); }
  bool is_single() const { return single_ != 0; }

  // The start values are one object or equal style values, and so are the end values.
  static bool Equals(const ImagePairPart& a, const ImagePairPart& b);

 private:
  GcRootHandle<StyleValue> start_;
  GcRootHandle<StyleValue> end_;
  uint8_t single_;
};

// An image value (class 13) always, a generated image (a cross-fade, a paint image or a gradient)
// when `accept_generated` is set: (MixNumber 1, a single ImagePairPart of the value). Any other
// value gives no conversion.
ConvertedValue ConvertImageValue(const StyleValue& value, bool accept_generated);

// The style value an image slot of a computed style stands for (the url of a fetched image, the
// value of a generated or pending one); null for an empty slot.
const StyleValue* StyleValueOfImage(const runtime_base::StyleImage* image);

// An image slot's value through ConvertImageValue; no conversion for an empty slot.
ConvertedValue ConvertStyleImage(const runtime_base::StyleImage* image, bool accept_generated);

// A new cross-fade of `from` and `to` at the numeric value `fraction`.
CrossFadeImageValue* CreateCrossfadeImage(const StyleValue* from, const StyleValue* to,
                                          const StyleValue* fraction);

// The image for `property` that a mixed fraction of `part` stands for: the start image for a
// single part or a fraction at or below 0, the end image at or above 1, their cross-fade in
// between; made a computed image through the resolution state's pending resources. Null when the
// chosen value gives no image.
const ComputedImage* ResolveImage(int32_t property, double fraction, const ImagePairPart& part,
                                  StyleResolutionState& state);

// The image of `property` (74, 181 or 369) in `style`; null for other properties.
runtime_base::StyleImage* GetImageProperty(int32_t property,
                                           const runtime_base::ComputedStyle& style);
// Stores `image` as the image of `property` (74, 181 or 369) in `style`, a style the caller may
// modify; other properties are left alone. The border image and the list marker are only taken
// for writing when the image changes; the mask box image always is.
void SetImageProperty(int32_t property, runtime_base::ComputedStyle* style,
                      runtime_base::StyleImage* image);

// Holds while the underlying value is still the one the neutral conversion copied.
class UnderlyingImageGuard final : public ConversionGuard {
 public:
  explicit UnderlyingImageGuard(ConvertedValue underlying) : underlying_(std::move(underlying)) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  ConvertedValue underlying_;
};

// Holds while the parent style shows the image the inherit conversion took.
class InheritedImageGuard final : public ConversionGuard {
 public:
  InheritedImageGuard(int32_t property, runtime_base::StyleImage* image);
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t property_;
  GcRootHandle<ComputedImage> image_;
};

class ImageInterpolator final : public StylePropertyInterpolator {
 public:
  using StylePropertyInterpolator::StylePropertyInterpolator;

  // Two single conversions become the pair (0, 1) of the start's image and the end's image;
  // anything else (already merged pairs, other kinds of parts) gives the empty pair.
  static ConvertedPair MergeSingleImages(ConvertedValue start, ConvertedValue end);

  ConvertedValue ConvertNeutral(const ConvertedValue& underlying,
                                ConversionGuardList& guards) const override;
  ConvertedValue ConvertInitial(const StyleResolutionState& state,
                                ConversionGuardList& guards) const override;
  ConvertedValue ConvertInherit(const StyleResolutionState& state,
                                ConversionGuardList& guards) const override;
  ConvertedValue ConvertValue(const StyleValue& value, const StyleResolutionState* state,
                              ConversionGuardList& guards) const override;
  ConvertedPair MergeSingles(ConvertedValue start, ConvertedValue end) const override;
  ConvertedValue ConvertStyleUnderlying(const ComputedStyle& style) const override;
  void ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                    StyleResolutionState& state) const override;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_IMAGE_INTERPOLATOR_H_
