// CalcValue: the expression of a math function (calc()), a tree of collected nodes: leaves that
// hold a numeric value and binary operations (+ - * /). ParseCalcValue parses the contents of the
// function, folding constant sub-expressions while it builds; evaluation gives a number, and the
// text is the canonical calc(...) form.
//
//   const CalcValue* calc = ParseCalcValue(contents, kValueRangeAll);   // "1px + 2px" -> 3px
//   if (calc && calc->category() == kCalcLength) ...
//
// Nesting is bounded (100 levels of the grammar's rules, 32 parentheses), so parsing never
// recurses deeply. Collected objects of the calling thread; immutable once built.

#ifndef ENGINE_CSS_VALUES_CALC_VALUE_H_
#define ENGINE_CSS_VALUES_CALC_VALUE_H_

#include <stdint.h>

#include "engine/css/properties/style_token_range.h"
#include "engine/css/values/numeric_style_value.h"

namespace engine {

// Which values a consumer takes: all, or only non-negative ones (a math function's result is
// clamped to 0 instead).
enum ValueRange : int32_t {
  kValueRangeAll = 0,
  kValueRangeNonNegative = 1,
};

// Categories of an expression.
enum CalcCategory : int32_t {
  kCalcNumber = 0,
  kCalcLength = 1,
  kCalcPercent = 2,
  kCalcPercentNumber = 3,
  kCalcPercentLength = 4,
  kCalcAngle = 5,
  kCalcTime = 6,
  kCalcFrequency = 7,
  kCalcLengthNumber = 8,
  kCalcPercentLengthNumber = 9,
  kCalcOther = 10,
};

struct LengthConversionData;

class CalcExpressionNode {
 public:
  virtual ~CalcExpressionNode() = default;
  int32_t category() const { return category_; }
  bool is_integer() const { return is_integer_; }
  virtual bool IsLeaf() const = 0;
  virtual bool IsZero() const = 0;
  virtual double DoubleValue() const = 0;
  virtual int32_t ResolvedUnitType() const = 0;
  virtual void AppendText(class StringAccumulator* out) const = 0;
  virtual bool Equals(const CalcExpressionNode& other) const = 0;
  virtual void Trace(GcTracer* tracer) const = 0;
  // The operands and operator character ('+', '-', '*', '/') of an operation; null and 0 for a
  // leaf.
  virtual const CalcExpressionNode* LeftOperand() const { return nullptr; }
  virtual const CalcExpressionNode* RightOperand() const { return nullptr; }
  virtual char Operator() const { return 0; }
  // Adds the expression, scaled by `multiplier`, to a pixel part (its lengths converted with
  // `conversion`) and a percentage part; numbers outside a product or quotient add nothing. Both
  // sums are kept inside the finite float range, where the lengths made from them live.
  virtual void AccumulatePixelsAndPercent(const LengthConversionData& conversion, double multiplier,
                                          double* pixels, double* percent) const = 0;

 protected:
  CalcExpressionNode(int32_t category, bool is_integer)
      : category_(category), is_integer_(is_integer) {}

 private:
  int32_t category_;
  bool is_integer_;
};

class CalcValue {
 public:
  CalcValue(const CalcExpressionNode* root, bool non_negative)
      : root_(root), non_negative_(non_negative) {}
  const CalcExpressionNode* root() const { return root_; }
  bool non_negative() const { return non_negative_; }
  int32_t category() const { return root_->category(); }
  bool is_integer() const { return root_->is_integer(); }
  double DoubleValue() const;
  RefString Text() const;
  // Whether `accept` holds for the unit of every number in the expression.
  bool AllLeafUnits(bool (*accept)(int32_t unit)) const;
  void Trace(GcTracer* tracer) const { tracer->TraceMember(root_); }

 private:
  const CalcExpressionNode* root_;
  bool non_negative_;
};

// The value a math function parses to, by the name the value consumers give it.
using CalculatedStyleValue = CalcValue;

// A leaf over `value` (a number, percentage or dimension, never a calculation).
const CalcExpressionNode* CreateCalcLeaf(const NumericStyleValue* value, bool is_integer);
// The operation `left op right` as it stands, without folding; null when the categories of the
// operands do not combine under `op` (a product of two dimensions, a sum of a length and an
// angle, a division by a dimension or by zero).
const CalcExpressionNode* CreateCalcBinary(const CalcExpressionNode* left,
                                           const CalcExpressionNode* right, char op);

// The contents of a calc() function (leading whitespace allowed); null when not a calculation.
const CalcValue* ParseCalcValue(StyleTokenRange contents, int32_t value_range);
// The category of a unit's values (kCalcOther when it has none).
int32_t CalcUnitCategory(int32_t unit);

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_CALC_VALUE_H_
