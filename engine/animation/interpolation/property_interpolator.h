// PropertyInterpolator: one way of turning the values of an animated property into mix values.
// It converts keyframe values and the underlying value into ConvertedValues, merges two converted
// keyframes into a ConvertedPair, composes a mixed value onto the underlying value and applies
// the result to the style under construction. A property's interpolators form a list (the
// InterpolatorRegistry's), tried in order; the first that converts wins.
//
// StylePropertyInterpolator is the base of the interpolators of style and custom properties: its
// ConvertSingle dispatches a keyframe's value (no value, references to variables, the CSS-wide
// keywords, registered custom properties) to the family's ConvertNeutral, ConvertInitial,
// ConvertInherit and ConvertValue. Conversions that depend on anything beside the keyframe value
// append a ConversionGuard that re-checks that input, so a cached conversion is reused exactly
// while its guards hold (keyframe_pair_interpolation.h drives this).
//
//   class OpacityInterpolator final : public StylePropertyInterpolator { ... overrides ... };
//   ConversionGuardList guards;
//   ConvertedValue value = interpolator.ConvertSingle(keyframe, context, underlying, guards);
//
// Interpolators are created once per property key, shared by every interpolation of the property
// and hold no per-animation state. No operation reports errors: a conversion that does not apply
// gives the empty ConvertedValue. Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_PROPERTY_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_PROPERTY_INTERPOLATOR_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/animation/interpolation/animated_property_key.h"
#include "engine/animation/interpolation/converted_value.h"
#include "engine/dom/hooks/computed_style_forward.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

class PropertyInterpolator;
class PropertyKeyframe;
class RegisteredCustomProperty;
using PropertyRegistration = RegisteredCustomProperty;
class StyleResolutionState;
class StyleValue;
class UnderlyingSlot;

using InterpolatorList = std::vector<const PropertyInterpolator*>;

// Where interpolations find the interpolator list of a property.
class InterpolatorRegistry {
 public:
  virtual ~InterpolatorRegistry() = default;
  virtual const InterpolatorList* Get(const AnimatedPropertyKey& key) const = 0;
  // An opaque token that changes whenever lists may have changed.
  virtual const void* Version() const = 0;
};

struct InterpolationContext {
  const InterpolatorRegistry* registry = nullptr;
  StyleResolutionState* state = nullptr;
  // The style underlying values are read from.
  const ComputedStyle* underlying_style = nullptr;
};

// Says whether a conversion still holds for the current inputs.
class ConversionGuard {
 public:
  virtual ~ConversionGuard() = default;
  virtual bool IsStillValid(const InterpolationContext& context,
                            const ConvertedValue& underlying) const = 0;

  // The interpolator whose conversion appended the guard (stamped by the caller).
  const PropertyInterpolator* interpolator() const { return interpolator_; }
  void set_interpolator(const PropertyInterpolator* interpolator) { interpolator_ = interpolator; }

 private:
  const PropertyInterpolator* interpolator_ = nullptr;
};

using ConversionGuardList = std::vector<std::unique_ptr<ConversionGuard>>;

class PropertyInterpolator {
 public:
  explicit PropertyInterpolator(const AnimatedPropertyKey& key) : key_(key) {
    AnimatedPropertyKeyTraits::Acquire(key_);
  }
  virtual ~PropertyInterpolator() { AnimatedPropertyKeyTraits::Release(key_); }
  PropertyInterpolator(const PropertyInterpolator&) = delete;
  PropertyInterpolator& operator=(const PropertyInterpolator&) = delete;

  const AnimatedPropertyKey& key() const { return key_; }
  // The property id of the key: the key's own for kind 2, the custom-property id otherwise.
  int32_t PropertyIdOfKey() const;

  // Converts the start, then the end keyframe with ConvertSingle; when both converted, their
  // MergeSingles; otherwise the empty pair.
  virtual ConvertedPair ConvertPair(const PropertyKeyframe& start, const PropertyKeyframe& end,
                                    const InterpolationContext& context,
                                    const ConvertedValue& underlying,
                                    ConversionGuardList& guards) const;
  virtual ConvertedValue ConvertSingle(const PropertyKeyframe& keyframe,
                                       const InterpolationContext& context,
                                       const ConvertedValue& underlying,
                                       ConversionGuardList& guards) const = 0;
  // Consumes both values; the empty pair when their fixed parts are not compatible. The default
  // mixes any two values of one shape over the start's fixed part.
  virtual ConvertedPair MergeSingles(ConvertedValue start, ConvertedValue end) const;
  virtual ConvertedValue ConvertUnderlying(const InterpolationContext& context) const = 0;
  // Composes `value` onto the slot's value, which weighs `underlying_fraction`. The default
  // scales the underlying value and adds this one.
  virtual void Composite(UnderlyingSlot& slot, double underlying_fraction,
                         const ConvertedValue& value, double interpolation_fraction) const;
  virtual void Apply(const MixValue& mix, const FixedPart* fixed,
                     const InterpolationContext& context) const = 0;

