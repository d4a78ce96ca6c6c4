/*
 * Converts whole filter lists for animation, mixes and adds them entry by entry, and writes the
 * result into the style. A converted list is a MixList and a FixedPartList of equal length, where
 * index i of both describes the same operation; the code that builds or extends one keeps them in
 * step, and ApplyToStyle gives up when the sizes differ. MergeSingles pairs two keyframes,
 * Composite adds a value onto the underlying list, and both require the kinds to agree over the
 * shared positions. The guards tie a cached conversion to the underlying or parent list it was
 * made from.
 */
#include "engine/animation/interpolation/filter_list_interpolator.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/animation/interpolation/filter_conversions.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/style_value.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

namespace {

using runtime_base::FilterOperation;

// The static empty vector lets a null list be read by reference like any other, so callers need no
// null check. Otherwise the reference points into `list` and lives no longer than that list.
const std::vector<FilterOperation>& OperationsOf(const FilterListRef& list) {
  static const std::vector<FilterOperation> kNone;
  return list ? list->operations : kNone;
}

// Gives 0 both for an empty list and for a value that is no list; callers that must tell these
// apart check the mix value themselves.
size_t SizeOf(const ConvertedValue& value) {
  return value.mix != nullptr && value.mix->IsList() ? value.mix->AsList().size() : 0;
}

// The part list of a converted list (null when it has none).
const FixedPartList* PartsOf(const FixedPart* fixed) {
  // The tag is compared first because the cast itself checks nothing.
  if (fixed == nullptr || fixed->KindTag() != FixedPartList::Tag()) return nullptr;
  return static_cast<const FixedPartList*>(fixed);
}

// The entry part `index` of a part list; null when it is missing or of another kind.
const FilterEntryPart* EntryAt(const FixedPartList* parts, size_t index) {
  if (parts == nullptr || index >= parts->size()) return nullptr;
  const FixedPart* part = parts->Get(index);
  if (part == nullptr || part->KindTag() != FilterEntryPart::Tag()) return nullptr;
  return static_cast<const FilterEntryPart*>(part);
}

// Whether the first `count` entries of two part lists are of the same kinds.
bool KindsAgree(const FixedPartList* a, const FixedPartList* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const FilterEntryPart* x = EntryAt(a, i);
    const FilterEntryPart* y = EntryAt(b, i);
    // A missing or foreign part counts as a disagreement. With a count of 0 the loop does not run,
    // so an empty list agrees with every other list.
    if (x == nullptr || y == nullptr || x->kind() != y->kind()) return false;
  }
  return true;
}

// A converted value with no entries, unlike `{}`, which means that nothing was converted. This is
// what lets `none` mix with a longer list.
ConvertedValue EmptyList() { return {std::make_unique<MixList>(), FixedPartList::Create({})}; }

// MutableExtra() takes the group for writing, so call this only once a write is certain.
FilterListRef& MutableFilterListSlot(ComputedStyle& style, int32_t property) {
  return property == kPropertyBackdropFilter ? style.MutableExtra()->backdrop_filter
                                             : style.MutableExtra()->filter;
}

}  // namespace

const FilterListRef& FilterListOf(const ComputedStyle& style, int32_t property) {
  return property == kPropertyBackdropFilter ? style.extra().backdrop_filter : style.extra().filter;
}

bool FilterListsEqual(const FilterListRef& a, const FilterListRef& b) {
  // The same list needs no comparison of its operations, and a null list equals one that is
  // present but empty.
  return a.get() == b.get() || OperationsOf(a) == OperationsOf(b);
}

ConvertedValue ConvertFilterList(const FilterListRef& list, double zoom) {
  const std::vector<FilterOperation>& operations = OperationsOf(list);
  auto items = std::make_unique<MixList>(operations.size());
  std::vector<base::RefPtr<FixedPart>> parts(operations.size());
  for (size_t i = 0; i < operations.size(); ++i) {
    ConvertedValue entry = ConvertFilterOperation(operations[i], zoom);
    // One entry that does not convert fails the whole list; leaving it out would shift the
    // positions that mixing relies on.
    if (!entry) return {};
    items->Set(i, std::move(entry.mix));
    parts[i] = std::move(entry.fixed);
  }
  return {std::move(items), FixedPartList::Create(std::move(parts))};
}

void SetFilterListIfChanged(ComputedStyle& style, const FilterListRef& list) {
  // Compared through the const accessor, before MutableExtra() takes the group for writing.
  if (FilterListsEqual(style.extra().filter, list)) return;
  // None is kept as no list, as the style engine keeps it.
  style.MutableExtra()->filter = OperationsOf(list).empty() ? FilterListRef() : list;
}

// --- Guards ---

