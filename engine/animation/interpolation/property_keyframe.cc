/*
 * Creates, clones and snapshots the keyframes of a single property, in one kind for style values
 * and one for attribute text. Easing references are moved into new keyframes, while a clone shares
 * the easing of its source. Neutral keyframes are ordinary ones with a null value and composite
 * add. Only the style kind stores a compositor snapshot, which TakeSnapshot fills and clones carry
 * along.
 */
#include "engine/animation/interpolation/property_keyframe.h"

#include <utility>

#include "engine/animation/interpolation/computed_value_snapshots.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/values/style_value.h"

namespace engine {
namespace {

// The easing() accessor gives a raw pointer, while a new keyframe takes a reference of its own;
// this makes that reference.
TimingFunctionRef ShareEasing(TimingFunction* easing) { return TimingFunctionRef::Share(easing); }

}  // namespace

base::RefPtr<StylePropertyKeyframe> StylePropertyKeyframe::Create(double offset,
                                                                  TimingFunctionRef easing,
                                                                  const StyleValue* value,
                                                                  int32_t composite) {
  return base::MakeRefCounted<StylePropertyKeyframe>(offset, std::move(easing), value, composite);
}

// The root handle is declared over a non-const StyleValue, hence the cast; value() hands the
// pointer out as const again.
StylePropertyKeyframe::StylePropertyKeyframe(double offset, TimingFunctionRef easing,
                                             const StyleValue* value, int32_t composite)
    : PropertyKeyframe(offset, std::move(easing), composite),
      value_(const_cast<StyleValue*>(value)) {}

base::RefPtr<PropertyKeyframe> StylePropertyKeyframe::MakeNeutral(double offset,
                                                                  TimingFunctionRef easing) const {
  return Create(offset, std::move(easing), nullptr, kCompositeAdd);
}

base::RefPtr<PropertyKeyframe> StylePropertyKeyframe::CloneWithOffset(double offset) const {
  auto copy = Create(offset, ShareEasing(easing()), value(), composite());
  // Create leaves the snapshot empty, so it is copied by hand. Both keyframes then share one
  // snapshot object until either takes a new one.
  copy->snapshot_ = snapshot_;
  return copy;
}

bool StylePropertyKeyframe::TakeSnapshot(int32_t property, Element& element,
                                         const ComputedStyle& style,
                                         const ComputedStyle* parent_style) {
  // value() is null for a neutral keyframe and is passed on as it is. The result stays in a local
  // so that its style can be read on the next line.
  AppliedStyleValue applied = StyleResolutionEngine::SnapshotAfterApplying(
      &element, style, const_cast<ComputedStyle*>(parent_style), property, value());
  snapshot_ = SnapshotFromStyle(AnimatedPropertyKey::ForProperty(property), applied.style());
  return true;
}

AttributePropertyKeyframe::AttributePropertyKeyframe(double offset, TimingFunctionRef easing,
                                                     const RefString& value, int32_t composite)
    : PropertyKeyframe(offset, std::move(easing), composite), value_(value) {}

base::RefPtr<PropertyKeyframe> AttributePropertyKeyframe::MakeNeutral(
    double offset, TimingFunctionRef easing) const {
  // A default RefString is null, which is exactly what IsNeutral tests.
  return base::MakeRefCounted<AttributePropertyKeyframe>(offset, std::move(easing), RefString(),
                                                         kCompositeAdd);
}

base::RefPtr<PropertyKeyframe> AttributePropertyKeyframe::CloneWithOffset(double offset) const {
  return base::MakeRefCounted<AttributePropertyKeyframe>(offset, ShareEasing(easing()), value_,
                                                         composite());
}

}  // namespace engine
