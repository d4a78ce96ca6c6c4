// FontWeightInterpolator: the interpolator of font-weight. Weights mix as numbers (100 to 900);
// the style keeps one of nine weight indexes, so an applied weight is rounded to the nearest
// index and held within 0..8. The relative keywords (bolder, lighter) follow the parent's weight
// through a guard.
//
//   FontWeightInterpolator weight(AnimatedPropertyKey::ForProperty(kPropertyFontWeight));
//
// Shared by every interpolation of the property; main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_FONT_WEIGHT_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_FONT_WEIGHT_INTERPOLATOR_H_

#include <stdint.h>

#include "engine/animation/interpolation/property_interpolator.h"

namespace engine {

// The weight index (0..8, 100 to 900) of a weight keyword; 3 (normal) for any other keyword.
uint32_t FontWeightIndexOfKeyword(int32_t keyword);
// The weight index a style keeps.
uint32_t FontWeightIndexOf(const ComputedStyle& style);

class FontWeightInterpolator final : public StylePropertyInterpolator {
 public:
  using StylePropertyInterpolator::StylePropertyInterpolator;

  // A weight that adds nothing (0), so additive weights compose.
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

// Holds while the parent's weight index is the one the conversion took.
class InheritedFontWeightGuard final : public ConversionGuard {
 public:
  explicit InheritedFontWeightGuard(double index) : index_(index) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  double index_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_FONT_WEIGHT_INTERPOLATOR_H_
