/*
 * Wraps a style value that cannot be mixed as a converted value and later applies it through the
 * ordinary property applier.
 */
#include "engine/animation/interpolation/style_value_fixed_part.h"

#include <memory>

#include "engine/css/resolver/property_appliers.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {

const void* StyleValueFixedPart::Tag() {
  // Only the address matters: a static object has one of its own for the whole run, so no other
  // marker can equal it.
  static const char kMarker = 0;
  return &kMarker;
}

ConvertedValue StyleValueFixedPart::Convert(const StyleValue* value) {
  return {std::make_unique<MixList>(), base::MakeRefCounted<StyleValueFixedPart>(value)};
}

ConvertedValue StyleValueFixedPart::ConvertInherit() {
  return Convert(StyleValuePool::Instance().inherit_value());
}

ConvertedValue StyleValueFixedPart::ConvertInitial() {
  return Convert(StyleValuePool::Instance().initial_value());
}

StyleValueFixedPart::StyleValueFixedPart(const StyleValue* value)
    : value_(const_cast<StyleValue*>(value)) {}

void StyleValueFixedPart::Apply(int32_t property, StyleResolutionState& state) const {
  ApplyProperty(property, state, value());
}

}  // namespace engine
