/*
 * Interpolates a length that carries two on/off flags. Each conversion, whatever its source,
 * yields a length mix plus a fixed part that wraps the length's own fixed part together with the
 * flags. Merging and compositing work on the lengths only when the flags of both sides agree;
 * otherwise merging fails and compositing replaces the underlying value. Conversions that take
 * their flags from the underlying value or the parent style leave a guard that compares those
 * flags later. Applying unwraps the part again and writes length and flags separately, each only
 * if it differs.
 */
#include "engine/animation/interpolation/flagged_length_interpolator.h"

#include <memory>
#include <utility>
#include <vector>

#include "engine/animation/interpolation/length_mixing.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/style_value.h"
#include "runtime_base/style/style_group_access.h"

namespace engine {

using runtime_base::Length;

namespace {

// Null stands both for a failed conversion and for a fixed part of another kind, so callers need a
// single check.
const FlaggedLengthPart* PartOf(const ConvertedValue& value) {
  return value ? FlaggedLengthPart::From(value.fixed.get()) : nullptr;
}

// `length` converted with `zoom`, its part wrapped with `flags`; no conversion for a length that
// does not mix.
ConvertedValue ConvertFlagged(const Length& length, float zoom, const LengthFlags& flags) {
  ConvertedValue converted = LengthMixing::ConvertLength(length, zoom);
  if (!converted) return {};
  // The length's own part moves inside the wrapper, because a converted value has room for just
  // one fixed part.
  converted.fixed = base::MakeRefCounted<FlaggedLengthPart>(std::move(converted.fixed), flags);
  return converted;
}

// Items that are not identifiers give 0, which has to differ from both flag keywords so that such
// items reach the length branch of ConvertValue.
int32_t KeywordOfItem(const StyleValue& item) {
  return item.IsA(StyleValueClass::kIdentifier) ? To<IdentifierStyleValue>(item).keyword() : 0;
}

}  // namespace

// The address of the marker identifies the type; its value is irrelevant. It is static so that
// each call returns the same address.
const void* FlaggedLengthPart::Tag() {
  static const char kMarker = 0;
  return &kMarker;
}

// The tag has to be compared before the cast, which checks nothing itself.
const FlaggedLengthPart* FlaggedLengthPart::From(const FixedPart* part) {
  if (part == nullptr || part->KindTag() != Tag()) return nullptr;
  return static_cast<const FlaggedLengthPart*>(part);
}

// Turns the style's booleans into exactly 0 or 1, the same values ConvertValue stores, so that
// flags from either source can be compared directly.
LengthFlags FlaggedLengthFlagsOf(const runtime_base::ComputedStyle& style) {
  const runtime_base::InheritedExtraData& group = style.inherited_extra();
  return {group.text_indent_first_option ? 1 : 0, group.text_indent_second_option ? 1 : 0};
}

// Returning early on an equal length avoids asking for write access to the style's data group.
void SetFlaggedLength(runtime_base::ComputedStyle* style, const Length& length) {
  if (style->inherited_extra().text_indent == length) return;
  runtime_base::StyleDataRef::Access192(style)->text_indent = length;
}

// --- Guards ---

bool UnderlyingLengthFlagsGuard::IsStillValid(const InterpolationContext&,
                                              const ConvertedValue& underlying) const {
  const FlaggedLengthPart* part = PartOf(underlying);
  // Only the flags are compared: the neutral length is zero whatever the underlying length is.
  return part != nullptr && part->flags() == flags_;
}

bool InheritedLengthFlagsGuard::IsStillValid(const InterpolationContext& context,
                                             const ConvertedValue&) const {
  if (context.state == nullptr || context.state->parent_style() == nullptr) return false;
  return FlaggedLengthFlagsOf(*context.state->parent_style()) == flags_;
}

// --- FlaggedLengthInterpolator ---

ConvertedValue FlaggedLengthInterpolator::ConvertNeutral(const ConvertedValue& underlying,
                                                         ConversionGuardList& guards) const {
  // The flags come from the underlying value; without one of this kind there are none to take.
  const FlaggedLengthPart* part = PartOf(underlying);
  if (part == nullptr) return {};
  // The neutral value must carry the underlying flags, since Composite would otherwise replace the
  // underlying value with zero instead of adding zero to it. That makes the result depend on those
  // flags, hence the guard.
  guards.push_back(std::make_unique<UnderlyingLengthFlagsGuard>(part->flags()));
  return ConvertFlagged(Length::Fixed(0), 1, part->flags());
}

ConvertedValue FlaggedLengthInterpolator::ConvertInitial(const StyleResolutionState&,
                                                         ConversionGuardList&) const {
  // A zero length with both flags off depends on no style, so no guard is added.
  return ConvertFlagged(Length::Fixed(0), 1, LengthFlags());
}

ConvertedValue FlaggedLengthInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                         ConversionGuardList& guards) const {
  const runtime_base::ComputedStyle* parent = state.parent_style();
  if (parent == nullptr) return {};
  const LengthFlags flags = FlaggedLengthFlagsOf(*parent);
  // Added before the length is converted, so the guard is in the list even when the parent's
  // length does not convert.
  guards.push_back(std::make_unique<InheritedLengthFlagsGuard>(flags));
  // The parent's length goes with the parent's own zoom, not with that of the style being
  // resolved.
  return ConvertFlagged(parent->inherited_extra().text_indent, parent->EffectiveZoom(), flags);
}

