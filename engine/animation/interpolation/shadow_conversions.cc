#include "engine/animation/interpolation/shadow_conversions.h"

#include <cmath>
#include <utility>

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
constexpr size_t kShadowSpread = 3;
constexpr size_t kShadowColor = 4;
constexpr size_t kShadowEntryCount = 5;

// --- Colours ---
//
// FIXME: these four are the colour property interpolator's conversions of a colour into its
// eight-number mix list and back; they stay here, the only place shadows convert colours, until
// that interpolator is in and its own conversions replace them.

constexpr size_t kColorNumberCount = 8;
constexpr size_t kCurrentColorWeight = 4;
constexpr size_t kActiveLinkColorWeight = 5;
constexpr size_t kLinkColorWeight = 6;
constexpr size_t kTextColorWeight = 7;

// Eight zeros with 1 at `index`: the colour a keyword stands for, resolved when applied.
std::unique_ptr<MixList> ColorKeywordWeights(size_t index) {
  auto list = std::make_unique<MixList>(kColorNumberCount);
  for (size_t i = 0; i < kColorNumberCount; ++i) {
    list->Set(i, std::make_unique<MixNumber>(i == index ? 1 : 0));
  }
  return list;
}

// A plain colour: the channels premultiplied by alpha (both 0..255, not divided), then alpha.
std::unique_ptr<MixList> ColorChannels(uint32_t argb) {
  const double alpha = argb >> 24;
  const double channels[kColorNumberCount] = {((argb >> 16) & 0xFF) * alpha,
                                              ((argb >> 8) & 0xFF) * alpha,
                                              (argb & 0xFF) * alpha,
                                              alpha,
                                              0,
                                              0,
                                              0,
                                              0};
  auto list = std::make_unique<MixList>(kColorNumberCount);
  for (size_t i = 0; i < kColorNumberCount; ++i) {
    list->Set(i, std::make_unique<MixNumber>(channels[i]));
  }
  return list;
}

// A colour keyword: the keywords resolved against the element or its document keep their
// weight; a named or system colour becomes its channels. Null for a keyword that is no colour.
std::unique_ptr<MixList> ColorKeywordList(int32_t keyword) {
  switch (keyword) {
    case kKeywordWebkitLink:
      return ColorKeywordWeights(kLinkColorWeight);
    case kKeywordWebkitActivelink:
      return ColorKeywordWeights(kActiveLinkColorWeight);
    case kKeywordCurrentcolor:
      return ColorKeywordWeights(kCurrentColorWeight);
    case kKeywordWebkitText:
      return ColorKeywordWeights(kTextColorWeight);
    case kKeywordWebkitFocusRingColor:
      return ColorChannels(DocumentLinkColors{}.ResolveColorValue(
          *StyleValuePool::Instance().GetIdentifierStyleValue(keyword), 0, false));
    default: {
      uint32_t argb = 0;
      if (!StyleColorFromKeyword(keyword, &argb)) return nullptr;
      return ColorChannels(argb);
    }
  }
}

uint32_t ClampChannel(double value) {
  if (!(value > 0)) return 0;
  if (value >= 255) return 255;
  return static_cast<uint32_t>(std::lround(value));
}

// The mixed colour for the style being built: each weighted keyword colour added in with its
// weight, then the premultiplied sums divided by alpha. An alpha at or below 0 is transparent
// black; above 255 it is 255.
uint32_t ResolveMixedColor(const MixList& list, const StyleResolutionState& state) {
  double sums[4];
  for (size_t i = 0; i < 4; ++i) sums[i] = list.Get(i).AsNumber().value();
  const auto add = [&sums](uint32_t argb, double weight) {
    // A NaN weight counts too: it makes the colour NaN, which resolves to transparent black.
    if (weight == 0) return;
    const double alpha = argb >> 24;
    sums[0] += ((argb >> 16) & 0xFF) * weight * alpha;
    sums[1] += ((argb >> 8) & 0xFF) * weight * alpha;
    sums[2] += (argb & 0xFF) * weight * alpha;
    sums[3] += alpha * weight;
  };
  const DocumentLinkColors documents = state.document() != nullptr
                                           ? DocumentLinkColors::Of(*state.document())
                                           : DocumentLinkColors{};
  const uint32_t current = state.style() != nullptr ? state.style()->font().color : 0;
  add(current, list.Get(kCurrentColorWeight).AsNumber().value());
  add(documents.active_link_color, list.Get(kActiveLinkColorWeight).AsNumber().value());
  add(documents.link_color, list.Get(kLinkColorWeight).AsNumber().value());
  add(documents.text_color, list.Get(kTextColorWeight).AsNumber().value());
  double alpha = sums[3];
  if (alpha >= 255) alpha = 255;
  if (!(alpha > 0)) return 0;
  return ClampChannel(alpha) << 24 | ClampChannel(sums[0] / alpha) << 16 |
         ClampChannel(sums[1] / alpha) << 8 | ClampChannel(sums[2] / alpha);
}