bool UnderlyingFilterKindsGuard::IsStillValid(const InterpolationContext&,
                                              const ConvertedValue& underlying) const {
  const FixedPartList* stored = PartsOf(parts_.get());
  const FixedPartList* current = underlying ? PartsOf(underlying.fixed.get()) : nullptr;
  // True only when both are null: the guard holds while there is still no list, and fails once one
  // appears or goes away.
  if (stored == nullptr || current == nullptr) return stored == current;
  // The sizes are compared first because KindsAgree looks at a common prefix; blur against blur
  // sepia would otherwise pass.
  return stored->size() == current->size() && KindsAgree(stored, current, stored->size());
}

bool InheritedFilterListGuard::IsStillValid(const InterpolationContext& context,
                                            const ConvertedValue&) const {
  // Without a parent style there is nothing to compare with, so the guard does not hold.
  if (context.state == nullptr || context.state->parent_style() == nullptr) return false;
  return FilterListsEqual(FilterListOf(*context.state->parent_style(), property_), parent_list_);
}

// --- The interpolator ---

ConvertedValue FilterListInterpolator::ConvertNeutral(const ConvertedValue& underlying,
                                                      ConversionGuardList& guards) const {
  // The neutral value adds nothing to the underlying list, so it has the underlying's kinds.
  guards.push_back(
      std::make_unique<UnderlyingFilterKindsGuard>(underlying ? underlying.fixed : nullptr));
  // The guard is already in place, so this empty result too is tied to the state of the underlying
  // list.
  if (!underlying || PartsOf(underlying.fixed.get()) == nullptr) return {};
  // Zero is neutral for adding, unlike the entries of CreateNeutralFilterEntry: over an underlying
  // brightness of 2 this adds 0, where the neutral entry would add 1.
  return {underlying.mix->CloneAndZero(), underlying.fixed};
}

ConvertedValue FilterListInterpolator::ConvertInitial(const StyleResolutionState&,
                                                      ConversionGuardList&) const {
  // The initial style does not depend on the element, so no guard is needed, and its lengths are
  // taken at zoom 1.
  return ConvertFilterList(FilterListOf(ComputedStyle::InitialStyle(), PropertyIdOfKey()), 1);
}

ConvertedValue FilterListInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                      ConversionGuardList& guards) const {
  const ComputedStyle* parent = state.parent_style();
  if (parent == nullptr) return {};
  const FilterListRef& list = FilterListOf(*parent, PropertyIdOfKey());
  // Added before the conversion, so that a parent list that fails to convert, such as one with
  // url(), is watched as well.
  guards.push_back(std::make_unique<InheritedFilterListGuard>(PropertyIdOfKey(), list));
  const double zoom = state.style() != nullptr ? state.style()->EffectiveZoom() : 1;
  return ConvertFilterList(list, zoom);
}

ConvertedValue FilterListInterpolator::ConvertValue(const StyleValue& value,
                                                    const StyleResolutionState*,
                                                    ConversionGuardList&) const {
  if (value.IsA(StyleValueClass::kIdentifier)) {
    // `none` is the one keyword that stands for a list here; any other identifier does not
    // convert.
    if (To<IdentifierStyleValue>(value).keyword() != kKeywordNone) return {};
    return EmptyList();
  }
  if (!value.IsA(StyleValueClass::kList)) return {};
  const auto& list = To<StyleValueList>(value);
  auto items = std::make_unique<MixList>(list.size());
  std::vector<base::RefPtr<FixedPart>> parts(list.size());
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (list.item(i) == nullptr) return {};
    ConvertedValue entry = ConvertFilterValue(*list.item(i));
    if (!entry) return {};
    items->Set(i, std::move(entry.mix));
    parts[i] = std::move(entry.fixed);
  }
  return {std::move(items), FixedPartList::Create(std::move(parts))};
}

