/*
 * Mixes font weights as plain numbers and packs the result into four bits of the style's font
 * description. Reading goes from bits to index to weight, and ApplyToStyle goes the opposite way,
 * rounding to the nearest index. Keywords map to an index directly, except bolder and lighter,
 * which start from the parent's index. Conversions that read the parent push a guard holding that
 * index, so they can be redone when it changes.
 */
#include "engine/animation/interpolation/font_weight_interpolator.h"

#include <cmath>

#include "engine/animation/interpolation/computed_value_snapshots.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/style_value.h"
#include "runtime_base/style/style_groups.h"

namespace engine {

namespace {

// Where the font description keeps the weight index: bits 10 to 13 of its first word.
constexpr int kWeightShift = 10;
constexpr uint32_t kWeightMask = 0xFu << kWeightShift;
// Together these constants define the scale: weight = 100 + 100 * index. Index 3 is 400, and index
// 8 is 900.
constexpr uint32_t kLargestWeightIndex = 8;
constexpr double kWeightOfIndexZero = 100;
constexpr double kWeightStep = 100;

// The code the description stores for each index: the index itself.
constexpr uint32_t kWeightCodes[kLargestWeightIndex + 1] = {0, 1, 2, 3, 4, 5, 6, 7, 8};

// The index of bolder and lighter relative to a parent of index `index`.
uint32_t BolderIndex(uint32_t index) {
  // A parent of 400 is past the first limit but below 550, so bolder gives index 6, which is 700.
  // From 600 upward the answer is index 8, where repeated bolder stays.
  double weight = FontWeightOfIndex(index);
  if (weight < 350) return 3;
  if (weight < 550) return 6;
  return 8;
}
uint32_t LighterIndex(uint32_t index) {
  // A parent of 700 lies between the limits and gives index 3, which is 400. Parents of 500 and
  // below go to index 0, where repeated lighter stays.
  double weight = FontWeightOfIndex(index);
  if (weight < 550) return 0;
  if (weight < 750) return 3;
  return 6;
}

ConvertedValue WeightOf(uint32_t index) {
  return {std::make_unique<MixNumber>(FontWeightOfIndex(index)), nullptr};
}

}  // namespace

// Ids 51 to 59 follow the indexes in order. Id 54 has no case because the default already gives
// its index, 3, and id 48 is a second way to reach index 6.
uint32_t FontWeightIndexOfKeyword(int32_t keyword) {
  switch (keyword) {
    case 51:
      return 0;
    case 52:
      return 1;
    case 53:
      return 2;
    case 55:
      return 4;
    case 56:
      return 5;
    case 48:
    case 57:
      return 6;
    case 58:
      return 7;
    case 59:
      return 8;
    default:
      return 3;
  }
}

uint32_t FontWeightIndexOf(const ComputedStyle& style) {
  // Masking comes before the shift because the word holds other font bits too. If the masked bits
  // are 0xC00, the index is 3.
  return (style.font().font.bits_a & kWeightMask) >> kWeightShift;
}

ConvertedValue FontWeightInterpolator::ConvertNeutral(const ConvertedValue&,
                                                      ConversionGuardList&) const {
  return {std::make_unique<MixNumber>(0), nullptr};
}

ConvertedValue FontWeightInterpolator::ConvertInitial(const StyleResolutionState&,
                                                      ConversionGuardList&) const {
  return {std::make_unique<MixNumber>(400), nullptr};
}

ConvertedValue FontWeightInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                      ConversionGuardList& guards) const {
  // Without a parent there is no weight to inherit, and the empty result leaves no guard behind.
  if (state.parent_style() == nullptr) return {};
  uint32_t index = FontWeightIndexOf(*state.parent_style());
  guards.push_back(std::make_unique<InheritedFontWeightGuard>(index));
  return WeightOf(index);
}

ConvertedValue FontWeightInterpolator::ConvertValue(const StyleValue& value,
                                                    const StyleResolutionState* state,
                                                    ConversionGuardList& guards) const {
  if (!value.IsA(StyleValueClass::kIdentifier)) return {};
  int32_t keyword = static_cast<const IdentifierStyleValue&>(value).keyword();
  // Keyword 0 has to be turned away here, since FontWeightIndexOfKeyword would answer 3 for it and
  // the value would convert as 400.
  if (keyword == 0) return {};
  if (keyword == kKeywordBolder || keyword == kKeywordLighter) {
    if (state == nullptr || state->parent_style() == nullptr) return {};
    uint32_t parent = FontWeightIndexOf(*state->parent_style());
    // The guard stores the parent's index, not the resulting one. Parents of 400 and 500 both give
    // 700 for bolder, yet a change between them still invalidates the conversion.
    guards.push_back(std::make_unique<InheritedFontWeightGuard>(parent));
    return WeightOf(keyword == kKeywordBolder ? BolderIndex(parent) : LighterIndex(parent));
  }
  return WeightOf(FontWeightIndexOfKeyword(keyword));
}

ConvertedValue FontWeightInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  return WeightOf(FontWeightIndexOf(style));
}

void FontWeightInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart*,
                                          StyleResolutionState& state) const {
  // std::round takes halves away from zero: 449 gives 3.49 and index 3, while 450 gives 3.5 and
  // index 4. The range is checked on the double, before the cast, because converting a negative or
  // huge double to an unsigned integer is undefined.
  double position = std::round((mix.AsNumber().value() - kWeightOfIndexZero) / kWeightStep);
  // Note: a NaN weight fails both tests and lands on index 0.
  uint32_t index = position >= kLargestWeightIndex ? kLargestWeightIndex
                   : position >= 1                 ? static_cast<uint32_t>(position)
                                                   : 0;
  uint32_t code = kWeightCodes[index] << kWeightShift;
  ComputedStyle* style = state.style();
  // An unchanged weight returns before MutableFont is called, so the style is not asked for a
  // writable font without need.
  if ((style->font().font.bits_a & kWeightMask) == code) return;
  runtime_base::FontSelectionSpec& font = style->MutableFont()->font;
  // Just the four weight bits are replaced; the rest of the word describes other font properties
  // and must survive.
  font.bits_a = (font.bits_a & ~kWeightMask) | code;
}

bool InheritedFontWeightGuard::IsStillValid(const InterpolationContext& context,
                                            const ConvertedValue&) const {
  const ComputedStyle* parent = context.state != nullptr ? context.state->parent_style() : nullptr;
  // A conversion that left this guard had a parent, so losing the parent counts as a change.
  if (parent == nullptr) return false;
  return static_cast<double>(FontWeightIndexOf(*parent)) == index_;
}

}  // namespace engine
