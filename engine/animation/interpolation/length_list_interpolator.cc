/*
 * Converts lists of lengths to mix values and back for one style property. Whatever the source,
 * ConvertEach builds a MixList with one entry per length and a FixedPartList whose indexes match
 * it; an empty ConvertedValue means failure and differs from a converted list of no entries.
 * Merging and compositing go to ListMixing, which handles the list shape and calls LengthMixing
 * for the entries. ApplyToStyle turns the result into a LengthVector and stores it. The guards
 * record what a conversion read, so that a later check can tell whether its result still holds.
 */
#include "engine/animation/interpolation/length_list_interpolator.h"

#include <utility>
#include <vector>

#include "engine/animation/interpolation/length_list_property_access.h"
#include "engine/animation/interpolation/length_mixing.h"
#include "engine/animation/interpolation/list_mixing.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/style_value.h"

namespace engine {

namespace {

using runtime_base::LengthVector;

// Gives 0 alike for no value, a mix that is not a list and an empty list. The value is tested
// first because an empty one has no mix to ask.
size_t CountOf(const ConvertedValue& value) {
  return value && value.mix->IsList() ? value.mix->AsList().size() : 0;
}

// Converts `count` entries with `convert`; one failure fails the whole list.
template <typename Convert>
ConvertedValue ConvertEach(size_t count, Convert convert) {
  // An empty list is a success with a null fixed part, so readers of the result must accept null
  // there.
  if (count == 0) return {std::make_unique<MixList>(), nullptr};
  auto list = std::make_unique<MixList>(count);
  std::vector<base::RefPtr<FixedPart>> parts(count);
  for (size_t i = 0; i < count; ++i) {
    ConvertedValue item = convert(i);
    // The entries converted so far are owned by the local list and parts, and are released on this
    // return.
    if (!item) return {};
    list->Set(i, std::move(item.mix));
    parts[i] = std::move(item.fixed);
  }
  return {std::move(list), FixedPartList::Create(std::move(parts))};
}

// Handed to ListMixing::Composite as its test of two entries' fixed parts. Lengths mix across
// units, so no pair is refused.
bool AnyPartsMatch(const FixedPart*, const FixedPart*) { return true; }

}  // namespace

ConvertedValue CreateNeutralLengthList(size_t count) {
  return ConvertEach(count, [](size_t) -> ConvertedValue {
    return {LengthMixing::CreateNeutral(), nullptr};
  });
}

ConvertedValue ConvertLengthVector(size_t count, const LengthVector& vector, float zoom) {
  // Asking for more entries than exist fails instead of reading past the end; asking for fewer
  // takes the leading ones.
  if (count > vector.size()) return {};
  return ConvertEach(count, [&](size_t i) {
    return LengthMixing::ConvertLength(vector[static_cast<uint32_t>(i)], zoom);
  });
}

ConvertedValue ConvertLengthValueList(size_t count, const StyleValueList& list) {
  if (count > list.size()) return {};
  return ConvertEach(count, [&](size_t i) -> ConvertedValue {
    const StyleValue* item = list.item(static_cast<uint32_t>(i));
    if (item == nullptr) return {};
    return LengthMixing::ConvertNumeric(*item);
  });
}

// Runs in the constructor body, when the base class already holds the key. Properties not named
// here, such as the object position, may go negative.
void LengthListInterpolator::Construct() {
  switch (PropertyIdOfKey()) {
    case kPropertyBorderBottomLeftRadius:
    case kPropertyBorderBottomRightRadius:
    case kPropertyBorderTopLeftRadius:
    case kPropertyBorderTopRightRadius:
    case kPropertyStrokeDasharray:
      value_range_ = kValueRangeNonNegative;
      break;
    default:
      value_range_ = kValueRangeAll;
      break;
  }
}

ConvertedValue LengthListInterpolator::ConvertNeutral(const ConvertedValue& underlying,
                                                      ConversionGuardList& guards) const {
  size_t count = CountOf(underlying);
  // The guard is added before the early return so that a failure is tracked too: if the underlying
  // list later gains entries, the recorded 0 no longer matches.
  guards.push_back(std::make_unique<UnderlyingLengthCountGuard>(count));
  if (count == 0) return {};
  return CreateNeutralLengthList(count);
}

ConvertedValue LengthListInterpolator::ConvertInitial(const StyleResolutionState&,
                                                      ConversionGuardList&) const {
  LengthVector lengths;
  if (!GetLengthListProperty(PropertyIdOfKey(), ComputedStyle::InitialStyle(), &lengths) ||
      lengths.empty()) {
    return {};
  }
  // The zoom is 1 because the initial style is read unscaled. The result depends on nothing that
  // changes, so no guard is added.
  return ConvertLengthVector(lengths.size(), lengths, 1);
}

ConvertedValue LengthListInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                      ConversionGuardList& guards) const {
  const ComputedStyle* parent = state.parent_style();
  if (parent == nullptr) return {};
  int32_t property = PropertyIdOfKey();
  LengthVector lengths;
  bool read = GetLengthListProperty(property, *parent, &lengths);
  // Added even when the parent's list is empty or unreadable, so that this outcome is also dropped
  // once the parent gains lengths. The guard takes its own copy, leaving the vector free for the
  // conversion below.
  guards.push_back(std::make_unique<InheritedLengthListGuard>(property, lengths));
  if (!read || lengths.empty()) return {};
  // Stored lengths include the parent's zoom: 20px under a zoom of 2 converts to 10.
  return ConvertLengthVector(lengths.size(), lengths, parent->EffectiveZoom());
}

