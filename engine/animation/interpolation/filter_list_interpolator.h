// FilterListInterpolator: the interpolator of the filter list properties (filter and
// backdrop-filter). A list converts into a MixList with one entry per filter operation and a
// FixedPartList with one FilterEntryPart per entry (filter_conversions.h). Two lists mix entry by
// entry while their kinds agree position by position; the shorter one is extended with the
// neutral entries of the longer one's kinds (blur against blur brightness(2) mixes the second
// entry from brightness(1)). Lists whose kinds differ somewhere do not mix and switch at one half.
//
//   FilterListInterpolator filter(AnimatedPropertyKey::ForProperty(kPropertyFilter));
//   ConvertedValue value = filter.ConvertValue(*keyframe_value, &state, guards);
//
// A style without filters holds no list (a null reference); such a style converts as the empty
// list, and applying an empty result stores none again. Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_FILTER_LIST_INTERPOLATOR_H_
#define ENGINE_ANIMATION_INTERPOLATION_FILTER_LIST_INTERPOLATOR_H_

#include <stdint.h>

#include "engine/animation/interpolation/property_interpolator.h"
#include "runtime_base/style/style_filter_data.h"

namespace engine {

using FilterListRef = runtime_base::StyleGroupRef<runtime_base::FilterOperationList>;

// The list of a filter list property in `style` (null: none); any other id reads the filter.
const FilterListRef& FilterListOf(const ComputedStyle& style, int32_t property);
// Whether two lists hold equal operations in order (a null list holds none).
bool FilterListsEqual(const FilterListRef& a, const FilterListRef& b);

// A style's list, each operation by ConvertFilterOperation with `zoom`; empty when one does not
// convert (a url() reference).
ConvertedValue ConvertFilterList(const FilterListRef& list, double zoom);

// Stores `list` as the style's filter (not the backdrop filter) when it holds other operations
// than the style's; an equal list leaves the style's groups unshared.
void SetFilterListIfChanged(ComputedStyle& style, const FilterListRef& list);

// Holds while the underlying value's entries have the kinds they had, in order.
class UnderlyingFilterKindsGuard final : public ConversionGuard {
 public:
  // `parts`: the underlying value's part list (null when there was no underlying list).
  explicit UnderlyingFilterKindsGuard(base::RefPtr<FixedPart> parts) : parts_(std::move(parts)) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  base::RefPtr<FixedPart> parts_;
};

// Holds while the parent style's list of the property equals the one converted.
class InheritedFilterListGuard final : public ConversionGuard {
 public:
  InheritedFilterListGuard(int32_t property, FilterListRef parent_list)
      : property_(property), parent_list_(std::move(parent_list)) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  int32_t property_;
  // Shared with the parent: a shared list is never written in place.
  FilterListRef parent_list_;
};

class FilterListInterpolator final : public StylePropertyInterpolator {
 public:
  explicit FilterListInterpolator(const AnimatedPropertyKey& key)
      : StylePropertyInterpolator(key) {}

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

#endif  // ENGINE_ANIMATION_INTERPOLATION_FILTER_LIST_INTERPOLATOR_H_
