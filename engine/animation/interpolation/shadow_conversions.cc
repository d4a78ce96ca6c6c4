/*
 * Converts one shadow, taken from a computed style or from a parsed style value, into a five-entry
 * mix list with a fixed inset or normal part, and builds a shadow record from that pair again.
 * Both directions index the list by the same constants. Zoom is divided out of computed lengths on
 * the way in and comes back through the state's conversion data on the way out. Merging demands
 * equal parts, while compositing works on the numbers alone.
 */
#include "engine/animation/interpolation/shadow_conversions.h"

#include <cmath>
#include <utility>

#include "engine/animation/interpolation/color_interpolator.h"
#include "engine/animation/interpolation/length_mixing.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/document_link_colors.h"
#include "engine/css/values/length_conversion.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/nodes/document.h"

namespace engine {

namespace {

// The order of a shadow's mix list.
constexpr size_t kShadowX = 0;
constexpr size_t kShadowY = 1;
constexpr size_t kShadowBlur = 2;
// The four lengths must stay at 0 to 3 in this order: ConvertShadowValue loops from kShadowX to
// here and uses the same index for the style value's member and the list entry.
constexpr size_t kShadowSpread = 3;
constexpr size_t kShadowColor = 4;
constexpr size_t kShadowEntryCount = 5;

// --- Colours ---

// A shadow's colour member: absent is the current colour; null when it is no colour.
std::unique_ptr<MixList> ConvertShadowColor(const StyleValue* value) {
  if (value == nullptr) return ColorInterpolator::CreateKeywordList(kColorMixCurrentColor);
  return ColorInterpolator::ConvertColorStyleValue(*value);
}

// --- Lengths ---

float LengthPixels(const MixValue& mix, const StyleResolutionState& state, int32_t value_range) {
  const runtime_base::Length length =
      LengthMixing::CreateLength(mix, nullptr, state.conversion_data(), value_range);
  // Note: shadows take no percentages, so a calculated length (never made here) would only
  // carry pixels.
  return length.IsCalculated() ? runtime_base::ResolveLengthFloat(length, 0) : length.Value();
}

}  // namespace

// The address of the static is the class's identity, so its value is never read. Code that holds a
// plain FixedPart compares KindTag() with it before casting.
const void* ShadowStylePart::Tag() {
  static const char kMarker = 0;
  return &kMarker;
}

ConvertedValue ConvertShadowData(const runtime_base::ShadowRecord& shadow, double zoom) {
  // Styles never hold a zoom at or below 0; the guard keeps a division by one out all the same.
  if (!(zoom > 0)) zoom = 1;
  auto list = std::make_unique<MixList>(kShadowEntryCount);
  // An x of 20 under zoom 2 is stored as 10, so shadows from styles with different zooms mix in
  // the same unit.
  list->Set(kShadowX, LengthMixing::CreatePixels(shadow.x / zoom));
  list->Set(kShadowY, LengthMixing::CreatePixels(shadow.y / zoom));
  list->Set(kShadowBlur, LengthMixing::CreatePixels(shadow.blur / zoom));
  list->Set(kShadowSpread, LengthMixing::CreatePixels(shadow.spread / zoom));
  // The current colour stays symbolic so that it follows the style in which the shadow is finally
  // built, not the one it was read from.
  list->Set(kShadowColor, shadow.color.IsCurrentColor()
                              ? ColorInterpolator::CreateKeywordList(kColorMixCurrentColor)
                              : ColorInterpolator::CreateChannelList(shadow.color.color));
  return {std::move(list), ShadowStylePart::Create(shadow.inset ? ShadowStylePart::kInset
                                                                : ShadowStylePart::kNormal)};
}

ConvertedValue ConvertShadowValue(const StyleValue& value) {
  if (!value.IsA(StyleValueClass::kShadow)) return {};
  const auto& shadow = To<ShadowStyleValue>(value);
  // The style member is absent or the inset keyword.
  constexpr int kStyleMember = 4;
  // Member and entry numbers part ways after the lengths: the colour is member 5 but list entry 4,
  // because the style keyword at member 4 goes into the fixed part.
  constexpr int kColorMember = 5;
  const StyleValue* style = shadow.member(kStyleMember);
  if (style != nullptr && (!style->IsA(StyleValueClass::kIdentifier) ||
                           To<IdentifierStyleValue>(*style).keyword() != kKeywordInset)) {
    return {};
  }
  auto list = std::make_unique<MixList>(kShadowEntryCount);
  for (size_t i = kShadowX; i <= kShadowSpread; ++i) {
    const StyleValue* member = shadow.member(static_cast<int>(i));
    if (member == nullptr) {
      // With only x and y given, as in "2px 3px", the entries become 2, 3, 0, 0 and the current
      // colour.
      list->Set(i, LengthMixing::CreatePixels(0));
      continue;
    }
    // The length's own part (whether a percentage takes part) is dropped: shadows take none.
    ConvertedValue length = LengthMixing::ConvertNumeric(*member);
    if (!length) return {};
    list->Set(i, std::move(length.mix));
  }
  std::unique_ptr<MixList> color = ConvertShadowColor(shadow.member(kColorMember));
  if (color == nullptr) return {};
  list->Set(kShadowColor, std::move(color));
  // A style member still present here has passed the check above, so it is the inset keyword and
  // testing for null is enough.
  return {std::move(list), ShadowStylePart::Create(style != nullptr ? ShadowStylePart::kInset
                                                                    : ShadowStylePart::kNormal)};
}

std::unique_ptr<MixValue> CreateNeutralShadow() {
  runtime_base::ShadowRecord none;
  // The colour is set explicitly to ARGB 0, which gives a channel list rather than the keyword
  // list a current colour would produce.
  none.color = runtime_base::StyleColor::FromArgb(0);
  return std::move(ConvertShadowData(none, 1).mix);
}

// Expects a list in the five-entry layout of the converters above; the entries are read by
// position without a check of the size.
runtime_base::ShadowRecord CreateShadowData(const MixValue& mix, const ShadowStylePart& part,
                                            const StyleResolutionState& state) {
  const MixList& list = mix.AsList();
  runtime_base::ShadowRecord shadow;
  shadow.x = LengthPixels(list.Get(kShadowX), state, kValueRangeAll);
  shadow.y = LengthPixels(list.Get(kShadowY), state, kValueRangeAll);
  // Extrapolation can push a mixed blur below zero: from 10 to 0 at progress 1.2 it would be -2.
  // The range limits it to 0, while offsets and spread may be negative.
  shadow.blur = LengthPixels(list.Get(kShadowBlur), state, kValueRangeNonNegative);
  shadow.spread = LengthPixels(list.Get(kShadowSpread), state, kValueRangeAll);
  shadow.color = runtime_base::StyleColor::FromArgb(
      ColorInterpolator::ResolveColor(list.Get(kShadowColor).AsList(), state, false, false));
  shadow.inset = part.style() == ShadowStylePart::kInset;
  return shadow;
}

ConvertedPair MergeShadowEntries(ConvertedValue start, ConvertedValue end) {
  if (!ShadowStylePartsMatch(start.fixed.get(), end.fixed.get())) return {};
  // The parts are equal at this point, so the start's part serves both ends and the end's is
  // dropped.
  return {std::move(start.mix), std::move(end.mix), std::move(start.fixed)};
}

// Tags are compared before the casts, so a part of another kind counts as no match instead of
// being read as a shadow part.
bool ShadowStylePartsMatch(const FixedPart* a, const FixedPart* b) {
  if (a == nullptr || b == nullptr || a->KindTag() != ShadowStylePart::Tag() ||
      b->KindTag() != ShadowStylePart::Tag()) {
    return false;
  }
  return static_cast<const ShadowStylePart*>(a)->style() ==
         static_cast<const ShadowStylePart*>(b)->style();
}

// Runs over the underlying entries, so `value` needs at least as many. An underlying x of 4 at
// fraction 0.5 with a value of 3 gives 0.5 * 4 + 3 = 5.
void CompositeShadowEntry(MixValue& underlying, double underlying_fraction, const MixList& value) {
  MixList& entries = underlying.AsList();
  for (size_t i = 0; i < entries.size(); ++i) {
    entries.Get(i).ScaleAndAdd(underlying_fraction, value.Get(i));
  }
}

}  // namespace engine