ConvertedValue LengthListInterpolator::ConvertValue(const StyleValue& value,
                                                    const StyleResolutionState*,
                                                    ConversionGuardList&) const {
  // The check must come before the cast below; a lone keyword, for instance, is not a list and
  // yields nothing.
  if (!value.IsA(StyleValueClass::kList)) return {};
  const auto& list = static_cast<const StyleValueList&>(value);
  return ConvertLengthValueList(list.size(), list);
}

ConvertedPair LengthListInterpolator::MergeSingles(ConvertedValue start, ConvertedValue end) const {
  return ListMixing::MergeSingles(std::move(start), std::move(end), ListMixing::kRepeat,
                                  &LengthMixing::MergeSingles);
}

ConvertedValue LengthListInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  LengthVector lengths;
  // A style without lengths gives no underlying value at all, which CountOf then reports as 0.
  if (!GetLengthListProperty(PropertyIdOfKey(), style, &lengths) || lengths.empty()) return {};
  return ConvertLengthVector(lengths.size(), lengths, style.EffectiveZoom());
}

void LengthListInterpolator::Composite(UnderlyingSlot& slot, double underlying_fraction,
                                       const ConvertedValue& value, double) const {
  // Uses the same kRepeat as MergeSingles, so an underlying list of another length is matched up
  // by the same rule as two keyframes are.
  ListMixing::Composite(slot, underlying_fraction, this, value, ListMixing::kRepeat, &AnyPartsMatch,
                        &LengthMixing::CompositeItem);
}

void LengthListInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                                          StyleResolutionState& state) const {
  const MixList& list = mix.AsList();
  // The tag is compared before the downcast; a missing or foreign fixed part leaves parts null,
  // and each entry is then built without one.
  const auto* parts = fixed != nullptr && fixed->KindTag() == FixedPartList::Tag()
                          ? static_cast<const FixedPartList*>(fixed)
                          : nullptr;
  LengthVector lengths;
  for (size_t i = 0; i < list.size(); ++i) {
    const FixedPart* part = parts != nullptr && i < parts->size() ? parts->Get(i) : nullptr;
    // The value range takes effect at this step: for dashes, an entry mixed to -4 is stored as 0.
    lengths.Append(
        LengthMixing::CreateLength(list.Get(i), part, state.conversion_data(), value_range_));
  }
  SetLengthListProperty(PropertyIdOfKey(), state.style(), lengths);
}

bool InheritedLengthListGuard::IsStillValid(const InterpolationContext& context,
                                            const ConvertedValue&) const {
  const ComputedStyle* parent = context.state != nullptr ? context.state->parent_style() : nullptr;
  LengthVector now;
  // A list that cannot be read counts as empty.
  if (parent != nullptr && !GetLengthListProperty(property_, *parent, &now)) now.Clear();
  // LengthRangesEqual gets an end only for the first range, so the sizes must agree before it is
  // called.
  if (now.size() != lengths_.size()) return false;
  // Two empty lists are equal, and returning here avoids taking the address of entry 0 in an empty
  // vector.
  if (now.empty()) return true;
  const runtime_base::Length* first = &lengths_.items()[0];
  return runtime_base::LengthRangesEqual(first, first + lengths_.size(), &now.items()[0]);
}

bool UnderlyingLengthCountGuard::IsStillValid(const InterpolationContext&,
                                              const ConvertedValue& underlying) const {
  // Only the count matters, since the neutral entries are zeros whatever lengths the underlying
  // list holds.
  return CountOf(underlying) == count_;
}

}  // namespace engine