// A shadow's colour member: absent is the current colour; null when it is no colour.
std::unique_ptr<MixList> ConvertShadowColor(const StyleValue* value) {
  if (value == nullptr) return ColorKeywordWeights(kCurrentColorWeight);
  if (value->IsA(StyleValueClass::kColor))
    return ColorChannels(To<ColorStyleValue>(*value).color());
  if (!value->IsA(StyleValueClass::kIdentifier)) return nullptr;
  const int32_t keyword = To<IdentifierStyleValue>(*value).keyword();
  const bool colour_keyword = keyword == kKeywordMenu ||
                              (keyword >= kKeywordAqua && keyword <= kKeywordWebkitText) ||
                              (keyword >= kKeywordAliceblue && keyword <= kKeywordYellowgreen);
  return colour_keyword ? ColorKeywordList(keyword) : nullptr;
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

const void* ShadowStylePart::Tag() {
  static const char kMarker = 0;
  return &kMarker;
}

ConvertedValue ConvertShadowData(const runtime_base::ShadowRecord& shadow, double zoom) {
  // Styles never hold a zoom at or below 0; the guard keeps a division by one out all the same.
  if (!(zoom > 0)) zoom = 1;
  auto list = std::make_unique<MixList>(kShadowEntryCount);
  list->Set(kShadowX, LengthMixing::CreatePixels(shadow.x / zoom));
  list->Set(kShadowY, LengthMixing::CreatePixels(shadow.y / zoom));
  list->Set(kShadowBlur, LengthMixing::CreatePixels(shadow.blur / zoom));
  list->Set(kShadowSpread, LengthMixing::CreatePixels(shadow.spread / zoom));
  list->Set(kShadowColor, shadow.color.IsCurrentColor() ? ColorKeywordWeights(kCurrentColorWeight)
                                                        : ColorChannels(shadow.color.color));
  return {std::move(list), ShadowStylePart::Create(shadow.inset ? ShadowStylePart::kInset
                                                                : ShadowStylePart::kNormal)};
}

ConvertedValue ConvertShadowValue(const StyleValue& value) {
  if (!value.IsA(StyleValueClass::kShadow)) return {};
  const auto& shadow = To<ShadowStyleValue>(value);
  // The style member is absent or the inset keyword.
  constexpr int kStyleMember = 4;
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
  return {std::move(list), ShadowStylePart::Create(style != nullptr ? ShadowStylePart::kInset
                                                                    : ShadowStylePart::kNormal)};
}

std::unique_ptr<MixValue> CreateNeutralShadow() {
  runtime_base::ShadowRecord none;
  none.color = runtime_base::StyleColor::FromArgb(0);
  return std::move(ConvertShadowData(none, 1).mix);
}

runtime_base::ShadowRecord CreateShadowData(const MixValue& mix, const ShadowStylePart& part,
                                            const StyleResolutionState& state) {
  const MixList& list = mix.AsList();
  runtime_base::ShadowRecord shadow;
  shadow.x = LengthPixels(list.Get(kShadowX), state, kValueRangeAll);
  shadow.y = LengthPixels(list.Get(kShadowY), state, kValueRangeAll);
  shadow.blur = LengthPixels(list.Get(kShadowBlur), state, kValueRangeNonNegative);
  shadow.spread = LengthPixels(list.Get(kShadowSpread), state, kValueRangeAll);
  shadow.color =
      runtime_base::StyleColor::FromArgb(ResolveMixedColor(list.Get(kShadowColor).AsList(), state));
  shadow.inset = part.style() == ShadowStylePart::kInset;
  return shadow;
}

ConvertedPair MergeShadowEntries(ConvertedValue start, ConvertedValue end) {
  if (!ShadowStylePartsMatch(start.fixed.get(), end.fixed.get())) return {};
  return {std::move(start.mix), std::move(end.mix), std::move(start.fixed)};
}

bool ShadowStylePartsMatch(const FixedPart* a, const FixedPart* b) {
  if (a == nullptr || b == nullptr || a->KindTag() != ShadowStylePart::Tag() ||
      b->KindTag() != ShadowStylePart::Tag()) {
    return false;
  }
  return static_cast<const ShadowStylePart*>(a)->style() ==
         static_cast<const ShadowStylePart*>(b)->style();
}

void CompositeShadowEntry(MixValue& underlying, double underlying_fraction, const MixList& value) {
  MixList& entries = underlying.AsList();
  for (size_t i = 0; i < entries.size(); ++i) {
    entries.Get(i).ScaleAndAdd(underlying_fraction, value.Get(i));
  }
}

}  // namespace engine
