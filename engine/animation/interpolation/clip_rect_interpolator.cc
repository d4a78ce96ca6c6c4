/*
 * Turns clip rectangles into four mixable entries plus a fixed part of auto flags, and writes a
 * mixed result back into a style. Every successful conversion produces both halves, and the flags
 * decide what happens next: MergeSingles pairs only values with equal flags, Composite adds only
 * onto equal flags, and ApplyToStyle uses them to tell an auto edge from a length. A clip that is
 * auto as a whole has no list form, so converting it gives an empty value, which the guards read
 * back as the auto flags. List positions run top, right, bottom, left, and kListSides maps them to
 * the sides of a stored box.
 */
#include "engine/animation/interpolation/clip_rect_interpolator.h"

#include <memory>
#include <utility>

#include "engine/animation/interpolation/length_mixing.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/style_value.h"
#include "runtime_base/style/style_group_access.h"

namespace engine {

using runtime_base::Length;
using runtime_base::LengthEdges;

namespace {

// The box side of each list position: top, right, bottom, left.
constexpr int kListSides[4] = {runtime_base::kTopSide, runtime_base::kRightSide,
                               runtime_base::kBottomSide, runtime_base::kLeftSide};

bool IsAutoClip(const runtime_base::ComputedStyle& style) { return (style.rect().flags & 1u) != 0; }

// The flags of a converted value: its part's, or those of an auto clip when it has none.
ClipAutoFlags FlagsOf(const ConvertedValue& value) {
  // An empty value is what converting an auto clip returns, so reading it as kAutoClipFlags lets
  // the neutral conversion and its guard treat "nothing underneath" and "auto underneath" alike.
  const ClipAutoFlagsPart* part = value ? ClipAutoFlagsPart::From(value.fixed.get()) : nullptr;
  return part != nullptr ? part->flags() : kAutoClipFlags;
}

// The size check also turns away the empty list that stands for an auto edge, so a list that
// disagrees with its flags is not read as a length.
bool IsLengthMix(const MixValue& entry) {
  return entry.IsList() && entry.AsList().size() == LengthComponentCount;
}

}  // namespace

// The address of the function's static identifies the kind: it is the same on each call and shared
// by no other object, so comparing pointers is enough before the downcast in From.
const void* ClipAutoFlagsPart::Tag() {
  static const char kMarker = 0;
  return &kMarker;
}

const ClipAutoFlagsPart* ClipAutoFlagsPart::From(const FixedPart* part) {
  if (part == nullptr || part->KindTag() != Tag()) return nullptr;
  return static_cast<const ClipAutoFlagsPart*>(part);
}

// For a box with top auto and the other edges 5px, 6px and 7px, the list is [empty, 5px, 6px, 7px]
// and the flags are {0, 1, 0, 0, 0}.
ConvertedValue ConvertClipBox(const LengthEdges& box, float zoom) {
  auto list = std::make_unique<MixList>(4);
  ClipAutoFlags flags{};
  for (int i = 0; i < 4; ++i) {
    const Length& edge = box[kListSides[i]];
    if (edge.IsAuto()) {
      // Slot 0 belongs to the clip as a whole, so the flag of list position i sits at i + 1.
      flags[i + 1] = 1;
      // The empty list keeps the position filled, so the list has four entries whichever edges are
      // auto, as ApplyToStyle requires.
      list->Set(i, std::make_unique<MixList>());
      continue;
    }
    ConvertedValue length = LengthMixing::ConvertLength(edge, zoom);
    // One edge that does not convert drops the whole box; a partly filled list is not returned.
    if (!length) return {};
    list->Set(i, std::move(length.mix));
  }
  return {std::move(list), base::MakeRefCounted<ClipAutoFlagsPart>(flags)};
}

// For an auto clip the stored edges are not looked at, so two auto clips compare equal even when
// their boxes differ.
ClipAutoFlags ClipAutoFlagsOfStyle(const runtime_base::ComputedStyle& style) {
  if (IsAutoClip(style)) return kAutoClipFlags;
  ClipAutoFlags flags{};
  for (int i = 0; i < 4; ++i) flags[i + 1] = style.rect().clip[kListSides[i]].IsAuto() ? 1 : 0;
  return flags;
}

// --- Guards ---

bool UnderlyingClipFlagsGuard::IsStillValid(const InterpolationContext&,
                                            const ConvertedValue& underlying) const {
  return FlagsOf(underlying) == flags_;
}

bool InheritedClipFlagsGuard::IsStillValid(const InterpolationContext& context,
                                           const ConvertedValue&) const {
  // Without a parent style there is nothing to compare with, so the conversion counts as outdated.
  if (context.state == nullptr || context.state->parent_style() == nullptr) return false;
  return ClipAutoFlagsOfStyle(*context.state->parent_style()) == flags_;
}

// --- ClipRectInterpolator ---

ConvertedValue ClipRectInterpolator::ConvertNeutral(const ConvertedValue& underlying,
                                                    ConversionGuardList& guards) const {
  const ClipAutoFlags flags = FlagsOf(underlying);
  // Added before the early return, so that a failed conversion is guarded too: once the underlying
  // clip stops being auto, the guard no longer holds and the failure is not kept.
  guards.push_back(std::make_unique<UnderlyingClipFlagsGuard>(flags));
  if (flags[0] != 0) return {};
  // Zero edges where the underlying clip has lengths, auto where it has auto.
  Length edges[4];
  for (int i = 0; i < 4; ++i) edges[i] = flags[i + 1] != 0 ? Length::Auto() : Length::Fixed(0);
  // Zoom 1 is enough here, since the edges are either auto or zero and zero is the same at every
  // zoom.
  return ConvertClipBox(LengthEdges::Create(edges[0], edges[1], edges[2], edges[3]), 1);
}

ConvertedValue ClipRectInterpolator::ConvertInitial(const StyleResolutionState&,
                                                    ConversionGuardList&) const {
  return {};
}

ConvertedValue ClipRectInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                    ConversionGuardList& guards) const {
  const runtime_base::ComputedStyle* parent = state.parent_style();
  if (parent == nullptr) return {};
  const ClipAutoFlags flags = ClipAutoFlagsOfStyle(*parent);
  // As in the neutral conversion, the guard comes before the auto check so that it covers the
  // failing result as well. It records flags only, not the lengths of the parent's edges.
  guards.push_back(std::make_unique<InheritedClipFlagsGuard>(flags));
  if (flags[0] != 0) return {};
  // The edges belong to the parent, so it is the parent's zoom that is taken out of them.
  return ConvertClipBox(parent->rect().clip, parent->EffectiveZoom());
}