// Takes both values over and returns them as a pair with one part list. From grayscale(1)
// sepia(0.8) to grayscale(0), the end gains a neutral sepia of 0, so halfway the sepia is 0.4. An
// empty result means that the two do not mix pairwise.
ConvertedPair FilterListInterpolator::MergeSingles(ConvertedValue start, ConvertedValue end) const {
  const size_t n = SizeOf(start);
  const size_t m = SizeOf(end);
  if (start.mix == nullptr || !start.mix->IsList() || end.mix == nullptr || !end.mix->IsList()) {
    return {};
  }
  const FixedPartList* start_parts = PartsOf(start.fixed.get());
  const FixedPartList* end_parts = PartsOf(end.fixed.get());
  // Only the positions both lists have are compared; the rest of the longer list is matched by
  // neutral entries below.
  if (!KindsAgree(start_parts, end_parts, std::min(n, m))) return {};
  if (n == m) return {std::move(start.mix), std::move(end.mix), std::move(start.fixed)};
  // The shorter list goes on with the neutral entries of the longer one's kinds.
  ConvertedValue& shorter = n < m ? start : end;
  // Naming the sides by length lets one loop serve both directions, while `start` and `end` keep
  // their places for the return.
  ConvertedValue& longer = n < m ? end : start;
  const FixedPartList* longer_parts = n < m ? end_parts : start_parts;
  const size_t short_size = std::min(n, m);
  const size_t long_size = std::max(n, m);
  auto extended = std::make_unique<MixList>(long_size);
  MixList& old_items = shorter.mix->AsList();
  for (size_t i = 0; i < long_size; ++i) {
    if (i < short_size) {
      // Take() moves the entry out of the old list. Giving up later in the loop does no harm to
      // the caller, as both values belong to this function.
      extended->Set(i, old_items.Take(i));
      continue;
    }
    const FilterEntryPart* part = EntryAt(longer_parts, i);
    std::unique_ptr<MixValue> neutral = part != nullptr ? CreateNeutralFilterEntry(*part) : nullptr;
    if (neutral == nullptr) return {};
    extended->Set(i, std::move(neutral));
  }
  // This destroys the list `old_items` refers to, so it has to come after the loop.
  shorter.mix = std::move(extended);
  // The longer list's parts are returned because they alone describe every entry of the extended
  // list.
  return {std::move(start.mix), std::move(end.mix), std::move(longer.fixed)};
}

ConvertedValue FilterListInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  // The style's own zoom is divided out, so its lengths can mix with those of keyframes.
  return ConvertFilterList(FilterListOf(style, PropertyIdOfKey()), style.EffectiveZoom());
}

void FilterListInterpolator::Composite(UnderlyingSlot& slot, double underlying_fraction,
                                       const ConvertedValue& value, double) const {
  // The kinds are checked on a read-only view; the slot's value is taken for writing only when the
  // lists can be added.
  const ConvertedValue& underlying = UnderlyingSlot::Value(slot);
  const FixedPartList* underlying_parts = underlying ? PartsOf(underlying.fixed.get()) : nullptr;
  const FixedPartList* value_parts = PartsOf(value.fixed.get());
  const size_t n = SizeOf(underlying);
  const size_t m = SizeOf(value);
  // Lists whose kinds differ somewhere cannot be added: the value replaces the underlying one.
  if (underlying_parts == nullptr || value_parts == nullptr ||
      !KindsAgree(underlying_parts, value_parts, std::min(n, m))) {
    UnderlyingSlot::Replace(slot, this, &value);
    return;
  }
  ConvertedValue& own = UnderlyingSlot::MutableValue(slot);
  MixList& items = own.mix->AsList();
  const MixList& value_items = value.mix->AsList();
  for (size_t i = 0; i < std::min(n, m); ++i) {
    // The sum is not clamped here: opacity 0.8 added to 0.8 at fraction 1 gives 1.6, which
    // ApplyToStyle turns into 1.
    items.Get(i).ScaleAndAdd(underlying_fraction, value_items.Get(i));
  }
  // Entries only the underlying list has stay as they are; entries only the value has are
  // taken from it, with its part list.
  if (m <= n) return;
  auto longer = std::make_unique<MixList>(m);
  for (size_t i = 0; i < m; ++i) {
    // Underlying entries, already added to above, are moved over; the value is const, so its extra
    // entries are cloned. They go in without being scaled.
    longer->Set(i, i < n ? items.Take(i) : value_items.Get(i).Clone());
  }
  own.mix = std::move(longer);
  // The part list must grow along with the items, or ApplyToStyle would find two different sizes
  // and write nothing.
  own.fixed = value.fixed;
}

void FilterListInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                                          StyleResolutionState& state) const {
  ComputedStyle* style = state.style();
  const FixedPartList* parts = PartsOf(fixed);
  if (style == nullptr || !mix.IsList() || parts == nullptr) return;
  const MixList& items = mix.AsList();
  if (parts->size() != items.size()) return;
  // The operations are collected apart from the style, so an entry that cannot be built leaves the
  // style as it was.
  std::vector<FilterOperation> operations(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const FilterEntryPart* part = EntryAt(parts, i);
    if (part == nullptr || !CreateFilterOperation(items.Get(i), *part, state, &operations[i])) {
      return;
    }
  }
  // An unchanged list is not written, so the style's groups stay shared.
  const int32_t property = PropertyIdOfKey();
  if (OperationsOf(FilterListOf(*style, property)) == operations) return;
  // Taken only after the comparison, as this call makes the extra group writable.
  FilterListRef& slot = MutableFilterListSlot(*style, property);
  if (operations.empty()) {
    // None is kept as no list, as the style engine keeps it.
    slot = FilterListRef();
    return;
  }
  // MutableList() readies the slot's list for writing. A list shared with others must not change
  // in place, since InheritedFilterListGuard compares against the reference it holds.
  runtime_base::FilterOperationList::MutableList(&slot)->operations = std::move(operations);
}

}  // namespace engine
