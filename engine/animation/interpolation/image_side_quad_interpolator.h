// ImageSideQuadInterpolator: the interpolator of the edge image widths and outsets
// (border-image-width 75, border-image-outset 71, -webkit-mask-box-image-width 370,
// -webkit-mask-box-image-outset 366). Each side is a plain number, auto or a length; numbers mix
// as numbers and lengths unit by unit, auto stays auto, and two quads whose sides are of other
// kinds switch at one half.
//
//   ConvertedValue value = interpolator.ConvertStyleUnderlying(style);
//   // value.mix: MixList of 4 entries, top, right, bottom, left: a MixNumber, a length mix list
//   //            or (auto) an empty MixList
//   // value.fixed: ImageSideKindsPart (the four kinds and the lengths' own fixed parts)
//
// Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_IMAGE_SIDE_QUAD_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_IMAGE_SIDE_QUAD_INTERPOLATOR_H_

#include <stdint.h>

#include <array>
#include <vector>

#include "engine/animation/interpolation/property_interpolator.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_edges.h"

namespace engine {

// The largest side number an animation writes (a multiple of the border width).
inline constexpr double kLargestImageSideNumber = 1e7;

// The kind of a side: a number, auto or a length.
inline constexpr uint8_t kImageSideNumber = 0;
inline constexpr uint8_t kImageSideAuto = 1;
inline constexpr uint8_t kImageSideLength = 2;
using ImageSideKinds = std::array<uint8_t, 4>;

// The four side kinds in list order (top, right, bottom, left) and the fixed part of each length
// side (null for the other sides).
class ImageSideKindsPart final : public FixedPart {
 public:
  ImageSideKindsPart(const ImageSideKinds& kinds, std::vector<base::RefPtr<FixedPart>> parts);
  static const void* Tag();
  const void* KindTag() const override { return Tag(); }
  // `part` as side kinds, or null when it is of another kind (or null).
  static const ImageSideKindsPart* From(const FixedPart* part);

  const ImageSideKinds& kinds() const { return kinds_; }
  // The fixed part of side `index` (list order); null for a side that is no length.
  FixedPart* part(size_t index) const { return parts_[index].get(); }
  const std::vector<base::RefPtr<FixedPart>>& parts() const { return parts_; }

 private:
  ImageSideKinds kinds_;
  std::vector<base::RefPtr<FixedPart>> parts_;
};

// The quad of 71, 75, 366 or 370 in `style`; for any other property the initial style's quad of
// 71.
const runtime_base::ImageSideQuad& GetImageSideQuad(int32_t property,
                                                    const runtime_base::ComputedStyle& style);
// Writes the quad of 71, 75, 366 or 370 into `style` (which the caller may modify). The border
// image's quads are written only when they differ; the mask box image's always are. Other
// properties: nothing.
void SetImageSideQuad(int32_t property, runtime_base::ComputedStyle* style,
                      const runtime_base::ImageSideQuad& quad);

// The kinds of a quad value's items (class 4): a number (units 1 and 30), auto (261) or anything
// else.
ImageSideKinds ImageSideKindsOfValue(const StyleValue& quad);
// The kinds of a quad a style holds, in list order.
ImageSideKinds ImageSideKindsOfQuad(const runtime_base::ImageSideQuad& quad);

// Holds while the underlying value has the same side kinds.
class UnderlyingImageSideKindsGuard final : public ConversionGuard {
 public:
  explicit UnderlyingImageSideKindsGuard(const ImageSideKinds& kinds) : kinds_(kinds) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  ImageSideKinds kinds_;
};

// Holds while the parent style's quad of the property has the same side kinds.
class InheritedImageSideKindsGuard final : public ConversionGuard {
 public:
  InheritedImageSideKindsGuard(int32_t property, const ImageSideKinds& kinds)
      : property_(property), kinds_(kinds) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t property_;
  ImageSideKinds kinds_;
};

class ImageSideQuadInterpolator final : public StylePropertyInterpolator {
 public:
  using StylePropertyInterpolator::StylePropertyInterpolator;

  // A quad of a style in the mix form, lengths unzoomed by `zoom`; no conversion when a length
  // side does not convert.
  static ConvertedValue ConvertQuad(const runtime_base::ImageSideQuad& quad, float zoom);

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
  void Composite(UnderlyingSlot& slot, double underlying_fraction, const ConvertedValue& value,
                 double interpolation_fraction) const override;
  void ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                    StyleResolutionState& state) const override;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_IMAGE_SIDE_QUAD_INTERPOLATOR_H_
