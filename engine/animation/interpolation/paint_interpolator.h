// PaintInterpolator: the interpolator of the fill and stroke paints. A paint that is a colour
// mixes as a colour (the ColorInterpolator's lists, both link states); a paint without a colour
// (none, a paint server) does not convert, so such a pair switches at one half.
//
//   PaintInterpolator fill(AnimatedPropertyKey::ForProperty(kPropertyFill));
//
// Shared by every interpolation of its property; main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_PAINT_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_PAINT_INTERPOLATOR_H_

#include <stdint.h>

#include "engine/animation/interpolation/property_interpolator.h"

namespace engine {

// What a paint holds as far as colours go.
struct PaintColorFetch {
  bool has_color = false;
  bool current_color = false;
  uint32_t color = 0;
};

// The paint of the fill (131) or stroke (271) property of `style`.
PaintColorFetch GetPaintColor(int32_t property, const ComputedStyle& style);

class PaintInterpolator final : public StylePropertyInterpolator {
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
  ConvertedValue ConvertStyleUnderlying(const ComputedStyle& style) const override;
  void ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                    StyleResolutionState& state) const override;
};

// Holds while the parent's paint has the colour the conversion took (or still has none).
class InheritedPaintGuard final : public ConversionGuard {
 public:
  InheritedPaintGuard(int32_t property, const PaintColorFetch& fetch)
      : property_(property), fetch_(fetch) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t property_;
  PaintColorFetch fetch_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_PAINT_INTERPOLATOR_H_
