// NumericStyleValue: a number, percentage or dimension (style value class 0), or a calculation
// (unit 31, holding a CalcValue). Integral values 0..255 of the pixel, percentage and number units
// are shared through StyleValuePool::CreateNumeric, the one general way to make one.
//
//   const NumericStyleValue* ten = StyleValuePool::Instance().CreateNumeric(10, kUnitPixels);
//   ten->DoubleValue();        // 10
//   ten->ToText();             // "10px"
//
// The unit codes (kUnit*) and their categories are those of the style tables' unit list. Values
// are immutable; main thread (the thread of their heap).

#ifndef ENGINE_CSS_VALUES_NUMERIC_STYLE_VALUE_H_
#define ENGINE_CSS_VALUES_NUMERIC_STYLE_VALUE_H_

#include <stdint.h>

#include "engine/css/values/style_value.h"
#include "runtime_base/style/style_length.h"

namespace engine {

struct LengthConversionData;

inline constexpr int32_t kUnitNone = 0;
inline constexpr int32_t kUnitNumber = 1;
inline constexpr int32_t kUnitPercentage = 2;
inline constexpr int32_t kUnitEms = 3;
inline constexpr int32_t kUnitExs = 4;
inline constexpr int32_t kUnitPixels = 5;
inline constexpr int32_t kUnitCentimeters = 6;
inline constexpr int32_t kUnitMillimeters = 7;
inline constexpr int32_t kUnitInches = 8;
inline constexpr int32_t kUnitPoints = 9;
inline constexpr int32_t kUnitPicas = 10;
inline constexpr int32_t kUnitViewportWidth = 11;
inline constexpr int32_t kUnitViewportHeight = 12;
inline constexpr int32_t kUnitViewportMin = 13;
inline constexpr int32_t kUnitViewportMax = 14;
inline constexpr int32_t kUnitRems = 15;
inline constexpr int32_t kUnitChs = 16;
inline constexpr int32_t kUnitUserUnits = 17;
inline constexpr int32_t kUnitDegrees = 18;
inline constexpr int32_t kUnitRadians = 19;
inline constexpr int32_t kUnitGradians = 20;
inline constexpr int32_t kUnitTurns = 21;
inline constexpr int32_t kUnitMilliseconds = 22;
inline constexpr int32_t kUnitSeconds = 23;
inline constexpr int32_t kUnitHertz = 24;
inline constexpr int32_t kUnitKilohertz = 25;
inline constexpr int32_t kUnitDotsPerPixel = 26;
inline constexpr int32_t kUnitDotsPerInch = 27;
inline constexpr int32_t kUnitDotsPerCentimeter = 28;
inline constexpr int32_t kUnitFraction = 29;
inline constexpr int32_t kUnitInteger = 30;
inline constexpr int32_t kUnitCalculated = 31;
// What UnitType reports for a calculation that mixes kinds (never stored).
inline constexpr int32_t kUnitCalculatedPercentWithNumber = 32;
inline constexpr int32_t kUnitCalculatedPercentWithLength = 33;
inline constexpr int32_t kUnitCalculatedLengthWithNumber = 34;
inline constexpr int32_t kUnitCalculatedPercentWithLengthAndNumber = 35;
inline constexpr int32_t kUnitQuirkyEms = 36;

// Unit categories.
inline constexpr int32_t kUnitCategoryNumber = 0;
inline constexpr int32_t kUnitCategoryPercentage = 1;
inline constexpr int32_t kUnitCategoryLength = 2;
inline constexpr int32_t kUnitCategoryAngle = 3;
inline constexpr int32_t kUnitCategoryTime = 4;
inline constexpr int32_t kUnitCategoryFrequency = 5;
inline constexpr int32_t kUnitCategoryResolution = 6;
inline constexpr int32_t kUnitCategoryOther = 7;

int32_t UnitCategoryOf(int32_t unit);
double ConversionFactorToCanonicalUnit(int32_t unit);
// Lengths of any unit (the font- and viewport-relative ones included).
inline bool IsLengthUnit(int32_t unit) {
  return (unit >= kUnitEms && unit <= kUnitUserUnits) || unit == kUnitQuirkyEms;
}

class NumericStyleValue : public StyleValue {
 public:
  NumericStyleValue(double value, int32_t unit)
      : StyleValue(StyleValueClass::kNumeric, static_cast<uint32_t>(unit) & 0x7F) {
    payload_.number = value;
  }
  explicit NumericStyleValue(const CalcValue* calc)
      : StyleValue(StyleValueClass::kNumeric, kUnitCalculated) {
    payload_.calc = calc;
  }
  // A calculated value over `calc`.
  static const NumericStyleValue* CreateCalculated(const CalcValue* calc);

  // The stored unit (31 for a calculation).
  int32_t stored_unit() const { return static_cast<int32_t>(header_ & 0x7F); }
  bool IsCalculated() const { return stored_unit() == kUnitCalculated; }
  const CalcValue* calc() const { return IsCalculated() ? payload_.calc : nullptr; }
  // The unit; for a calculation the unit of its category (32..35 for mixed kinds).
  int32_t UnitType() const;
  // The number; a calculation is evaluated (negative results 0 when it is non-negative).
  double DoubleValue() const;
  double ComputeDegrees() const;
  double ComputeSeconds() const;
  // DoubleValue as a float, saturated to the finite float range (NaN stays NaN).
  float FloatValueClamped() const;
  // The number truncated and saturated to the 32-bit range.
  int32_t IntValueClamped() const;

  // Conversions of a length (the units IsLengthUnit names, or a calculation of lengths and
  // percentages) under `conversion`. A calculation gives its pixel part (its percentages left
  // out), 0 when that is negative and the calculation is non-negative; a value of another unit
  // gives 0.
  //
  // ComputeLengthDouble: the pixels, not clamped.
  double ComputeLengthDouble(const LengthConversionData& conversion) const;
  // The pixels saturated to the finite float range.
  float ToPixels(const LengthConversionData& conversion) const;
  // A fixed Length of the pixels, saturated to the bounds of stored lengths (half the largest
  // float either way).
  runtime_base::Length ToLength(const LengthConversionData& conversion) const;
  // A length as ToLength gives it, a percentage as a percent Length, and anything else (a
  // calculation) as a calculated Length of its pixel and percentage parts.
  runtime_base::Length ConvertToLength(const LengthConversionData& conversion) const;
  // The pixels rounded (with RoundToInt's bias); 0 outside the result type's range.
  int16_t ComputeInt16(const LengthConversionData& conversion) const;
  uint8_t ComputeUInt8(const LengthConversionData& conversion) const;
  // The text form (a null text for unit 0 and the mixed kinds), made on the first call and
  // cached for the value's life.
  RefString ToText() const;
  // Whether the text cache holds this value's text.
  bool HasCachedText() const { return (header_ & kTextCachedMark) != 0; }
  static bool Equals(const NumericStyleValue& a, const NumericStyleValue& b);
  void TraceMembers(GcTracer* tracer) const;

 private:
  // Set once the text cache holds this value's text.
  static constexpr uint32_t kTextCachedMark = 0x80;
  RefString MakeText() const;

  union {
    double number;
    const CalcValue* calc;
  } payload_;
};

// Rounds with a small bias toward the nearest integer (0 outside the 32-bit range).
int32_t RoundToInt(double value);

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_NUMERIC_STYLE_VALUE_H_
