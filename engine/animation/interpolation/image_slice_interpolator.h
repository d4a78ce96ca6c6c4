// ImageSliceInterpolator: the interpolator of the edge image slices (border-image-slice 73,
// -webkit-mask-box-image-slice 368). The four offsets mix as numbers, in unzoomed pixels for
// number sides; whether each side is a number or a percentage, and the fill flag, do not mix:
// two slices that differ there switch at one half.
//
//   ConvertedValue value = ConvertSlice(record.slices, fill, style.EffectiveZoom());
//   // value.mix: MixList of 4 MixNumbers, top, right, bottom, left
//   // value.fixed: SliceFlagsPart (which sides are numbers, the fill flag)
//
// Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_IMAGE_SLICE_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_IMAGE_SLICE_INTERPOLATOR_H_

#include <stdint.h>

#include <array>

#include "engine/animation/interpolation/property_interpolator.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_length.h"

namespace engine {

// The largest slice offset an animation writes; larger mixed offsets (and offsets at or above
// kSliceOffsetThreshold) become it.
inline constexpr double kLargestSliceOffset = 1e7;
inline constexpr double kSliceOffsetThreshold = kLargestSliceOffset;

// Which sides of a slice are numbers (in list order top, right, bottom, left; 1 a number, 0 a
// percentage) and whether the middle is filled.
struct SliceFlags {
  std::array<uint8_t, 4> number{};
  uint8_t fill = 0;
  bool operator==(const SliceFlags& other) const = default;
};

class SliceFlagsPart final : public FixedPart {
 public:
  explicit SliceFlagsPart(const SliceFlags& flags) : flags_(flags) {}
  static const void* Tag();
  const void* KindTag() const override { return Tag(); }
  // `part` as slice flags, or null when it is of another kind (or null).
  static const SliceFlagsPart* From(const FixedPart* part);
  const SliceFlags& flags() const { return flags_; }

 private:
  SliceFlags flags_;
};

// The slice and fill flag of `property`: the mask box image's for 368, the border image's for
// any other property.
struct ImageSlice {
  runtime_base::LengthEdges box;
  bool fill = false;
};
ImageSlice GetImageSlice(int32_t property, const runtime_base::ComputedStyle& style);
// Writes the slice of 73 or 368 into `style` (which the caller may modify): for 73 the box and
// the fill flag each only when they differ, for 368 always; other properties: nothing.
void SetImageSlice(int32_t property, runtime_base::ComputedStyle* style,
                   const runtime_base::LengthEdges& box, bool fill);

// A slice as mix numbers: number sides (fixed lengths) divided by `zoom`, percentages as they are.
ConvertedValue ConvertSlice(const runtime_base::LengthEdges& box, bool fill, float zoom);
// The flags of the slices a style holds.
SliceFlags SliceFlagsOfSlice(const runtime_base::LengthEdges& box, bool fill);
// The flags of a slice value (class 22 over a quad of numeric items).
SliceFlags SliceFlagsOfValue(const StyleValue& slice);

// Holds while the underlying value has the same slice flags.
class UnderlyingSliceGuard final : public ConversionGuard {
 public:
  explicit UnderlyingSliceGuard(const SliceFlags& flags) : flags_(flags) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  SliceFlags flags_;
};

// Holds while the parent style's slice of the property has the same flags.
class InheritedSliceGuard final : public ConversionGuard {
 public:
  InheritedSliceGuard(int32_t property, const SliceFlags& flags)
      : property_(property), flags_(flags) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t property_;
  SliceFlags flags_;
};

class ImageSliceInterpolator final : public StylePropertyInterpolator {
 public:
  using StylePropertyInterpolator::StylePropertyInterpolator;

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

#endif  // ENGINE_ANIMATION_INTERPOLATION_IMAGE_SLICE_INTERPOLATOR_H_
