/*
 * Interpolates box-shadow and text-shadow as lists, choosing the style field by the property of
 * the key. Style values and the lists of computed styles become a mix list with a parallel list of
 * inset or normal parts, one per shadow. Merging and compositing leave the pairing of entries to
 * ListMixing, with shadow callbacks that judge and combine each pair. ApplyToStyle rebuilds the
 * shadows and writes them only if they differ from what the style holds. Guards tell when a
 * conversion based on the parent or on the underlying value is out of date.
 */
#include "engine/animation/interpolation/shadow_list_interpolator.h"

#include <utility>
#include <vector>

#include "engine/animation/interpolation/computed_value_snapshots.h"
#include "engine/animation/interpolation/list_mixing.h"
#include "engine/animation/interpolation/shadow_conversions.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/style_value.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

namespace {

// A null list counts as an empty one, so callers need not tell the two apart.
size_t SizeOf(const ShadowListRef& list) { return list ? list->shadows.size() : 0; }

// Answers null both for an absent part and for one of another kind, which lets callers treat the
// two alike.
const FixedPartList* PartsOf(const FixedPart* fixed) {
  if (fixed == nullptr || fixed->KindTag() != FixedPartList::Tag()) return nullptr;
  return static_cast<const FixedPartList*>(fixed);
}

// The value for "none": an empty list without parts. BuildShadowList turns it back into a null
// list.
ConvertedValue NoShadows() { return {std::make_unique<MixList>(), nullptr}; }

// Fits CompositeShadowEntry to the callback ListMixing expects and changes the underlying entry in
// place. The parts go unread, as comparing them is left to ShadowStylePartsMatch.
void CompositeEntry(std::unique_ptr<MixValue>& underlying_mix, base::RefPtr<FixedPart>&,
                    double underlying_fraction, const MixValue& value, const FixedPart*) {
  CompositeShadowEntry(*underlying_mix, underlying_fraction, value.AsList());
}

}  // namespace

// Every property other than text-shadow gets the box shadows, so a caller that may hold another id
// must check it first. The reference points into the style and lasts no longer than it does.
const ShadowListRef& ShadowListOf(const ComputedStyle& style, int32_t property) {
  return property == kPropertyTextShadow ? style.inherited_extra().text_shadows
                                         : style.extra().box_shadows;
}

bool ShadowListsEqual(const ShadowListRef& a, const ShadowListRef& b) {
  if (a.get() == b.get()) return true;
  if (SizeOf(a) != SizeOf(b)) return false;
  // The size test comes first because either list may be null when both sizes are 0; only
  // non-empty lists are dereferenced.
  return SizeOf(a) == 0 || ShadowRangesEqual(a->shadows.data(), b->shadows.data(), SizeOf(a));
}

ConvertedValue ConvertShadowList(const ShadowListRef& list, double zoom) {
  const size_t size = SizeOf(list);
  if (size == 0) return NoShadows();
  auto items = std::make_unique<MixList>(size);
  // parts[i] belongs to items[i]; BuildShadowList relies on both having the same length.
  std::vector<base::RefPtr<FixedPart>> parts(size);
  for (size_t i = 0; i < size; ++i) {
    ConvertedValue shadow = ConvertShadowData(list->shadows[i], zoom);
    items->Set(i, std::move(shadow.mix));
    parts[i] = std::move(shadow.fixed);
  }
  return {std::move(items), FixedPartList::Create(std::move(parts))};
}

// A null result has two meanings, no shadows or parts that do not fit. ApplyToStyle tells them
// apart by whether the mix list is empty.
ShadowListRef BuildShadowList(const MixValue& mix, const FixedPart* fixed,
                              const StyleResolutionState& state) {
  if (!mix.IsList() || mix.AsList().size() == 0) return {};
  const MixList& items = mix.AsList();
  const FixedPartList* parts = PartsOf(fixed);
  if (parts == nullptr || parts->size() != items.size()) return {};
  std::vector<runtime_base::ShadowRecord> shadows;
  shadows.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const FixedPart* part = parts->Get(i);
    // The tag has to be checked before the cast. One foreign part gives up the whole list rather
    // than dropping a single shadow.
    if (part == nullptr || part->KindTag() != ShadowStylePart::Tag()) return {};
    shadows.push_back(
        CreateShadowData(items.Get(i), *static_cast<const ShadowStylePart*>(part), state));
  }
  ShadowListRef list = ShadowListRef::Create();
  runtime_base::ShadowRecordList::MutableAccess(&list)->shadows = std::move(shadows);
  return list;
}

// --- Guards ---

bool InheritedShadowListGuard::IsStillValid(const InterpolationContext& context,
                                            const ConvertedValue&) const {
  // Without a parent style there is nothing to compare, so the guard fails and the conversion is
  // not reused.
  if (context.state == nullptr || context.state->parent_style() == nullptr) return false;
  return ShadowListsEqual(ShadowListOf(*context.state->parent_style(), property_), parent_list_);
}