ConvertedValue ClipRectInterpolator::ConvertValue(const StyleValue& value,
                                                  const StyleResolutionState*,
                                                  ConversionGuardList&) const {
  // A plain `auto` is an identifier and not a quad, so it ends here without a conversion.
  if (!value.IsA(StyleValueClass::kQuad)) return {};
  const auto& quad = To<QuadStyleValue>(value);
  auto list = std::make_unique<MixList>(4);
  ClipAutoFlags flags{};
  // The rectangle gives its edges top, right, bottom, left, the list order.
  for (int i = 0; i < 4; ++i) {
    const StyleValue* item = quad.side(i);
    if (item == nullptr) return {};
    if (item->IsA(StyleValueClass::kIdentifier) &&
        To<IdentifierStyleValue>(*item).keyword() == kKeywordAuto) {
      flags[i + 1] = 1;
      list->Set(i, std::make_unique<MixList>());
      continue;
    }
    // No zoom is passed for a parsed value, unlike the edges of a computed style in
    // ConvertClipBox.
    ConvertedValue length = LengthMixing::ConvertNumeric(*item);
    if (!length) return {};
    list->Set(i, std::move(length.mix));
  }
  return {std::move(list), base::MakeRefCounted<ClipAutoFlagsPart>(flags)};
}

ConvertedPair ClipRectInterpolator::MergeSingles(ConvertedValue start, ConvertedValue end) const {
  const ClipAutoFlagsPart* from = ClipAutoFlagsPart::From(start.fixed.get());
  const ClipAutoFlagsPart* to = ClipAutoFlagsPart::From(end.fixed.get());
  // The comparison has to come before the moves below, because `from` and `to` point into the
  // fixed parts of `start` and `end`. With equal flags, the start's part can serve for both ends.
  if (from == nullptr || to == nullptr || from->flags() != to->flags()) return {};
  return {std::move(start.mix), std::move(end.mix), std::move(start.fixed)};
}

ConvertedValue ClipRectInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  if (IsAutoClip(style)) return {};
  return ConvertClipBox(style.rect().clip, style.EffectiveZoom());
}

void ClipRectInterpolator::Composite(UnderlyingSlot& slot, double underlying_fraction,
                                     const ConvertedValue& value, double) const {
  const ClipAutoFlagsPart* under = ClipAutoFlagsPart::From(UnderlyingSlot::Value(slot).fixed.get());
  const ClipAutoFlagsPart* part = ClipAutoFlagsPart::From(value.fixed.get());
  if (!UnderlyingSlot::Value(slot) || under == nullptr || part == nullptr ||
      under->flags() != part->flags()) {
    // The slot then refers to `value` itself and not to a copy, so `value` has to outlive its use
    // through the slot.
    UnderlyingSlot::Replace(slot, this, &value);
    return;
  }
  // The underlying list is scaled and the new one added: a bottom edge of 3px at fraction 1 under
  // 30px gives 33px. Equal flags guarantee that empty lists meet empty lists.
  UnderlyingSlot::MutableValue(slot).mix->ScaleAndAdd(underlying_fraction, *value.mix);
}

void ClipRectInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                                        StyleResolutionState& state) const {
  const ClipAutoFlagsPart* part = ClipAutoFlagsPart::From(fixed);
  runtime_base::ComputedStyle* style = state.style();
  if (part == nullptr || part->flags()[0] != 0 || !mix.IsList() || mix.AsList().size() != 4 ||
      style == nullptr) {
    return;
  }
  // Built aside and stored only when all four edges are done, so the early return for a malformed
  // entry leaves the style as it was.
  LengthEdges box;
  for (int i = 0; i < 4; ++i) {
    if (part->flags()[i + 1] != 0) {
      box[kListSides[i]] = Length::Auto();
      continue;
    }
    const MixValue& entry = mix.AsList().Get(i);
    if (!IsLengthMix(entry)) return;
    // Edges may be negative: a clip edge outside the box is kept as it is.
    box[kListSides[i]] = LengthMixing::CreateLength(entry, nullptr, state.conversion_data(), 0);
  }
  // The auto flag is tested along with the box: an auto clip may already hold equal edges, and
  // returning then would leave it auto.
  if (!IsAutoClip(*style) && LengthEdges::Equals(style->rect().clip, box)) return;
  // Write access is requested only after the comparison, so an unchanged clip leaves a group
  // shared with another style alone.
  runtime_base::ClipData* clip = runtime_base::StyleDataRef::Access48(style);
  // Clears the auto bit alone; the other bits of `flags` keep their values.
  clip->flags = static_cast<uint8_t>(clip->flags & ~1u);
  LengthEdges::Assign(&clip->clip, box);
}

}  // namespace engine
