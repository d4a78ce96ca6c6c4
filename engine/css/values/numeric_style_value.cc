/*
 * Reads, converts, prints and compares a CSS number kept either as a double with a unit or as a
 * pointer to a calculation. The unit code in the low header bits decides which member of the
 * payload union is live, so the code tests it before reading the payload. Length conversions start
 * from ComputeLengthDouble, apart from the percentage and mixed cases of ConvertToLength, and
 * differ in how they bring that double into a narrower result. Text is made on first request,
 * stored in the thread's pool and remembered by a header mark.
 */
#include "engine/css/values/numeric_style_value.h"

#include <float.h>

#include <math.h>

#include "engine/css/properties/style_serialization.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/length_conversion.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

// Less than 1/96: a value this close below an integer rounds up to it.
constexpr double kRoundingBias = 0.01;

// The bounds of stored lengths.
constexpr double kLengthBound = FLT_MAX / 2;

// Moves the value away from zero before a truncating cast: 9.995 becomes 10.005 and casts to 10,
// while 9.5 becomes 9.51 and casts to 9. NaN stays NaN, which the callers' negated range tests
// turn into 0.
double Biased(double value) { return value >= 0 ? value + kRoundingBias : value - kRoundingBias; }

}  // namespace

// The range tests rely on the unit codes being contiguous in the header. Font- and
// viewport-relative units answer kUnitCategoryOther, although IsLengthUnit accepts them, because
// no fixed factor turns them into pixels.
int32_t UnitCategoryOf(int32_t unit) {
  if (unit == kUnitNumber) return kUnitCategoryNumber;
  if (unit == kUnitPercentage) return kUnitCategoryPercentage;
  if ((unit >= kUnitPixels && unit <= kUnitPicas) || unit == kUnitUserUnits) {
    return kUnitCategoryLength;
  }
  if (unit >= kUnitDegrees && unit <= kUnitTurns) return kUnitCategoryAngle;
  if (unit == kUnitMilliseconds || unit == kUnitSeconds) return kUnitCategoryTime;
  if (unit == kUnitHertz || unit == kUnitKilohertz) return kUnitCategoryFrequency;
  if (unit >= kUnitDotsPerPixel && unit <= kUnitDotsPerCentimeter) {
    return kUnitCategoryResolution;
  }
  return kUnitCategoryOther;
}

// Multiplying by the factor gives pixels, degrees, milliseconds, hertz or dots per pixel: 72
// points * 96 / 72 is 96 pixels. The default 1 covers those units themselves and also units with
// no fixed factor, such as ems, so 1 alone does not show that a unit is convertible.
double ConversionFactorToCanonicalUnit(int32_t unit) {
  switch (unit) {
    case kUnitCentimeters:
      return 96 / 2.54;
    case kUnitMillimeters:
      return 96 / 25.4;
    case kUnitInches:
      return 96;
    case kUnitPoints:
      return 96.0 / 72;
    case kUnitPicas:
      return 16;
    case kUnitRadians:
      return 180 / M_PI;
    case kUnitGradians:
      return 0.9;
    case kUnitTurns:
      return 360;
    case kUnitSeconds:
    case kUnitKilohertz:
      return 1000;
    case kUnitDotsPerInch:
      return 1 / 96.0;
    case kUnitDotsPerCentimeter:
      return 2.54 / 96;
    default:
      return 1;
  }
}

const NumericStyleValue* NumericStyleValue::CreateCalculated(const CalcValue* calc) {
  return MakeStyleValue<NumericStyleValue>(calc);
}

int32_t NumericStyleValue::UnitType() const {
  if (!IsCalculated()) return stored_unit();
  switch (payload_.calc->category()) {
    case kCalcNumber:
      return kUnitNumber;
    case kCalcLength:
      return kUnitPixels;
    case kCalcPercent:
      return kUnitPercentage;
    case kCalcPercentNumber:
      return 32;
    case kCalcPercentLength:
      return 33;
    case kCalcAngle:
      return kUnitDegrees;
    case kCalcTime:
      return kUnitMilliseconds;
    case kCalcFrequency:
      return kUnitHertz;
    case kCalcLengthNumber:
      return 34;
    case kCalcPercentLengthNumber:
      return 35;
    default:
      return kUnitNone;
  }
}

