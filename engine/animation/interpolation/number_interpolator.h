// The interpolators whose mixable part is one number: NumberInterpolator (the properties that
// hold a plain number: opacities, flex factors, z-index, line height as a number, ...),
// TimeInterpolator and AngleInterpolator (registered custom properties of time and angle syntax,
// mixing seconds and degrees).
//
//   NumberInterpolator opacity(AnimatedPropertyKey::ForProperty(kPropertyOpacity));
//
// Shared by every interpolation of their property; main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_NUMBER_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_NUMBER_INTERPOLATOR_H_

#include <stdint.h>

#include "engine/animation/interpolation/property_interpolator.h"

namespace engine {

// Whether `value` is a plain number or integer (a calculation of numbers included).
bool IsNumberStyleValue(const StyleValue& value);

class NumberInterpolator final : public StylePropertyInterpolator {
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
  const StyleValue* CreateStyleValue(const MixValue& mix, const FixedPart* fixed,
                                     StyleResolutionState& state) const override;
};

// Holds while the parent has the number the conversion took (a NaN never holds).
class InheritedNumberGuard final : public ConversionGuard {
 public:
  InheritedNumberGuard(int32_t property, double number) : property_(property), number_(number) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t property_;
  double number_;
};

// Only values of their own syntax convert: the other operations are the defaults, and custom
// properties never reach the style-property conversions.
class TimeInterpolator final : public StylePropertyInterpolator {
 public:
  using StylePropertyInterpolator::StylePropertyInterpolator;

  ConvertedValue ConvertNeutral(const ConvertedValue&, ConversionGuardList&) const override {
    return {};
  }
  ConvertedValue ConvertInitial(const StyleResolutionState&, ConversionGuardList&) const override {
    return {};
  }
  ConvertedValue ConvertInherit(const StyleResolutionState&, ConversionGuardList&) const override {
    return {};
  }
  // Milliseconds or seconds (not a calculation), as seconds.
  ConvertedValue ConvertValue(const StyleValue& value, const StyleResolutionState* state,
                              ConversionGuardList& guards) const override;
  ConvertedValue ConvertStyleUnderlying(const ComputedStyle&) const override { return {}; }
  void ApplyToStyle(const MixValue&, const FixedPart*, StyleResolutionState&) const override {}
  const StyleValue* CreateStyleValue(const MixValue& mix, const FixedPart* fixed,
                                     StyleResolutionState& state) const override;
};

class AngleInterpolator final : public StylePropertyInterpolator {
 public:
  using StylePropertyInterpolator::StylePropertyInterpolator;

  ConvertedValue ConvertNeutral(const ConvertedValue&, ConversionGuardList&) const override {
    return {};
  }
  ConvertedValue ConvertInitial(const StyleResolutionState&, ConversionGuardList&) const override {
    return {};
  }
  ConvertedValue ConvertInherit(const StyleResolutionState&, ConversionGuardList&) const override {
    return {};
  }
  // An angle of any unit (calculations included), as degrees.
  ConvertedValue ConvertValue(const StyleValue& value, const StyleResolutionState* state,
                              ConversionGuardList& guards) const override;
  ConvertedValue ConvertStyleUnderlying(const ComputedStyle&) const override { return {}; }
  void ApplyToStyle(const MixValue&, const FixedPart*, StyleResolutionState&) const override {}
  const StyleValue* CreateStyleValue(const MixValue& mix, const FixedPart* fixed,
                                     StyleResolutionState& state) const override;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_NUMBER_INTERPOLATOR_H_
