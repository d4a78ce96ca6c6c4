// ShadowListInterpolator: the interpolator of the shadow list properties (box-shadow and
// text-shadow). A list converts into a MixList with one shadow mix list per shadow and a
// FixedPartList with one ShadowStylePart per shadow (shadow_conversions.h). Lists of different
// lengths mix after the shorter one is padded with transparent, zero-sized shadows of the longer
// one's styles; an inset shadow against a normal one does not mix, and the list switches at one
// half.
//
//   ShadowListInterpolator shadows(AnimatedPropertyKey::ForProperty(kPropertyBoxShadow));
//   ConvertedValue value = shadows.ConvertValue(*keyframe_value, &state, guards);
//
// A style without shadows holds no list (a null reference); an empty mixed list stores none.
// Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_SHADOW_LIST_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_SHADOW_LIST_INTERPOLATOR_H_

#include <stdint.h>

#include "engine/animation/interpolation/property_interpolator.h"
#include "runtime_base/style/style_shadow_data.h"

namespace engine {

using ShadowListRef = runtime_base::StyleGroupRef<runtime_base::ShadowRecordList>;

// The list of a shadow list property in `style` (null: none); any other id reads the box shadow.
const ShadowListRef& ShadowListOf(const ComputedStyle& style, int32_t property);
// Whether two lists hold the same shadows (both none, or as many shadows, equal one by one).
bool ShadowListsEqual(const ShadowListRef& a, const ShadowListRef& b);

// A style's list (null or empty: none, an empty MixList and no part), each shadow by
// ConvertShadowData with `zoom`.
ConvertedValue ConvertShadowList(const ShadowListRef& list, double zoom);
// The shadows of a mixed list for the style being built (none for an empty list), in order.
ShadowListRef BuildShadowList(const MixValue& mix, const FixedPart* parts,
                              const StyleResolutionState& state);

// Holds while the parent style's list of the property equals the one converted.
class InheritedShadowListGuard final : public ConversionGuard {
 public:
  InheritedShadowListGuard(int32_t property, ShadowListRef parent_list)
      : property_(property), parent_list_(std::move(parent_list)) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t property_;
  ShadowListRef parent_list_;
};

// Holds while the underlying list has as many shadows as it had, of the same styles in order.
class UnderlyingShadowStylesGuard final : public ConversionGuard {
 public:
  explicit UnderlyingShadowStylesGuard(base::RefPtr<FixedPart> parts) : parts_(std::move(parts)) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  base::RefPtr<FixedPart> parts_;
};

class ShadowListInterpolator final : public StylePropertyInterpolator {
 public:
  explicit ShadowListInterpolator(const AnimatedPropertyKey& key)
      : StylePropertyInterpolator(key) {}

  // The underlying list with every number zeroed: adding it changes nothing.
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

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_SHADOW_LIST_INTERPOLATOR_H_