double NumericStyleValue::DoubleValue() const {
  if (IsCalculated()) return payload_.calc->DoubleValue();
  return payload_.number;
}

float NumericStyleValue::FloatValueClamped() const {
  double value = DoubleValue();
  // The bounds are tested before the cast because converting a double outside the float range is
  // undefined. NaN fails both tests and passes through.
  if (value >= FLT_MAX) return FLT_MAX;
  if (value <= -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

double NumericStyleValue::ComputeDegrees() const {
  // A calculation's stored unit is only the marker 31, so the unit comes from the root of its
  // expression.
  int32_t unit = IsCalculated() ? payload_.calc->root()->ResolvedUnitType() : stored_unit();
  switch (unit) {
    case kUnitDegrees:
      return DoubleValue();
    case kUnitRadians:
      return DoubleValue() * 180 / M_PI;
    case kUnitGradians:
      // 200 gradians give 200 * 360 / 400 = 180 degrees.
      return DoubleValue() * 360 / 400;
    case kUnitTurns:
      return DoubleValue() * 360;
    default:
      return 0;
  }
}

double NumericStyleValue::ComputeSeconds() const {
  int32_t unit = IsCalculated() ? payload_.calc->root()->ResolvedUnitType() : stored_unit();
  if (unit == kUnitSeconds) return DoubleValue();
  if (unit == kUnitMilliseconds) return DoubleValue() / 1000;
  return 0;
}

int32_t NumericStyleValue::IntValueClamped() const {
  double value = DoubleValue();
  // Saturation and the NaN test must both come before the cast, which is undefined for values an
  // int32_t cannot hold.
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  if (isnan(value)) return 0;
  return static_cast<int32_t>(value);
}

double NumericStyleValue::ComputeLengthDouble(const LengthConversionData& conversion) const {
  if (const CalcValue* calc = this->calc()) {
    double pixels = 0;
    double percent = 0;
    // The percentage part is collected but dropped here, as there is no base to resolve it
    // against. Callers that need it use ConvertToLength.
    calc->root()->AccumulatePixelsAndPercent(conversion, 1, &pixels, &percent);
    return calc->non_negative() && pixels < 0 ? 0 : pixels;
  }
  int32_t unit = stored_unit();
  if (!IsLengthUnit(unit)) return 0;
  return conversion.ToPixels(payload_.number, static_cast<uint32_t>(unit));
}

float NumericStyleValue::ToPixels(const LengthConversionData& conversion) const {
  double pixels = ComputeLengthDouble(conversion);
  if (pixels >= FLT_MAX) return FLT_MAX;
  if (pixels <= -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(pixels);
}

runtime_base::Length NumericStyleValue::ToLength(const LengthConversionData& conversion) const {
  double pixels = ComputeLengthDouble(conversion);
  // Note: NaN, which no comparison admits, is stored as 0.
  if (!(pixels == pixels)) pixels = 0;
  if (pixels > kLengthBound) pixels = kLengthBound;
  if (pixels < -kLengthBound) pixels = -kLengthBound;
  return runtime_base::Length::Fixed(static_cast<float>(pixels));
}

runtime_base::Length NumericStyleValue::ConvertToLength(
    const LengthConversionData& conversion) const {
  int32_t unit = UnitType();
  if (IsLengthUnit(unit)) return ToLength(conversion);
  if (unit == kUnitPercentage) {
    return runtime_base::Length::Percent(static_cast<float>(DoubleValue()));
  }
  // Reached by calculations that mix kinds, and by plain values of other units, which leave both
  // parts 0. A negative pixel part is not clamped here, since the percentage may still outweigh
  // it; the non-negative flag goes into the Length instead.
  double pixels = 0;
  double percent = 0;
  if (const CalcValue* calc = this->calc()) {
    calc->root()->AccumulatePixelsAndPercent(conversion, 1, &pixels, &percent);
  }
  return runtime_base::Length::Calculated(static_cast<float>(pixels), static_cast<float>(percent),
                                          IsCalculated() && calc()->non_negative());
}

int16_t NumericStyleValue::ComputeInt16(const LengthConversionData& conversion) const {
  double biased = Biased(ComputeLengthDouble(conversion));
  // Written as a negated range test so that NaN also gives 0 and never reaches the cast.
  if (!(biased >= -32768.0 && biased < 32768.0)) return 0;
  return static_cast<int16_t>(biased);
}

uint8_t NumericStyleValue::ComputeUInt8(const LengthConversionData& conversion) const {
  double biased = Biased(ComputeLengthDouble(conversion));
  // The lower bound is -1 because truncation takes anything above it to 0: -0.5 becomes -0.51 and
  // casts to 0. A result of 256 gives 0, not 255.
  if (!(biased > -1.0 && biased < 256.0)) return 0;
  return static_cast<uint8_t>(biased);
}

int32_t RoundToInt(double value) {
  double biased = Biased(value);
  if (!(biased <= 2147483647.0 && biased >= -2147483648.0)) return 0;
  return static_cast<int32_t>(biased);
}

RefString NumericStyleValue::ToText() const {
  // Optimization: the text is made once per value (values never change) and kept in the
  // thread's pool, which drops it with the value.
  StyleValuePool& pool = StyleValuePool::Instance();
  if ((header_ & kTextCachedMark) != 0) {
    const RefString* cached = pool.FindNumericText(this);
    return cached != nullptr ? *cached : RefString();
  }
  RefString text = MakeText();
  pool.StoreNumericText(this, text);
  // Set only after the text is stored, so that a marked value can be looked up. The mark lies just
  // above the seven unit bits and leaves stored_unit unchanged.
  const_cast<NumericStyleValue*>(this)->header_ |= kTextCachedMark;
  return text;
}

RefString NumericStyleValue::MakeText() const {
  int32_t unit = stored_unit();
  if (unit == kUnitCalculated) return payload_.calc->Text();
  // kUnitQuirkyEms is numbered above the mixed kinds but can be stored, so it is let through to
  // get a text.
  if (unit == kUnitNone || (unit >= 32 && unit != kUnitQuirkyEms)) return RefString();
  StringAccumulator text;
  if (unit == kUnitInteger) {
    char buffer[16];
    snprintf(buffer, sizeof(buffer), "%d", IntValueClamped());
    text.AppendCString(buffer);
  } else {
    AppendStyleNumber(payload_.number, &text);
    text.AppendCString(UnitSuffixText(unit));
  }
  RefString out;
  text.ToString(&out);
  return out;
}

bool NumericStyleValue::Equals(const NumericStyleValue& a, const NumericStyleValue& b) {
  int32_t unit = a.stored_unit();
  if (unit != b.stored_unit()) return false;
  if (unit == kUnitNone || unit == kUnitChs || unit >= 32) return false;
  // Units are not converted for the comparison: 1 inch and 96 pixels differ. Two calculations are
  // equal when they share one CalcValue or when their expression trees compare equal.
  if (unit == kUnitCalculated) {
    return a.payload_.calc == b.payload_.calc ||
           a.payload_.calc->root()->Equals(*b.payload_.calc->root());
  }
  return a.payload_.number == b.payload_.number;
}

void NumericStyleValue::TraceMembers(GcTracer* tracer) const {
  // Without the test, the bits of a plain double would be handed to the tracer as a pointer.
  if (IsCalculated()) tracer->TraceMember(payload_.calc);
}

}  // namespace engine
