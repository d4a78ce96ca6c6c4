// NumberWithModeInterpolator: the interpolator of a number that carries a mode, the offset
// rotation (an angle, either alone or added to the direction of the offset path). The number
// mixes; the mode is the ModeFixedPart, so two values of different modes switch at one half and
// composing onto an underlying value of another mode replaces it.
//
//   NumberWithModeInterpolator rotation(AnimatedPropertyKey::ForProperty(kPropertyOffsetRotate));
//
// Shared by every interpolation of its property; main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_NUMBER_WITH_MODE_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_NUMBER_WITH_MODE_INTERPOLATOR_H_

#include <stdint.h>

#include "engine/animation/interpolation/property_interpolator.h"

namespace engine {

class ModeFixedPart final : public FixedPart {
 public:
  explicit ModeFixedPart(int32_t mode) : mode_(mode) {}
  static base::RefPtr<ModeFixedPart> Create(int32_t mode) {
    return base::MakeRefCounted<ModeFixedPart>(mode);
  }
  int32_t mode() const { return mode_; }

  static const void* Tag();
  const void* KindTag() const override { return Tag(); }

 private:
  int32_t mode_;
};

// An offset rotation value ("auto", "reverse", an angle, or a keyword with an angle) as its
// number (degrees) and mode; false for a value of another shape.
[[nodiscard]] bool ConvertNumberWithMode(const StyleValue& value, double* number, int32_t* mode);

class NumberWithModeInterpolator final : public StylePropertyInterpolator {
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

// Holds while the underlying value has the mode the conversion took.
class UnderlyingModeGuard final : public ConversionGuard {
 public:
  explicit UnderlyingModeGuard(int32_t mode) : mode_(mode) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t mode_;
};

// Holds while the parent style has the mode the conversion took.
class InheritedModeGuard final : public ConversionGuard {
 public:
  explicit InheritedModeGuard(int32_t mode) : mode_(mode) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t mode_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_NUMBER_WITH_MODE_INTERPOLATOR_H_