bool UnderlyingShadowStylesGuard::IsStillValid(const InterpolationContext&,
                                               const ConvertedValue& underlying) const {
  const FixedPartList* stored = PartsOf(parts_.get());
  const FixedPartList* current = underlying ? PartsOf(underlying.fixed.get()) : nullptr;
  // Both absent is a match; only one absent is not.
  if (stored == nullptr || current == nullptr) return stored == current;
  if (stored->size() != current->size()) return false;
  for (size_t i = 0; i < stored->size(); ++i) {
    // Only the styles are compared, not lengths or colours: stored [normal, inset] against current
    // [inset, normal] fails, while a changed blur passes.
    if (!ShadowStylePartsMatch(stored->Get(i), current->Get(i))) return false;
  }
  return true;
}

// --- The interpolator ---

ConvertedValue ShadowListInterpolator::ConvertNeutral(const ConvertedValue& underlying,
                                                      ConversionGuardList& guards) const {
  // Added before the early return, so a neutral conversion that fails is also tied to the
  // underlying parts it saw.
  guards.push_back(
      std::make_unique<UnderlyingShadowStylesGuard>(underlying ? underlying.fixed : nullptr));
  if (!underlying || !underlying.mix->IsList()) return {};
  // The zeroed copy keeps the number of shadows and their parts, so it lines up with the
  // underlying list: one inset shadow with x 4 gives one inset shadow with x 0.
  return {underlying.mix->CloneAndZero(), underlying.fixed};
}

// The initial value is no shadows whatever the state, so no guard is needed.
ConvertedValue ShadowListInterpolator::ConvertInitial(const StyleResolutionState&,
                                                      ConversionGuardList&) const {
  return NoShadows();
}

ConvertedValue ShadowListInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                      ConversionGuardList& guards) const {
  const ComputedStyle* parent = state.parent_style();
  if (parent == nullptr) return {};
  const ShadowListRef& list = ShadowListOf(*parent, PropertyIdOfKey());
  guards.push_back(std::make_unique<InheritedShadowListGuard>(PropertyIdOfKey(), list));
  // The parent's lengths carry the parent's zoom, so that is the zoom to divide out, not the one
  // of the style being built.
  return ConvertShadowList(list, parent->EffectiveZoom());
}

ConvertedValue ShadowListInterpolator::ConvertValue(const StyleValue& value,
                                                    const StyleResolutionState*,
                                                    ConversionGuardList&) const {
  if (value.IsA(StyleValueClass::kIdentifier)) {
    // "none" is the only keyword accepted; any other leaves the conversion empty.
    if (To<IdentifierStyleValue>(value).keyword() != kKeywordNone) return {};
    return NoShadows();
  }
  if (!value.IsA(StyleValueClass::kList)) return {};
  const auto& list = To<StyleValueList>(value);
  if (list.size() == 0) return NoShadows();
  auto items = std::make_unique<MixList>(list.size());
  std::vector<base::RefPtr<FixedPart>> parts(list.size());
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (list.item(i) == nullptr) return {};
    ConvertedValue shadow = ConvertShadowValue(*list.item(i));
    // A single entry that does not convert fails the whole list, since a partial list would
    // animate different shadows from those declared.
    if (!shadow) return {};
    items->Set(i, std::move(shadow.mix));
    parts[i] = std::move(shadow.fixed);
  }
  return {std::move(items), FixedPartList::Create(std::move(parts))};
}

ConvertedPair ShadowListInterpolator::MergeSingles(ConvertedValue start, ConvertedValue end) const {
  if (start.mix == nullptr || !start.mix->IsList() || end.mix == nullptr || !end.mix->IsList()) {
    return {};
  }
  // The padding mode is the same one Composite passes, so lists of unequal length get the same
  // treatment in both. An inset entry paired with a normal one gets an empty pair from
  // MergeShadowEntries.
  return ListMixing::MergeSingles(std::move(start), std::move(end), ListMixing::kPad,
                                  MergeShadowEntries);
}

// Divides by the style's own zoom, so the underlying value is in the same unit as converted
// keyframes.
ConvertedValue ShadowListInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  return ConvertShadowList(ShadowListOf(style, PropertyIdOfKey()), style.EffectiveZoom());
}

void ShadowListInterpolator::Composite(UnderlyingSlot& slot, double underlying_fraction,
                                       const ConvertedValue& value, double) const {
  ListMixing::Composite(slot, underlying_fraction, this, value, ListMixing::kPad,
                        ShadowStylePartsMatch, CompositeEntry);
}

void ShadowListInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                                          StyleResolutionState& state) const {
  ComputedStyle* style = state.style();
  if (style == nullptr) return;
  const int32_t property = PropertyIdOfKey();
  // ShadowListOf would answer any other property with the box shadows, so the id is checked before
  // it is used.
  if (property != kPropertyBoxShadow && property != kPropertyTextShadow) return;
  ShadowListRef list = BuildShadowList(mix, fixed, state);
  // Shadows whose parts are not shadow parts build nothing: the style keeps what it has.
  if (!list && mix.IsList() && mix.AsList().size() != 0) return;
  // An unchanged list is not written, so the style's groups stay shared.
  if (ShadowListsEqual(ShadowListOf(*style, property), list)) return;
  // Mutable access is taken only here, after the comparison. An empty mix over a style that has
  // shadows arrives with a null list, and storing it clears them.
  if (property == kPropertyBoxShadow) {
    style->MutableExtra()->box_shadows = std::move(list);
  } else {
    style->MutableInheritedExtra()->text_shadows = std::move(list);
  }
}

}  // namespace engine
