/*
 * Converts length calculations to an array of per-unit terms and back. FromExpression folds a
 * parsed tree into slots, the arithmetic changes a copy of them, and ToExpression rebuilds a tree
 * that ToStyleValue wraps as a calculated value. The `present` mask decides which slots count, and
 * absent slots must hold 0 because sums add straight into them. Input without a length form
 * travels up as an empty optional and reaches the caller as null.
 */
#include "engine/css/cssom/typed_calc_length.h"

#include <math.h>

#include "base/check/check.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

// Index i names unit i + 2, so "px" at index 3 is unit 5. FromDictionary reads its members by the
// same index, so the order must match the unit codes.
const char* const kTypedCalcLengthMemberNames[TypedCalcLengthSlots::kSlotCount] = {
    "percent", "em", "ex", "px",   "cm",   "mm",  "in", "pt",
    "pc",      "vw", "vh", "vmin", "vmax", "rem", "ch"};

void TypedCalcLengthSlots::Set(int32_t unit, double value) {
  // Any other unit would index outside `values` and shift by an invalid amount. Unit 5 writes
  // values[3] and sets bit 3.
  KILN_CHECK(IsSlotUnit(unit), "a calc length term needs a length or percentage unit");
  values[unit - kFirstUnit] = value;
  present |= 1u << (unit - kFirstUnit);
}

void TypedCalcLengthSlots::Scale(double factor) {
  for (int32_t i = 0; i < kSlotCount; ++i) {
    // Skipping absent slots keeps them at 0 even for an infinite factor, where 0 times infinity
    // would leave a NaN for a later sum to pick up.
    if ((present >> i) & 1) values[i] *= factor;
  }
}

// Works from the leaves up. For (10px + 2em) * 3 the sum yields px 10 and em 2, and the product
// scales them to 30 and 6.
std::optional<TypedCalcLengthSlots> TypedCalcLengthSlots::FromExpression(
    const CalcExpressionNode& node) {
  if (node.IsLeaf()) {
    int32_t unit = node.ResolvedUnitType();
    // Note: only lengths and percentages have a term; a number or angle leaf outside a product
    // has no length form.
    if (!IsSlotUnit(unit)) return std::nullopt;
    TypedCalcLengthSlots slots;
    slots.Set(unit, node.DoubleValue());
    return slots;
  }
  const CalcExpressionNode* left = node.LeftOperand();
  const CalcExpressionNode* right = node.RightOperand();
  switch (node.Operator()) {
    case '*': {
      // One side of a product is a number that scales the other side's terms.
      if (left->category() != kCalcNumber) {
        if (right->category() != kCalcNumber) return std::nullopt;
        std::optional<TypedCalcLengthSlots> slots = FromExpression(*left);
        if (slots) slots->Scale(right->DoubleValue());
        return slots;
      }
      // If this side is a number too, as in 3 * 4, the recursion ends at a number leaf and the
      // product has no length form.
      std::optional<TypedCalcLengthSlots> slots = FromExpression(*right);
      if (slots) slots->Scale(left->DoubleValue());
      return slots;
    }
    case '/': {
      std::optional<TypedCalcLengthSlots> slots = FromExpression(*left);
      if (!slots) return slots;
      double divisor = right->DoubleValue();
      // Dividing each term rounds once, while scaling by the reciprocal would round twice: 49 *
      // (1.0 / 49) falls just short of 1.
      for (int32_t i = 0; i < kSlotCount; ++i) {
        if ((slots->present >> i) & 1) slots->values[i] /= divisor;
      }
      return slots;
    }
    case '+':
    case '-': {
      std::optional<TypedCalcLengthSlots> sum = FromExpression(*left);
      std::optional<TypedCalcLengthSlots> other = FromExpression(*right);
      // Note: a sum with a side that has no length form has none either.
      if (!sum || !other) return std::nullopt;
      double sign = node.Operator() == '-' ? -1 : 1;
      for (int32_t i = 0; i < kSlotCount; ++i) {
        if (!((other->present >> i) & 1)) continue;
        // A term missing on the left starts from 0: 1em - (2px + 3em) gives em 1 - 3 = -2 and px 0
        // - 2 = -2.
        sum->values[i] += sign * other->values[i];
        sum->present |= 1u << i;
      }
      return sum;
    }
    default:
      return FromExpression(*left);
  }
}

