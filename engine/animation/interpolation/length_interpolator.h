// LengthInterpolator: the interpolator of the plain length properties (widths, offsets, margins,
// paddings, border and outline widths, ...) and of registered custom properties whose syntax is
// a length. Lengths mix in the length mix form (length_mixing.h); a few properties also accept a
// keyword that stands for a fixed number of pixels (thin, medium and thick border widths, normal
// spacing, the baseline shift). Properties that refuse negative lengths clamp the mixed result at
// zero, however far an easing overshoots.
//
//   LengthInterpolator width(AnimatedPropertyKey::ForProperty(kPropertyWidth));
//   ConvertedValue ten = width.ConvertValue(*pool.CreateNumeric(10, kUnitPixels), &state, guards);
//
// Shared by every interpolation of its property; main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_LENGTH_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_LENGTH_INTERPOLATOR_H_

#include <stdint.h>

#include "engine/animation/interpolation/property_interpolator.h"
#include "runtime_base/style/style_length.h"

namespace engine {

class LengthInterpolator final : public StylePropertyInterpolator {
 public:
  explicit LengthInterpolator(const AnimatedPropertyKey& key);
  LengthInterpolator(const AnimatedPropertyKey& key, const PropertyRegistration* registration);

  int32_t value_range() const { return value_range_; }
  // The zoom lengths of `style` are stored at: 1 for the stroke width, which is drawn in the
  // drawing's own units, else the style's effective zoom.
  float EffectiveZoom(const ComputedStyle& style) const;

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
  const StyleValue* CreateStyleValue(const MixValue& mix, const FixedPart* fixed,
                                     StyleResolutionState& state) const override;

 private:
  // The pixels a keyword of this property stands for; empty for keywords it does not take.
  ConvertedValue ConvertKeyword(int32_t keyword) const;

  int32_t value_range_;
};

// Holds while the parent's length of the property reads the same.
class InheritedLengthGuard final : public ConversionGuard {
 public:
  InheritedLengthGuard(int32_t property, const runtime_base::Length& length)
      : property_(property), length_(length) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t property_;
  runtime_base::Length length_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_LENGTH_INTERPOLATOR_H_