// Keywords and length may come in any order: `hanging 10px each-line` gives both flags and a
// length of 10px. A repeated keyword just sets its flag again.
ConvertedValue FlaggedLengthInterpolator::ConvertValue(const StyleValue& value,
                                                       const StyleResolutionState*,
                                                       ConversionGuardList&) const {
  std::vector<const StyleValue*> items;
  if (value.IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(value);
    // The pointers are borrowed from the list and are used only within this call.
    for (uint32_t i = 0; i < list.size(); ++i) items.push_back(list.item(i));
  } else {
    items.push_back(&value);
  }
  LengthFlags flags;
  ConvertedValue length;
  for (const StyleValue* item : items) {
    // A missing item rejects the whole value, even if a length was already found.
    if (item == nullptr) return {};
    const int32_t keyword = KeywordOfItem(*item);
    if (keyword == kKeywordEachLine) {
      flags.first = 1;
    } else if (keyword == kKeywordHanging) {
      flags.second = 1;
    } else {
      // A later length replaces an earlier one (one that does not convert included).
      length = LengthMixing::ConvertNumeric(*item);
    }
  }
  // Reached without a length when there were only keywords or when the last length item did not
  // convert; flags alone make no value.
  if (!length) return {};
  length.fixed = base::MakeRefCounted<FlaggedLengthPart>(std::move(length.fixed), flags);
  return length;
}

// Returns an empty pair when either side is no flagged length or the flags differ. Flags are never
// mixed, so after this check the start's flags serve for both ends.
ConvertedPair FlaggedLengthInterpolator::MergeSingles(ConvertedValue start,
                                                      ConvertedValue end) const {
  const FlaggedLengthPart* from = PartOf(start);
  const FlaggedLengthPart* to = PartOf(end);
  if (from == nullptr || to == nullptr || !(from->flags() == to->flags())) return {};
  // One end with a percentage is enough: for 10px to 50% the values in between contain a
  // percentage part, so the merged part must carry the marker.
  const bool percent = from->inner() != nullptr || to->inner() != nullptr;
  auto part =
      base::MakeRefCounted<FlaggedLengthPart>(LengthMixing::PercentMarker(percent), from->flags());
  return {std::move(start.mix), std::move(end.mix), std::move(part)};
}

// Uses the same wrapped form as ConvertValue, so the result can be composited with keyframe values
// directly.
ConvertedValue FlaggedLengthInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  return ConvertFlagged(style.inherited_extra().text_indent, style.EffectiveZoom(),
                        FlaggedLengthFlagsOf(style));
}

void FlaggedLengthInterpolator::Composite(UnderlyingSlot& slot, double underlying_fraction,
                                          const ConvertedValue& value, double) const {
  const FlaggedLengthPart* under = PartOf(UnderlyingSlot::Value(slot));
  const FlaggedLengthPart* part = PartOf(value);
  if (under == nullptr || part == nullptr || !(under->flags() == part->flags())) {
    // Lengths with different flags cannot be added, so the value takes the slot over completely.
    UnderlyingSlot::Replace(slot, this, &value);
    return;
  }
  ConvertedValue& own = UnderlyingSlot::MutableValue(slot);
  // Takes its own reference to the inner part and copies the flags, because `under` points into
  // the fixed part that is replaced at the end of this method.
  base::RefPtr<FixedPart> inner(under->inner());
  const LengthFlags flags = under->flags();
  LengthMixing::CompositeItem(own.mix, inner, underlying_fraction, *value.mix, part->inner());
  // Wraps whatever CompositeItem left in `inner`, so the new part fits the combined length and
  // keeps the flags both sides share.
  own.fixed = base::MakeRefCounted<FlaggedLengthPart>(std::move(inner), flags);
}

void FlaggedLengthInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                                             StyleResolutionState& state) const {
  const FlaggedLengthPart* part = FlaggedLengthPart::From(fixed);
  runtime_base::ComputedStyle* style = state.style();
  // A part of another kind or a mix without the full set of length components leaves the style as
  // it was; the checks precede the first write.
  if (part == nullptr || style == nullptr || !mix.IsList() ||
      mix.AsList().size() != LengthComponentCount) {
    return;
  }
  SetFlaggedLength(style,
                   LengthMixing::CreateLength(mix, part->inner(), state.conversion_data(), 0));
  // Each flag is compared and written by itself, so a flag that already matches causes no write
  // access to the group.
  const LengthFlags now = FlaggedLengthFlagsOf(*style);
  if (now.first != part->flags().first) {
    runtime_base::StyleDataRef::Access192(style)->text_indent_first_option =
        part->flags().first != 0;
  }
  if (now.second != part->flags().second) {
    runtime_base::StyleDataRef::Access192(style)->text_indent_second_option =
        part->flags().second != 0;
  }
}

}  // namespace engine
