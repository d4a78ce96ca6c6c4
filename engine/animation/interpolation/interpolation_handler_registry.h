// The interpolator lists of animated properties, handed out by key.
//
// GetPropertyInterpolators(key, custom properties) gives the ordered list of interpolators that
// may animate `key`: for a style property the interpolators of its rows in the interpolator
// table, for a custom property (or a style property without rows) none, and always, last, one
// FallbackInterpolator, which keeps values whole and switches between them at one half. Lists are
// built on the first request for a key and kept for the life of the process; a custom property
// registered in the given registry takes the list its registration keeps (built from its syntax
// by BuildRegisteredPropertyTypes on first use), and a list cached for that key before the
// registration is dropped.
//
//   const InterpolatorList& list = GetPropertyInterpolators(key, PropertyRegistry::OfDocument(d));
//   InterpolationHandlerRegistry registry(PropertyRegistry::OfDocument(document));
//   InterpolationContext context{&registry, &state, state.style()};
//
// Lists and their interpolators are never shared between lists. Main thread only (the process-
// wide cache is made under a one-time initialisation).

#ifndef ENGINE_ANIMATION_INTERPOLATION_INTERPOLATION_HANDLER_REGISTRY_H_
#define ENGINE_ANIMATION_INTERPOLATION_INTERPOLATION_HANDLER_REGISTRY_H_

#include <stddef.h>

#include <memory>
#include <vector>

#include "engine/animation/interpolation/property_interpolator.h"

namespace engine {

class PropertyRegistry;
class PropertySyntax;

// Keeps values whole: any keyframe value converts into (an empty MixList, a StyleValueFixedPart
// of the value); two values merge only when they are equal; applying writes the value to the
// property through the style builder.
class FallbackInterpolator final : public StylePropertyInterpolator {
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
  void ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                    StyleResolutionState& state) const override;
};

// An owned list of interpolators (what the cache and registrations keep).
struct OwnedInterpolatorList {
  std::vector<std::unique_ptr<PropertyInterpolator>> owned;
  InterpolatorList list;

  void Append(std::unique_ptr<PropertyInterpolator> interpolator);
};

// The list of `key`; `custom_properties` may be null.
const InterpolatorList& GetPropertyInterpolators(const AnimatedPropertyKey& key,
                                                 const PropertyRegistry* custom_properties);

// A new list for the registered custom property `name` of `syntax`: per component (repeated ones
// skipped) lengths for length, percentage and length-percentage, numbers, colours, angles and
// times; then the fallback.
std::unique_ptr<OwnedInterpolatorList> BuildRegisteredPropertyTypes(
    const InternedString& name, const PropertySyntax& syntax,
    const PropertyRegistration* registration);

// How many keys the process-wide cache holds (for tests).
size_t CachedInterpolatorListCount();

// The InterpolatorRegistry of one document's custom properties (null: none registered).
class InterpolationHandlerRegistry final : public InterpolatorRegistry {
 public:
  explicit InterpolationHandlerRegistry(const PropertyRegistry* custom_properties)
      : custom_properties_(custom_properties) {}

  const InterpolatorList* Get(const AnimatedPropertyKey& key) const override {
    return &GetPropertyInterpolators(key, custom_properties_);
  }
  // Lists change only when a registration takes over a key; the registry stands for that.
  const void* Version() const override { return custom_properties_; }

 private:
  const PropertyRegistry* custom_properties_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_INTERPOLATION_HANDLER_REGISTRY_H_
