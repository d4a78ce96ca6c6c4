/*
 * Converts plain numbers, times and angles between style values and a single MixNumber, and
 * applies mixed numbers to a style. A conversion yields the empty value when its source has no
 * fitting number, and otherwise a number with a null fixed part, so nothing but the number travels
 * through mixing. Times are carried in seconds and angles in degrees, and the way back attaches
 * that same unit. An inherited number also leaves a guard behind, which later tells whether the
 * parent still has it.
 */
#include "engine/animation/interpolation/number_interpolator.h"

#include "engine/animation/interpolation/number_property_access.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {

namespace {

ConvertedValue Number(double value) { return {std::make_unique<MixNumber>(value), nullptr}; }

// Returns null for a style value of another class; otherwise the pointer refers to `value` itself
// and is valid as long as it is.
const NumericStyleValue* NumericOf(const StyleValue& value) {
  return value.IsA(StyleValueClass::kNumeric) ? &static_cast<const NumericStyleValue&>(value)
                                              : nullptr;
}

}  // namespace

bool IsNumberStyleValue(const StyleValue& value) {
  const NumericStyleValue* numeric = NumericOf(value);
  if (numeric == nullptr) return false;
  int32_t unit = numeric->UnitType();
  // Numeric values in other units are refused here, so their bare number is not mixed as if it had
  // no unit.
  return unit == kUnitNumber || unit == kUnitInteger;
}

ConvertedValue NumberInterpolator::ConvertNeutral(const ConvertedValue&,
                                                  ConversionGuardList&) const {
  // Zero is neutral for adding: ScaleAndAdd with factor 1 turns an underlying 8 into 1 * 8 + 0 =
  // 8.
  return Number(0);
}

ConvertedValue NumberInterpolator::ConvertInitial(const StyleResolutionState&,
                                                  ConversionGuardList&) const {
  double number = 0;
  // A false return means no number was read, so the 0 set above must not be used as one.
  if (!GetNumberProperty(PropertyIdOfKey(), ComputedStyle::InitialStyle(), &number)) return {};
  return Number(number);
}

ConvertedValue NumberInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                  ConversionGuardList& guards) const {
  if (state.parent_style() == nullptr) return {};
  int32_t property = PropertyIdOfKey();
  double number = 0;
  if (!GetNumberProperty(property, *state.parent_style(), &number)) return {};
  // The guard remembers the same number that is returned, since this result holds only while the
  // parent style keeps it.
  guards.push_back(std::make_unique<InheritedNumberGuard>(property, number));
  return Number(number);
}

ConvertedValue NumberInterpolator::ConvertValue(const StyleValue& value,
                                                const StyleResolutionState*,
                                                ConversionGuardList&) const {
  if (!IsNumberStyleValue(value)) return {};
  // NumericOf cannot return null here, because IsNumberStyleValue has already refused values that
  // are not numeric.
  return Number(NumericOf(value)->DoubleValue());
}

ConvertedValue NumberInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  double number = 0;
  if (!GetNumberProperty(PropertyIdOfKey(), style, &number)) return {};
  return Number(number);
}

void NumberInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart*,
                                      StyleResolutionState& state) const {
  int32_t property = PropertyIdOfKey();
  // Mixing can leave the property's range, for instance at a fraction above 1. Clamping comes
  // before both ways of storing the number, so the setter and the applier receive the same limited
  // value.
  double number = ClampNumberProperty(property, mix.AsNumber().value());
  if (SetNumberProperty(property, state.style(), number)) return;
  // A property kept in another form takes the number through its style applier.
  ApplyProperty(property, state, StyleValuePool::Instance().CreateNumeric(number, kUnitNumber));
}

const StyleValue* NumberInterpolator::CreateStyleValue(const MixValue& mix, const FixedPart*,
                                                       StyleResolutionState&) const {
  // The mix is passed on without the clamping that ApplyToStyle does.
  return StyleValuePool::Instance().CreateNumeric(mix.AsNumber().value(), kUnitNumber);
}

bool InheritedNumberGuard::IsStillValid(const InterpolationContext& context,
                                        const ConvertedValue&) const {
  const ComputedStyle* parent = context.state != nullptr ? context.state->parent_style() : nullptr;
  double number = 0;
  // Without a state, a parent or a readable number there is nothing to compare, so the guard
  // fails. The order matters: `parent` is tested before it is dereferenced.
  if (parent == nullptr || !GetNumberProperty(property_, *parent, &number)) return false;
  // Exact comparison: a parent moving from 0.5 to 0.6 invalidates the conversion, and so does a
  // NaN, which is unequal to itself.
  return number == number_;
}

ConvertedValue TimeInterpolator::ConvertValue(const StyleValue& value, const StyleResolutionState*,
                                              ConversionGuardList&) const {
  const NumericStyleValue* numeric = NumericOf(value);
  if (numeric == nullptr) return {};
  int32_t unit = numeric->stored_unit();
  // Other units are refused, a plain number without a unit among them.
  if (unit != kUnitMilliseconds && unit != kUnitSeconds) return {};
  return Number(numeric->ComputeSeconds());
}

const StyleValue* TimeInterpolator::CreateStyleValue(const MixValue& mix, const FixedPart*,
                                                     StyleResolutionState&) const {
  // The unit must agree with ConvertValue, which stores seconds; the unit the value was written in
  // is not kept.
  return StyleValuePool::Instance().CreateNumeric(mix.AsNumber().value(), kUnitSeconds);
}

ConvertedValue AngleInterpolator::ConvertValue(const StyleValue& value, const StyleResolutionState*,
                                               ConversionGuardList&) const {
  const NumericStyleValue* numeric = NumericOf(value);
  if (numeric == nullptr) return {};
  int32_t unit = numeric->UnitType();
  // This range test relies on the angle units being numbered in one run from kUnitDegrees to
  // kUnitTurns. A unit placed between them would be accepted as an angle, and one placed outside
  // would be refused.
  if (unit < kUnitDegrees || unit > kUnitTurns) return {};
  return Number(numeric->ComputeDegrees());
}

const StyleValue* AngleInterpolator::CreateStyleValue(const MixValue& mix, const FixedPart*,
                                                      StyleResolutionState&) const {
  // The mix counts degrees, so half a turn comes back as 180 degrees.
  return StyleValuePool::Instance().CreateNumeric(mix.AsNumber().value(), kUnitDegrees);
}

}  // namespace engine
