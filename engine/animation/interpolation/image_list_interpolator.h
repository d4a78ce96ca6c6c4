// ImageListInterpolator: the interpolator of the layer image lists (background-image 50 and the
// mask image 373). A list of n images is a MixList of n numbers (1 each when converted) beside a
// FixedPartList of n ImagePairParts; layer i of two lists mixes as the single image properties do
// (a cross-fade between the two images), and lists of different lengths repeat to the least
// common multiple of their lengths.
//
//   ImageListInterpolator images(AnimatedPropertyKey::ForProperty(kPropertyBackgroundImage));
//   ConvertedPair pair = images.MergeSingles(images.ConvertValue(*from, &state, guards),
//                                            images.ConvertValue(*to, &state, guards));
//   images.ApplyToStyle(*mixed, pair.fixed.get(), state);   // one image per layer
//
// Only plain images (url values) convert as list items; none, gradients and other generated
// images leave the list to the fallback. A layer's image belongs to the list while the image bit
// of its `is_set` is on. Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_IMAGE_LIST_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_IMAGE_LIST_INTERPOLATOR_H_

#include <stdint.h>

#include <vector>

#include "engine/animation/interpolation/property_interpolator.h"
#include "engine/css/values/computed_image.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

// The images of the layers of `property` (50 or 373) in `style`, in chain order, while the image
// list reached them (a layer of none gives null); empty for other properties.
std::vector<runtime_base::StyleImage*> GetLayerImages(int32_t property, const ComputedStyle& style);

// Writes `images` into the layers of `property` (50 or 373) of `style`, a style the caller may
// modify: layer i takes image i and is marked as reached by the image list, missing layers are
// appended, and the layers past the list lose their image and the mark. Other properties: nothing.
void SetLayerImages(int32_t property, ComputedStyle* style,
                    const std::vector<runtime_base::StyleImage*>& images);

// Holds while the underlying value still has the image items the neutral conversion copied.
class UnderlyingImageListGuard final : public ConversionGuard {
 public:
  explicit UnderlyingImageListGuard(ConvertedValue underlying)
      : underlying_(std::move(underlying)) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  ConvertedValue underlying_;
};

// Holds while the parent style's layers show the same image objects in the same order.
class InheritedImageListGuard final : public ConversionGuard {
 public:
  InheritedImageListGuard(int32_t property, const std::vector<runtime_base::StyleImage*>& images);
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t property_;
  // Each image is kept alive while the guard lives; null entries are layers of none.
  std::vector<GcRootHandle<ComputedImage>> images_;
};

class ImageListInterpolator final : public StylePropertyInterpolator {
 public:
  using StylePropertyInterpolator::StylePropertyInterpolator;

  // No images: an empty MixList without a part. Otherwise one converted item per image; an image
  // that does not convert (none, a generated image) fails the whole list.
  static ConvertedValue ConvertImages(const std::vector<runtime_base::StyleImage*>& images);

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

#endif  // ENGINE_ANIMATION_INTERPOLATION_IMAGE_LIST_INTERPOLATOR_H_
