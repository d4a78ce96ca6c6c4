/*
 * Converts single filter functions, from a keyframe or from a computed style, into a mix value
 * plus a FilterEntryPart, and turns a mixed entry back into an operation. The kind in the part
 * decides how the mix value is read, so the two have to stay together from conversion to
 * CreateFilterOperation. Amounts are mixed unclamped and are held to their range when the
 * operation is built. Blur and drop shadow hand their work to the length and shadow conversions
 * and keep those parts as the inner part.
 */
#include "engine/animation/interpolation/filter_conversions.h"

#include <utility>

#include "engine/animation/interpolation/length_mixing.h"
#include "engine/animation/interpolation/shadow_conversions.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"

namespace engine {

namespace {

using runtime_base::FilterOperation;

// Relies on the amount kinds being numbered without a gap from grayscale to contrast; url() lies
// below that range, blur and drop shadow above it.
bool IsAmountKind(int32_t kind) {
  return kind >= FilterOperation::kGrayscale && kind <= FilterOperation::kContrast;
}

// The amount of an amount function: its kind's default unless it has exactly one argument,
// which must be a number (a percentage read as a hundredth) or, for hue-rotate, an angle in
// degrees. False for an argument of another kind.
bool FunctionAmount(const FunctionStyleValue& function, int32_t kind, double* amount) {
  *amount = runtime_base::DefaultFilterAmount(kind);
  // No argument, or more than one, leaves the default set above and still counts as success.
  if (function.size() != 1) return true;
  const StyleValue* argument = function.item(0);
  if (argument == nullptr || !argument->IsA(StyleValueClass::kNumeric)) return false;
  const auto& numeric = To<NumericStyleValue>(*argument);
  if (kind == FilterOperation::kHueRotate) {
    *amount = numeric.ComputeDegrees();
    return true;
  }
  *amount = numeric.DoubleValue();
  // brightness(50%) has the value 50 here and becomes 0.5, the same amount as brightness(0.5).
  if (numeric.UnitType() == kUnitPercentage) *amount /= 100;
  return true;
}

}  // namespace

// The address of the static identifies the type and its value is not used. Callers compare
// KindTag() with it before they cast a FixedPart down to FilterEntryPart.
const void* FilterEntryPart::Tag() {
  static const char kMarker = 0;
  return &kMarker;
}

double ClampFilterAmount(double amount, int32_t kind) {
  if (!IsAmountKind(kind)) return 0;
  if (kind == FilterOperation::kHueRotate) return amount;
  const double upper = kind == FilterOperation::kSaturate || kind == FilterOperation::kBrightness ||
                               kind == FilterOperation::kContrast
                           ? kLargestFilterAmount
                           : 1;
  // Grayscale 1.3 becomes 1 and brightness 1.3 stays, while -0.2 becomes 0 for both. NaN fails
  // both comparisons and so reaches the last return.
  if (amount >= upper) return upper;
  if (amount < 0) return 0;
  return amount;
}

ConvertedValue ConvertFilterValue(const StyleValue& value) {
  // url() references and anything else that is no filter function do not mix.
  if (!value.IsA(StyleValueClass::kFunction)) return {};
  const auto& function = To<FunctionStyleValue>(value);
  const int32_t kind = FilterKeywordToType(function.function());
  // Rejects url(), whose kind is below grayscale, and whatever number stands for a function that
  // is no filter, so the branches below deal with amounts, blur and drop shadow alone.
  if (kind < FilterOperation::kGrayscale || kind > FilterOperation::kDropShadow) return {};
  std::unique_ptr<MixValue> mix;
  base::RefPtr<FixedPart> inner;
  if (IsAmountKind(kind)) {
    double amount = 0;
    if (!FunctionAmount(function, kind, &amount)) return {};
    mix = std::make_unique<MixNumber>(amount);
  } else if (kind == FilterOperation::kBlur) {
    // blur() without an argument is a zero blur, which is also the neutral entry of that kind.
    if (function.size() == 0) {
      mix = LengthMixing::CreateNeutral();
    } else {
      if (function.item(0) == nullptr) return {};
      ConvertedValue length = LengthMixing::ConvertNumeric(*function.item(0));
      mix = std::move(length.mix);
      inner = std::move(length.fixed);
    }
  } else {
    // Note: the parser never makes a drop shadow without its shadow; a built value might.
    if (function.size() == 0 || function.item(0) == nullptr) return {};
    ConvertedValue shadow = ConvertShadowValue(*function.item(0));
    mix = std::move(shadow.mix);
    inner = std::move(shadow.fixed);
  }
  // Catches a blur length or a shadow that did not convert, since the branches above move their
  // result over without checking it.
  if (mix == nullptr) return {};
  return {std::move(mix), FilterEntryPart::Create(kind, std::move(inner))};
}

ConvertedValue ConvertFilterOperation(const FilterOperation& operation, double zoom) {
  const int32_t kind = operation.kind;
  // The stored amount is taken as it is; zoom matters just for the lengths of blur and drop
  // shadow. A blur radius stored as 10 at zoom 2 converts as 5.
  if (IsAmountKind(kind)) {
    return {std::make_unique<MixNumber>(operation.amount), FilterEntryPart::Create(kind, nullptr)};
  }
  if (kind == FilterOperation::kBlur) {
    // The style keeps the blur radius in zoomed pixels.
    ConvertedValue length = LengthMixing::ConvertLength(
        runtime_base::Length::Fixed(static_cast<float>(operation.amount)),
        static_cast<float>(zoom > 0 ? zoom : 1));
    if (!length) return {};
    return {std::move(length.mix), FilterEntryPart::Create(kind, std::move(length.fixed))};
  }
  if (kind == FilterOperation::kDropShadow) {
    ConvertedValue shadow = ConvertShadowData(operation.shadow, zoom);
    return {std::move(shadow.mix), FilterEntryPart::Create(kind, std::move(shadow.fixed))};
  }
  return {};
}

std::unique_ptr<MixValue> CreateNeutralFilterEntry(const FilterEntryPart& part) {
  // An amount of 1 leaves the picture alone where the function multiplies, as brightness does, and
  // 0 where it sets the strength of an effect, as sepia does.
  switch (part.kind()) {
    case FilterOperation::kSaturate:
    case FilterOperation::kOpacity:
    case FilterOperation::kBrightness:
    case FilterOperation::kContrast:
      return std::make_unique<MixNumber>(1);
    case FilterOperation::kGrayscale:
    case FilterOperation::kSepia:
    case FilterOperation::kHueRotate:
    case FilterOperation::kInvert:
      return std::make_unique<MixNumber>(0);
    case FilterOperation::kBlur:
      return LengthMixing::CreateNeutral();
    case FilterOperation::kDropShadow:
      return CreateNeutralShadow();
    default:
      return nullptr;
  }
}

bool CreateFilterOperation(const MixValue& mix, const FilterEntryPart& part,
                           const StyleResolutionState& state, FilterOperation* out) {
  const int32_t kind = part.kind();
  // The mix value must have come from an entry of the same kind: AsNumber() is called on the
  // strength of the part's kind alone.
  if (IsAmountKind(kind)) {
    *out = FilterOperation::Amount(static_cast<FilterOperation::Kind>(kind),
                                   ClampFilterAmount(mix.AsNumber().value(), kind));
    return true;
  }
  // Mixing can go below zero when an easing overshoots, hence the non-negative range and the
  // second check on the pixels, which also turns NaN into 0.
  if (kind == FilterOperation::kBlur) {
    const runtime_base::Length length = LengthMixing::CreateLength(
        mix, part.inner(), state.conversion_data(), kValueRangeNonNegative);
    // Note: a blur takes no percentage, so its length is plain pixels; a calculated one (never
    // made here) counts its pixels.
    const float pixels =
        length.IsCalculated() ? runtime_base::ResolveLengthFloat(length, 0) : length.Value();
    *out = FilterOperation::Amount(FilterOperation::kBlur, pixels > 0 ? pixels : 0);
    return true;
  }
  if (kind == FilterOperation::kDropShadow) {
    const FixedPart* inner = part.inner();
    // The tag check has to come before the cast below, as the inner part is known only as a
    // FixedPart.
    if (inner == nullptr || inner->KindTag() != ShadowStylePart::Tag()) return false;
    runtime_base::ShadowRecord shadow =
        CreateShadowData(mix, *static_cast<const ShadowStylePart*>(inner), state);
    // A shadow left on the current colour is drawn in opaque black.
    if (shadow.color.IsCurrentColor()) {
      shadow.color = runtime_base::StyleColor::FromArgb(runtime_base::kBlackColor);
    }
    // Built in a local first, so that `out` is written in one step and fields a drop shadow does
    // not use keep their defaults.
    FilterOperation operation;
    operation.kind = FilterOperation::kDropShadow;
    operation.shadow = shadow;
    *out = operation;
    return true;
  }
  return false;
}

}  // namespace engine