const CalcExpressionNode* TypedCalcLengthSlots::ToExpression() const {
  StyleValuePool& pool = StyleValuePool::Instance();
  const CalcExpressionNode* expression = nullptr;
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (!((present >> i) & 1)) continue;
    double value = values[i];
    int32_t unit = i + kFirstUnit;
    if (expression == nullptr) {
      expression = CreateCalcLeaf(pool.CreateNumeric(value, unit), false);
      continue;
    }
    // The sign moves into the operator, so a later -2em is written as "- 2em" and not as "+ -2em".
    const CalcExpressionNode* term = CreateCalcLeaf(pool.CreateNumeric(fabs(value), unit), false);
    expression = CreateCalcBinary(expression, term, value < 0 ? '-' : '+');
  }
  return expression;
}

TypedCalcLength* TypedCalcLength::Create(const TypedCalcLengthSlots& slots) {
  return MakeGarbageCollected<TypedCalcLength>(slots);
}

TypedCalcLength* TypedCalcLength::FromSimpleLength(const TypedSimpleLength& length) {
  // Tested first because Set treats a unit without a slot as a failed check, whereas here it is an
  // ordinary null result.
  if (!TypedCalcLengthSlots::IsSlotUnit(length.unit())) return nullptr;
  TypedCalcLengthSlots slots;
  slots.Set(length.unit(), length.value());
  return Create(slots);
}

TypedCalcLength* TypedCalcLength::FromLength(TypedLengthValue* length) {
  if (TypedSimpleLength* simple = length->AsSimpleLength()) return FromSimpleLength(*simple);
  return Create(length->AsCalcLength()->slots_);
}

TypedCalcLength* TypedCalcLength::FromDictionary(const std::optional<double> (&members)[15],
                                                 BindingErrorState* errors) {
  TypedCalcLengthSlots slots;
  for (int32_t i = 0; i < TypedCalcLengthSlots::kSlotCount; ++i) {
    if (members[i]) slots.Set(i + TypedCalcLengthSlots::kFirstUnit, *members[i]);
  }
  // Emptiness is judged by the mask, not the values, so a dictionary giving only px 0 is accepted.
  if (slots.IsEmpty()) {
    errors->ThrowTypeError("A CSSCalcDictionary must give at least one value.");
    return nullptr;
  }
  return Create(slots);
}

TypedCalcLength* TypedCalcLength::FromStyleValue(const NumericStyleValue& value) {
  const CalcValue* calc = value.calc();
  if (calc == nullptr) return nullptr;
  std::optional<TypedCalcLengthSlots> slots = TypedCalcLengthSlots::FromExpression(*calc->root());
  if (!slots || slots->IsEmpty()) return nullptr;
  return Create(*slots);
}

// Works on a copy of the slots, so neither operand changes. Taking 10px from 10px stores 0 and
// leaves the px bit set.
TypedCalcLength* TypedCalcLength::Combine(TypedLengthValue* other, double sign) const {
  TypedCalcLengthSlots result = slots_;
  if (TypedSimpleLength* simple = other->AsSimpleLength()) {
    int32_t unit = simple->unit();
    if (!TypedCalcLengthSlots::IsSlotUnit(unit)) return nullptr;
    result.Set(unit, result.Get(unit) + sign * simple->value());
    return Create(result);
  }
  const TypedCalcLengthSlots& terms = other->AsCalcLength()->slots_;
  for (int32_t i = 0; i < TypedCalcLengthSlots::kSlotCount; ++i) {
    if (!((terms.present >> i) & 1)) continue;
    result.values[i] += sign * terms.values[i];
    result.present |= 1u << i;
  }
  return Create(result);
}

TypedCalcLength* TypedCalcLength::Add(TypedLengthValue* other) const { return Combine(other, 1); }

TypedCalcLength* TypedCalcLength::Subtract(TypedLengthValue* other) const {
  return Combine(other, -1);
}

TypedCalcLength* TypedCalcLength::Multiply(double factor) const {
  TypedCalcLengthSlots result = slots_;
  result.Scale(factor);
  return Create(result);
}

TypedCalcLength* TypedCalcLength::Divide(double divisor) const {
  TypedCalcLengthSlots result = slots_;
  for (int32_t i = 0; i < TypedCalcLengthSlots::kSlotCount; ++i) {
    if ((result.present >> i) & 1) result.values[i] /= divisor;
  }
  return Create(result);
}

// The false passed to CalcValue leaves the result not marked non-negative, as a sum such as -5% +
// 10px can fall below zero.
const StyleValue* TypedCalcLength::ToStyleValue() const {
  const CalcExpressionNode* expression = slots_.ToExpression();
  if (expression == nullptr) return nullptr;
  return NumericStyleValue::CreateCalculated(MakeGarbageCollected<CalcValue>(expression, false));
}

}  // namespace engine
