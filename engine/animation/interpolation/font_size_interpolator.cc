/*
 * Converts font sizes to length mixes and resolves a mix back to one pixel size for the font
 * assembler. Numeric values keep their units until ApplyToStyle, which measures them against the
 * parent, whereas keywords become pixels during conversion. Such early pixels go stale when the
 * font family or the parent's size changes, so the conversion also pushes a guard recording what
 * it read. The guards repeat the same reading later, through the same helpers, and compare.
 */
#include "engine/animation/interpolation/font_size_interpolator.h"

#include <algorithm>
#include <utility>

#include "engine/animation/interpolation/length_mixing.h"
#include "engine/css/computed/font_assembler.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/style_value.h"

namespace engine {

namespace {

// One step of smaller and larger, as the font-size applier takes it.
constexpr float kRelativeSizeStep = 1.2f;

// Sizes are taken as specified (unzoomed), the measure the font assembly stores.
float SizeOf(const ComputedStyle* style) {
  // A missing style counts as the default size, so an element without a parent still has a base
  // for percentages, inherit and the relative keywords.
  return style != nullptr ? style->font().font.specified_size : runtime_base::kDefaultFontSize;
}

bool IsMonospaceStyle(const ComputedStyle* style) {
  return style != nullptr && IsMonospaceFont(style->font().font);
}

// The test looks at the percentage number alone. A sum of em and pixels with no percentage part
// answers false, and so does a percentage that mixing has brought to exactly zero.
bool HasPercentOrCalculation(const MixValue& mix) {
  // The percentage component is entry 1 of the length mix list.
  return mix.AsList().Get(1).AsNumber().value() != 0;
}

}  // namespace

ConvertedValue FontSizeInterpolator::KeywordSize(int32_t keyword, const StyleResolutionState& state,
                                                 ConversionGuardList& guards) {
  float size = 0;
  // The range test and the subtraction below need the absolute size keywords to have consecutive
  // ids in order of size. The first one, xx-small, becomes 1 for FontSizeForKeyword, and the next
  // becomes 2.
  if (keyword >= kKeywordXxSmall && keyword <= kKeywordWebkitXxxLarge) {
    // This reads the style being built, not the parent, so the guard has to look at the same
    // style.
    bool monospace = IsMonospaceStyle(state.style());
    guards.push_back(std::make_unique<MonospaceGuard>(monospace));
    size = FontSizeForKeyword(static_cast<uint32_t>(keyword - kKeywordXxSmall + 1), monospace);
  } else if (keyword == kKeywordSmaller || keyword == kKeywordLarger) {
    float parent = SizeOf(state.parent_style());
    guards.push_back(std::make_unique<ParentFontSizeGuard>(parent));
    // With a parent of 20 pixels, larger gives 24 and smaller about 16.67. The step is applied to
    // the parent's exact size, not to a table of keyword sizes.
    size = keyword == kKeywordLarger ? parent * kRelativeSizeStep : parent / kRelativeSizeStep;
  } else {
    return {};
  }
  return {LengthMixing::CreatePixels(size), nullptr};
}

// A zero length fits whatever lies underneath, so no guard is needed.
ConvertedValue FontSizeInterpolator::ConvertNeutral(const ConvertedValue&,
                                                    ConversionGuardList&) const {
  return {LengthMixing::CreateNeutral(), nullptr};
}

// Medium resolves to different pixels for monospace fonts, so even the initial value leaves a
// guard.
ConvertedValue FontSizeInterpolator::ConvertInitial(const StyleResolutionState& state,
                                                    ConversionGuardList& guards) const {
  return KeywordSize(kKeywordMedium, state, guards);
}

ConvertedValue FontSizeInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                    ConversionGuardList& guards) const {
  float parent = SizeOf(state.parent_style());
  guards.push_back(std::make_unique<ParentFontSizeGuard>(parent));
  return {LengthMixing::CreatePixels(parent), nullptr};
}

ConvertedValue FontSizeInterpolator::ConvertValue(const StyleValue& value,
                                                  const StyleResolutionState* state,
                                                  ConversionGuardList& guards) const {
  ConvertedValue length = LengthMixing::ConvertNumeric(value);
  // Only the numbers are kept: a percentage of a font size is a share of the parent's size,
  // resolved at application either way.
  if (length) return {std::move(length.mix), nullptr};
  // Keywords need a state to read the font or the parent from. Without one they stay unconverted,
  // while numeric values have already been handled above.
  if (state == nullptr || !value.IsA(StyleValueClass::kIdentifier)) return {};
  return KeywordSize(static_cast<const IdentifierStyleValue&>(value).keyword(), *state, guards);
}

ConvertedValue FontSizeInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  return {LengthMixing::CreatePixels(SizeOf(&style)), nullptr};
}

void FontSizeInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart*,
                                        StyleResolutionState& state) const {
  runtime_base::Length length = LengthMixing::CreateLength(
      mix, nullptr, style_appliers::FontSizeConversionData(state), kValueRangeNonNegative);
  const ComputedStyle* parent = state.parent_style();
  // Percentages resolve here against the parent's specified size: 150% under a 20 pixel parent
  // gives 30. An unchanged mix can therefore be applied again under another parent.
  float size = runtime_base::ResolveLengthFloat(length, SizeOf(parent));
  if (size < 0) return;
  // A size without a percentage counts as absolute. With a percentage it takes over the parent's
  // answer, and without a parent it is not absolute.
  bool absolute = !HasPercentOrCalculation(mix) ||
                  (parent != nullptr && IsAbsoluteFontSize(parent->font().font));
  state.font_assembler().SetSize(FontSizeValue{0, absolute, std::min(size, kMaximumFontSize)});
}

// A context without a state reads as not monospace, so the guard then holds just for a conversion
// that also saw no monospace font.
bool MonospaceGuard::IsStillValid(const InterpolationContext& context,
                                  const ConvertedValue&) const {
  const ComputedStyle* style = context.state != nullptr ? context.state->style() : nullptr;
  return IsMonospaceStyle(style) == monospace_;
}

bool ParentFontSizeGuard::IsStillValid(const InterpolationContext& context,
                                       const ConvertedValue&) const {
  const ComputedStyle* parent = context.state != nullptr ? context.state->parent_style() : nullptr;
  // The comparison is exact on purpose: both sides come from SizeOf, so an unchanged parent gives
  // an identical float.
  return SizeOf(parent) == size_;
}

}  // namespace engine
