// Length mixing: a length that may mix units converts into a MixList of ten numbers, one per
// unit (the length mix list), and a FixedPart that only records whether a percentage takes part
// (the shared LengthPercentMarker, or null). Mixing works unit by unit; the result turns back
// into a Length (fixed, percent or calculated) or a numeric style value.
//
// Components: 0 px (every absolute unit folded in by its factor), 1 %, 2 em, 3 ex, 4 rem, 5 ch,
// 6 vw, 7 vh, 8 vmin, 9 vmax.
//
//   ConvertedValue ten = LengthMixing::ConvertLength(runtime_base::Length::Fixed(10), 1);
//   ConvertedValue half = LengthMixing::CreatePercent(50);
//   ConvertedPair pair = LengthMixing::MergeSingles(std::move(ten), std::move(half));
//
// Main thread only (the style values and calculations made belong to its heap).

#ifndef ENGINE_ANIMATION_INTERPOLATION_LENGTH_MIXING_H_
#define ENGINE_ANIMATION_INTERPOLATION_LENGTH_MIXING_H_

#include <stdint.h>

#include <memory>

#include "engine/animation/interpolation/converted_value.h"
#include "runtime_base/style/style_length.h"

namespace engine {

class NumericStyleValue;
class StyleValue;
struct LengthConversionData;

// The counted calculation behind a calculated Length (pixels + percent, clamped at 0 when
// non-negative).
using LengthCalculation = runtime_base::StyleCalculation;

// The fixed part of a length in which a percentage takes part (no data; one shared instance).
class LengthPercentMarker final : public FixedPart {
 public:
  static const void* Tag();
  const void* KindTag() const override { return Tag(); }
};

inline constexpr int LengthComponentCount = 10;
// The length component of a unit (-1 for units that are not lengths or percentages).
int UnitToLengthComponent(int32_t unit);
// The unit of a length component.
int32_t LengthComponentUnit(int component);

namespace LengthMixing {

std::unique_ptr<MixList> CreateNeutral();
std::unique_ptr<MixList> CreatePixels(double pixels);
ConvertedValue CreatePercent(double percent);
// The shared marker (one more reference) when `flag` is set, else null.
base::RefPtr<FixedPart> PercentMarker(bool flag);
// A numeric value of a length or percentage unit (or a calculation of them); empty otherwise.
ConvertedValue ConvertNumeric(const StyleValue& value);
// A percent, fixed or calculated Length; empty for other types. Pixels are unzoomed.
ConvertedValue ConvertLength(const runtime_base::Length& length, float zoom);
// Lengths always merge; the marker is kept when either side has one.
ConvertedPair MergeSingles(ConvertedValue start, ConvertedValue end);
// underlying := underlying_fraction * underlying + value.
void CompositeItem(std::unique_ptr<MixValue>& underlying_mix,
                   base::RefPtr<FixedPart>& underlying_fixed, double underlying_fraction,
                   const MixValue& value, const FixedPart* value_fixed);
// Rewrites the value into 100% minus itself.
void SubtractFromFull(ConvertedValue& value);
// `value_range` 1 (kValueRangeNonNegative) keeps the result at 0 or above.
runtime_base::Length CreateLength(const MixValue& list, const FixedPart* fixed,
                                  const LengthConversionData& data, int32_t value_range);
const NumericStyleValue* CreateStyleValue(const MixValue& list, const FixedPart* fixed);

}  // namespace LengthMixing

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_LENGTH_MIXING_H_
