// FontSizeInterpolator: the interpolator of font-size. Sizes mix as lengths measured like the
// font-size applier measures them (em and percentages against the parent's size, absolute
// lengths unzoomed); keyword sizes convert into the pixels they stand for, the absolute keywords
// depending on whether the font is the monospace family, the relative ones on the parent's size,
// each through a guard. The mixed size goes to the style's font assembly.
//
//   FontSizeInterpolator size(AnimatedPropertyKey::ForProperty(kPropertyFontSize));
//
// Shared by every interpolation of the property; main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_FONT_SIZE_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_FONT_SIZE_INTERPOLATOR_H_

#include <stdint.h>

#include "engine/animation/interpolation/property_interpolator.h"

namespace engine {

class FontSizeInterpolator final : public StylePropertyInterpolator {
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

  // The pixels of a keyword size (xx-small to -webkit-xxx-large, smaller, larger), with the guard
  // its answer depends on; empty for other keywords.
  static ConvertedValue KeywordSize(int32_t keyword, const StyleResolutionState& state,
                                    ConversionGuardList& guards);
};

// Holds while the style being built still is (or still is not) of the monospace family.
class MonospaceGuard final : public ConversionGuard {
 public:
  explicit MonospaceGuard(bool monospace) : monospace_(monospace) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  bool monospace_;
};

// Holds while the parent's font size is the one the conversion used.
class ParentFontSizeGuard final : public ConversionGuard {
 public:
  explicit ParentFontSizeGuard(float size) : size_(size) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  float size_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_FONT_SIZE_INTERPOLATOR_H_