 private:
  AnimatedPropertyKey key_;
};

class StylePropertyInterpolator : public PropertyInterpolator {
 public:
  // Copies the key (holding its name); no registration.
  explicit StylePropertyInterpolator(const AnimatedPropertyKey& key);
  // The same for a registered custom property (the registration is borrowed from its registry).
  StylePropertyInterpolator(const AnimatedPropertyKey& key,
                            const PropertyRegistration* registration);

  const PropertyRegistration* registration() const { return registration_; }

  // ConvertKeyframeValue; an additive keyframe's result then goes through PrepareAdditive.
  ConvertedValue ConvertSingle(const PropertyKeyframe& keyframe,
                               const InterpolationContext& context,
                               const ConvertedValue& underlying,
                               ConversionGuardList& guards) const override;
  ConvertedValue ConvertUnderlying(const InterpolationContext& context) const override;
  void Apply(const MixValue& mix, const FixedPart* fixed,
             const InterpolationContext& context) const override;

  virtual ConvertedValue ConvertNeutral(const ConvertedValue& underlying,
                                        ConversionGuardList& guards) const = 0;
  virtual ConvertedValue ConvertInitial(const StyleResolutionState& state,
                                        ConversionGuardList& guards) const = 0;
  virtual ConvertedValue ConvertInherit(const StyleResolutionState& state,
                                        ConversionGuardList& guards) const = 0;
  // `state` is null where no style is being built (underlying values of custom properties).
  virtual ConvertedValue ConvertValue(const StyleValue& value, const StyleResolutionState* state,
                                      ConversionGuardList& guards) const = 0;
  virtual void PrepareAdditive(ConvertedValue& value) const { (void)value; }
  virtual ConvertedValue ConvertStyleUnderlying(const ComputedStyle& style) const = 0;
  virtual void ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                            StyleResolutionState& state) const = 0;
  // A fresh value for a registered custom property; writes nothing. The default has none.
  virtual const StyleValue* CreateStyleValue(const MixValue& mix, const FixedPart* fixed,
                                             StyleResolutionState& state) const;

  ConvertedValue ConvertKeyframeValue(const PropertyKeyframe& keyframe,
                                      const InterpolationContext& context,
                                      const ConvertedValue& underlying,
                                      ConversionGuardList& guards) const;
  ConvertedValue ConvertCustomPropertyValue(const StyleValue& declaration,
                                            StyleResolutionState& state,
                                            ConversionGuardList& guards) const;
  ConvertedValue ResolveCustomPropertyValue(const StyleValue& declaration,
                                            StyleResolutionState& state,
                                            ConversionGuardList& guards) const;
  void ApplyCustomProperty(const MixValue& mix, const FixedPart* fixed,
                           StyleResolutionState& state) const;

 private:
  const PropertyRegistration* registration_ = nullptr;
  const void* reserved_ = nullptr;
};

// A value with references to variables (class 35, through the style's variable substitution) or
// a longhand's share of such a shorthand (class 37, through its pending substitution) resolved
// for property `id`; any other value is returned as it is. Null when `state` is null.
const StyleValue* ResolveValueReferences(StyleResolutionState* state, int32_t id,
                                         const StyleValue* value);

// Holds while the written value still resolves to the value the conversion used.
class VariableReferenceGuard final : public ConversionGuard {
 public:
  VariableReferenceGuard(int32_t property, const StyleValue* written, const StyleValue* resolved);
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t property_;
  GcRootHandle<StyleValue> written_;
  GcRootHandle<StyleValue> resolved_;
};

// Looks a custom property's value up in a style: the style's value for `name`, or null when the
// style has none. Installed by the style layer; the default finds nothing.
using CustomPropertyValueLookup = const StyleValue* (*)(const ComputedStyle* style,
                                                        const InternedString& name,
                                                        bool inherits);
void SetCustomPropertyValueLookup(CustomPropertyValueLookup lookup);
const StyleValue* LookUpCustomPropertyValue(const ComputedStyle* style, const InternedString& name,
                                            bool inherits);

// Holds while the parent style's value of an inheriting keyword's custom property is the one
// taken.
class CustomPropertyInheritGuard final : public ConversionGuard {
 public:
  CustomPropertyInheritGuard(const InternedString& name, bool inherits, const StyleValue* taken,
                             const StyleValue* initial);
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  InternedString name_;
  int32_t inherits_;
  GcRootHandle<StyleValue> taken_;
  GcRootHandle<StyleValue> initial_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_PROPERTY_INTERPOLATOR_H_
