#include "engine/css/values/numeric_style_value.h"

#include <float.h>

#include <math.h>

#include "engine/css/cssom/style_serialization.h"
#include "engine/css/style_tables.h"
#include "engine/css/values/calc_value.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

// Less than 1/96: a value this close below an integer rounds up to it.
constexpr double kRoundingBias = 0.01;

}  // namespace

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
  if (value >= FLT_MAX) return FLT_MAX;
  if (value <= -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

double NumericStyleValue::ComputeDegrees() const {
  int32_t unit = IsCalculated() ? payload_.calc->root()->ResolvedUnitType() : stored_unit();
  switch (unit) {
    case kUnitDegrees:
      return DoubleValue();
    case kUnitRadians:
      return DoubleValue() * 180 / M_PI;
    case kUnitGradians:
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
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  if (isnan(value)) return 0;
  return static_cast<int32_t>(value);
}

int32_t RoundToInt(double value) {
  double biased = value >= 0 ? value + kRoundingBias : value - kRoundingBias;
  if (!(biased <= 2147483647.0 && biased >= -2147483648.0)) return 0;
  return static_cast<int32_t>(biased);
}

RefString NumericStyleValue::ToText() const {
  int32_t unit = stored_unit();
  if (unit == kUnitCalculated) return payload_.calc->Text();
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
  if (unit == kUnitCalculated) {
    return a.payload_.calc == b.payload_.calc ||
           a.payload_.calc->root()->Equals(*b.payload_.calc->root());
  }
  return a.payload_.number == b.payload_.number;
}

void NumericStyleValue::TraceMembers(GcTracer* tracer) const {
  if (IsCalculated()) tracer->TraceMember(payload_.calc);
}

}  // namespace engine
