// The typed style values that scripts read and write in place of style text: the base
// TypedStyleValue, keywords (TypedKeywordValue), plain numbers (TypedNumberValue), a number with
// any unit (TypedUnitValue) and the lengths (TypedLengthValue: one length in one unit,
// TypedSimpleLength, or a sum of lengths, TypedCalcLength in typed_calc_length.h), with the
// unit-name lookups of the script interface.
//
//   TypedSimpleLength* a = TypedSimpleLength::CreateFromUnitName(10, Text("px"), &errors);
//   TypedLengthValue* sum = TypedLengthValue::Add(a, TypedSimpleLength::Create(5, kUnitEms));
//   const StyleValue* parsed = sum->ToStyleValue();      // calc(10px + 5em)
//   TypedKeywordValue* auto_keyword = TypedKeywordValue::FromStyleValue(*identifier);
//
// Every typed value is a collected, script-wrappable object and immutable: arithmetic makes a
// new object. Conversions from parsed style values give null for what has no typed form and
// report nothing; operations that take script arguments report type errors (code 1001) through
// the caller's BindingErrorState and then give null. Unit codes are those of
// numeric_style_value.h. Main thread only (the thread of the collected heap).

#ifndef ENGINE_CSS_CSSOM_TYPED_STYLE_VALUE_H_
#define ENGINE_CSS_CSSOM_TYPED_STYLE_VALUE_H_

#include <stdint.h>

#include <utility>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class NumericStyleValue;
class StyleValue;

// The kinds a typed value reports (TypedStyleValue::Kind).
enum class TypedValueKind : int32_t {
  kKeyword = 1,
  kUnitValue = 2,
  kNumber = 3,
  kImage = 4,
  kTransform = 5,
  kSimpleLength = 6,
  kCalcLength = 7,
  kTransformComponent = 8,
  kUnparsed = 9,
  kUnsupported = 10,
};

class TypedStyleValue : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  virtual TypedValueKind Kind() const = 0;
  // The parsed style value this typed value stands for; null when it has none.
  virtual const StyleValue* ToStyleValue() const = 0;
  // The value's style text, as scripts see it; empty when it has none.
  virtual RefString ToText() const;
};

// A keyword, or any identifier a property takes (custom identifiers included).
class TypedKeywordValue final : public TypedStyleValue {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  explicit TypedKeywordValue(RefString keyword) : keyword_(std::move(keyword)) {}

  static TypedKeywordValue* Create(const RefString& keyword);
  // Refuses a null or empty text with a type error.
  static TypedKeywordValue* CreateChecked(const RefString& keyword, BindingErrorState* errors);
  // The keyword of an identifier value, a CSS-wide keyword value or a plain custom identifier;
  // null for every other value (a custom identifier that names a property included).
  static TypedKeywordValue* FromStyleValue(const StyleValue& value);

  const RefString& keyword() const { return keyword_; }
  TypedValueKind Kind() const override { return TypedValueKind::kKeyword; }
  // The shared identifier value of a known keyword (the shared CSS-wide values for inherit,
  // initial and unset), else a new custom identifier of the text.
  const StyleValue* ToStyleValue() const override;

 private:
  RefString keyword_;
};

// The numeric typed values.
class TypedNumericValue : public TypedStyleValue {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // Whether the value is, or has a term that is, a percentage.
  virtual bool ContainsPercent() const { return false; }
  // A simple length of the value's unit type and number (a calculation is evaluated; callers
  // that must not evaluate one test IsCalculated first).
  static TypedNumericValue* FromStyleValue(const NumericStyleValue& value);
};

// One number with one unit: an angle, a time, a frequency, a resolution, a flex, or any other
// unit code 1..29 or 36.
class TypedUnitValue final : public TypedNumericValue {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  TypedUnitValue(double value, int32_t unit) : value_(value), unit_(unit) {}

  static TypedUnitValue* Create(double value, int32_t unit);
  // Null for a calculated value.
  static TypedUnitValue* FromNumericStyleValue(const NumericStyleValue& value);
  // Takes unit names as TypedUnitFromName reads them; refuses a name of no unit, and units
  // 17 and 30..35, with a type error ending with the name.
  static TypedUnitValue* CreateFromUnitName(double value, const RefString& unit_name,
                                            BindingErrorState* errors);

  double value() const { return value_; }
  int32_t unit() const { return unit_; }
  // The angle in degrees (radians, gradians and turns converted); 0 for a unit of no angle.
  double ToDegrees() const;
  // The name of the unit's base type: "number", "percent", "length", "angle", "time",
  // "frequency", "resolution", "flex", or "unknown".
  const char* TypeName() const;

  TypedValueKind Kind() const override { return TypedValueKind::kUnitValue; }
  bool ContainsPercent() const override;
  const StyleValue* ToStyleValue() const override;

 private:
  double value_;
  int32_t unit_;
};

// A plain number.
class TypedNumberValue final : public TypedNumericValue {
 public:
  explicit TypedNumberValue(double value) : value_(value) {}
  static TypedNumberValue* Create(double value);

  double value() const { return value_; }
  TypedValueKind Kind() const override { return TypedValueKind::kNumber; }
  const StyleValue* ToStyleValue() const override;

 private:
  double value_;
};

class TypedSimpleLength;
class TypedCalcLength;

// A length: one simple length or a sum of terms.
class TypedLengthValue : public TypedNumericValue {
 public:
  // a + b and a - b: two simple lengths of the same unit give a simple length, anything else a
  // calc length. Neither operand changes. Null when a simple length whose unit has no term
  // (a number or an angle) would have to become a term.
  static TypedLengthValue* Add(TypedLengthValue* a, TypedLengthValue* b);
  static TypedLengthValue* Subtract(TypedLengthValue* a, TypedLengthValue* b);

  TypedSimpleLength* AsSimpleLength();
  TypedCalcLength* AsCalcLength();
};

// One length (or percentage) in one unit: units 2..16 for lengths made by scripts; conversions
// from parsed values carry the value's unit as it is.
class TypedSimpleLength final : public TypedLengthValue {
 public:
  TypedSimpleLength(double value, int32_t unit) : unit_(unit), value_(value) {}

  static TypedSimpleLength* Create(double value, int32_t unit);
  // Units of TypedLengthUnitFromName 2..16; any other name gives a type error ending with the
  // name.
  static TypedSimpleLength* CreateFromUnitName(double value, const RefString& unit_name,
                                               BindingErrorState* errors);

  int32_t unit() const { return unit_; }
  double value() const { return value_; }

  // Arithmetic on the value, keeping this unit (the other length is in the same unit).
  TypedSimpleLength* Add(const TypedSimpleLength& other) const;
  TypedSimpleLength* Subtract(const TypedSimpleLength& other) const;
  TypedSimpleLength* Multiply(double factor) const;
  // Division by 0 follows floating-point rules.
  TypedSimpleLength* Divide(double divisor) const;

  TypedValueKind Kind() const override { return TypedValueKind::kSimpleLength; }
  bool ContainsPercent() const override;
  const StyleValue* ToStyleValue() const override;

 private:
  int32_t unit_;
  double value_;
};

// The unit code of a unit name for the script interface: "number" (1) and "percent" (2) with
// ASCII case ignored, "%" (2), else a unit suffix such as "px" or "deg"; 0 for an unknown name.
int32_t TypedUnitFromName(const RefString& name);
// As TypedUnitFromName without the number name.
int32_t TypedLengthUnitFromName(const RefString& name);
// The name the script interface writes for a unit: "percent" for 2, else its suffix.
RefString TypedUnitName(int32_t unit);

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_TYPED_STYLE_VALUE_H_
