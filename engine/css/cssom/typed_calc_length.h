// TypedCalcLength: the typed form of a length calculation, a sum of terms in up to fifteen
// units (percent, em, ex, px, cm, mm, in, pt, pc, vw, vh, vmin, vmax, rem, ch: unit codes 2..16,
// slot = unit - 2), and TypedCalcLengthSlots, the same terms as a plain temporary.
//
//   TypedCalcLengthSlots terms;
//   terms.Set(kUnitPercentage, -5);
//   terms.Set(kUnitPixels, 10);
//   const CalcExpressionNode* sum = terms.ToExpression();   // (-5%) + 10px
//   TypedCalcLength* doubled = TypedCalcLength::Create(terms)->Multiply(2);
//
// A term is present or absent (an absent term holds 0); arithmetic touches present terms only and
// never drops one, so a term that sums to 0 stays present. Converting from a parsed calculation
// walks its expression tree: sums add terms, products and quotients by a number scale them.
// Collected and immutable like every typed value; main thread only.

#ifndef ENGINE_CSS_CSSOM_TYPED_CALC_LENGTH_H_
#define ENGINE_CSS_CSSOM_TYPED_CALC_LENGTH_H_

#include <stdint.h>

#include <optional>

#include "engine/css/cssom/typed_style_value.h"

namespace engine {

class CalcExpressionNode;

struct TypedCalcLengthSlots {
  static constexpr int32_t kSlotCount = 15;
  static constexpr int32_t kFirstUnit = 2;  // percent
  static constexpr int32_t kLastUnit = 16;  // ch

  double values[kSlotCount] = {};
  uint32_t present = 0;

  static bool IsSlotUnit(int32_t unit) { return unit >= kFirstUnit && unit <= kLastUnit; }
  bool Has(int32_t unit) const { return (present >> (unit - kFirstUnit)) & 1; }
  double Get(int32_t unit) const { return values[unit - kFirstUnit]; }
  // Stores a term and marks it present; `unit` must be a slot unit.
  void Set(int32_t unit, double value);
  bool IsEmpty() const { return present == 0; }
  // Every present term multiplied by `factor`.
  void Scale(double factor);

  // The terms of a calculation's expression; none when a part of it has no length form (a
  // number or angle term, a product of two dimensions).
  static std::optional<TypedCalcLengthSlots> FromExpression(const CalcExpressionNode& node);
  // The sum of the present terms in slot order, the first as it is and every later one added or
  // subtracted by its sign; null when no term is present.
  const CalcExpressionNode* ToExpression() const;
};

class TypedCalcLength final : public TypedLengthValue {
 public:
  explicit TypedCalcLength(const TypedCalcLengthSlots& slots) : slots_(slots) {}

  static TypedCalcLength* Create(const TypedCalcLengthSlots& slots);
  // Null for a length whose unit has no term (a number read from a parsed value).
  static TypedCalcLength* FromSimpleLength(const TypedSimpleLength& length);
  // A simple length as one term (null as above), or a copy of a calc length.
  static TypedCalcLength* FromLength(TypedLengthValue* length);
  // The members a script dictionary gave, by unit (an unset optional is an absent member); a
  // dictionary without any member is refused with a type error.
  static TypedCalcLength* FromDictionary(const std::optional<double> (&members)[15],
                                         BindingErrorState* errors);
  // The terms of a calculated numeric value; null for a value that is not a calculation or
  // whose expression has no length form.
  static TypedCalcLength* FromStyleValue(const NumericStyleValue& value);

  const TypedCalcLengthSlots& slots() const { return slots_; }

  // Term-wise sum and difference with a simple or calc length; terms present in either are
  // present in the result. Null for a simple length whose unit has no term.
  TypedCalcLength* Add(TypedLengthValue* other) const;
  TypedCalcLength* Subtract(TypedLengthValue* other) const;
  TypedCalcLength* Multiply(double factor) const;
  // Division by 0 follows floating-point rules.
  TypedCalcLength* Divide(double divisor) const;

  TypedValueKind Kind() const override { return TypedValueKind::kCalcLength; }
  bool ContainsPercent() const override { return slots_.Has(2); }
  // A calculated numeric value of the terms; null when no term is present.
  const StyleValue* ToStyleValue() const override;

 private:
  TypedCalcLength* Combine(TypedLengthValue* other, double sign) const;

  TypedCalcLengthSlots slots_;
};

// The dictionary member name of each slot, in slot order ("percent", "em", ..., "ch").
extern const char* const kTypedCalcLengthMemberNames[TypedCalcLengthSlots::kSlotCount];

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_TYPED_CALC_LENGTH_H_
