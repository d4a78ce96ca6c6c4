/*
 * Parses, simplifies and evaluates calc() expressions. ParseCalcValue runs CalcParser over the
 * tokens inside the parentheses, and each operator goes through CreateSimplifiedOperation, which
 * folds the operands to one CalcLeafNode where their units allow and otherwise asks for a
 * CalcBinaryNode. A refused combination is a null node, and null travels up until the whole value
 * is refused. The finished tree sits under a CalcValue, which reads it as a number or as text,
 * while AccumulatePixelsAndPercent splits a tree into a pixel sum and a percent sum.
 */
#include "engine/css/values/calc_value.h"

#include <float.h>
#include <math.h>

#include "engine/css/properties/style_tables.h"
#include "engine/css/values/length_conversion.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

// The largest finite float, written as a double, so that a clamped result still fits a float.
constexpr double kCalcLimit = 3.4028234663852886e38;
constexpr int32_t kMaximumDepth = 100;

// Infinities come back as the limit of their sign. NaN passes through unchanged and is left for
// CalcLeafNode::FromNumber to refuse.
double Clamp(double value) {
  if (isnan(value)) return value;
  if (value >= kCalcLimit) return kCalcLimit;
  if (value < -kCalcLimit) return -kCalcLimit;
  return value;
}

// Adds `term` to a pixel or percent sum, kept inside the finite float range: the sums end up in
// float lengths, and a sum past the largest float would become an infinity there.
void AddToFloatSum(double* sum, double term) {
  double total = *sum + term;
  if (total > FLT_MAX) total = FLT_MAX;
  if (total < -FLT_MAX) total = -FLT_MAX;
  *sum = total;
}

double EvaluateCalcOperator(double a, double b, char op) {
  switch (op) {
    case '*':
      return Clamp(a * b);
    case '+':
      return Clamp(a + b);
    case '-':
      return Clamp(a - b);
    case '/':
      // A zero divisor gives the limit, so the result stays finite instead of becoming an infinity
      // or NaN.
      if (b == 0) return kCalcLimit;
      return Clamp(a / b);
    default:
      return 0;
  }
}

class CalcLeafNode final : public CalcExpressionNode {
 public:
  CalcLeafNode(const NumericStyleValue* value, bool is_integer)
      : CalcExpressionNode(CalcUnitCategory(value->UnitType()), is_integer), value_(value) {}

  // Used for folded results. Null for NaN or an infinity makes the caller's expression fail
  // instead of storing such a number in a value.
  static const CalcLeafNode* FromNumber(double number, int32_t unit, bool is_integer) {
    if (isnan(number) || isinf(number)) return nullptr;
    return MakeGarbageCollected<CalcLeafNode>(
        StyleValuePool::Instance().CreateNumeric(number, unit), is_integer);
  }

  bool IsLeaf() const override { return true; }
  bool IsZero() const override { return value_->DoubleValue() == 0; }
  double DoubleValue() const override {
    int32_t unit = value_->UnitType();
    // Units outside this range read as 0. CreateSimplifiedOperation tests the same range before it
    // folds, because folding such an operand would replace its number with 0.
    if (unit < 1 || unit > 30) return 0;
    return value_->DoubleValue();
  }
  int32_t ResolvedUnitType() const override { return value_->UnitType(); }
  void AppendText(StringAccumulator* out) const override {
    RefString text = value_->ToText();
    out->AppendSpan(RefStringSpan::FromRefString(text));
  }
  bool Equals(const CalcExpressionNode& other) const override {
    if (!other.IsLeaf()) return false;
    const auto& leaf = static_cast<const CalcLeafNode&>(other);
    return StyleValue::MembersEqual(value_, leaf.value_);
  }
  void Trace(GcTracer* tracer) const override {
    tracer->TraceMember(static_cast<const StyleValue*>(value_));
  }
  void AccumulatePixelsAndPercent(const LengthConversionData& conversion, double multiplier,
                                  double* pixels, double* percent) const override {
    // A leaf that is neither a percentage nor a length adds to neither sum. The multiplier already
    // carries the signs and factors of the operators above this leaf.
    int32_t unit = value_->UnitType();
    if (unit == kUnitPercentage) {
      AddToFloatSum(percent, value_->DoubleValue() * multiplier);
    } else if (IsLengthUnit(unit)) {
      AddToFloatSum(
          pixels,
          conversion.ToPixels(value_->DoubleValue(), static_cast<uint32_t>(unit)) * multiplier);
    }
  }

 private:
  const NumericStyleValue* value_;
};

// The category of a sum or difference (kCalcOther when refused).
int32_t AddCategory(int32_t left, int32_t right) {
  auto mixed = [](int32_t a, int32_t b, int32_t x, int32_t y) {
    return (a == x && b == y) || (a == y && b == x);
  };
  // A length plus a percentage, such as 10px + 5%, gives kCalcPercentLength, and adding another
  // length or percentage keeps it. A length plus a number, or an angle plus a time, matches
  // nothing here and is refused.
  if (left == right) return left;
  if (mixed(left, right, kCalcLength, kCalcPercent)) return kCalcPercentLength;
  if (mixed(left, right, kCalcPercentLength, kCalcLength) ||
      mixed(left, right, kCalcPercentLength, kCalcPercent)) {
    return kCalcPercentLength;
  }
  return kCalcOther;
}

class CalcBinaryNode final : public CalcExpressionNode {
 public:
  // A quotient is never marked as an integer, even if it comes out whole: 6 / 2 counts as a
  // non-integer 3.
  CalcBinaryNode(const CalcExpressionNode* left, const CalcExpressionNode* right, char op,
                 int32_t category)
      : CalcExpressionNode(category, op != '/' && left->is_integer() && right->is_integer()),
        left_(left),
        right_(right),
        op_(op) {}

  // Checks the operand categories before a node is made, so a node built here has a usable
  // category. A product needs a number on at least one side and takes the other side's category; a
  // quotient needs a nonzero number on the right and keeps the left one's.
  static const CalcExpressionNode* Create(const CalcExpressionNode* left,
                                          const CalcExpressionNode* right, char op) {
    int32_t lc = left->category();
    int32_t rc = right->category();
    if (lc == kCalcOther || rc == kCalcOther) return nullptr;
    int32_t category = kCalcOther;
    switch (op) {
      case '*':
        if (lc != kCalcNumber && rc != kCalcNumber) return nullptr;
        category = lc == kCalcNumber ? rc : lc;
        break;
      case '+':
      case '-':
        category = AddCategory(lc, rc);
        break;
      case '/':
        if (rc != kCalcNumber || right->IsZero()) return nullptr;
        category = lc;
        break;
      default:
        return nullptr;
    }
    if (category == kCalcOther) return nullptr;
    return MakeGarbageCollected<CalcBinaryNode>(left, right, op, category);
  }

  bool IsLeaf() const override { return false; }
  const CalcExpressionNode* LeftOperand() const override { return left_; }
  const CalcExpressionNode* RightOperand() const override { return right_; }
  char Operator() const override { return op_; }
  bool IsZero() const override { return DoubleValue() == 0; }
  // The operands' numbers are combined as they stand, with no unit conversion, so the result means
  // something only together with ResolvedUnitType.
  double DoubleValue() const override {
    return EvaluateCalcOperator(left_->DoubleValue(), right_->DoubleValue(), op_);
  }
  int32_t ResolvedUnitType() const override {
    switch (category()) {
      case kCalcNumber:
        return kUnitNumber;
      case kCalcAngle:
        return kUnitDegrees;
      case kCalcTime:
        return kUnitMilliseconds;
      case kCalcFrequency:
        return kUnitHertz;
      case kCalcLength:
      case kCalcPercent: {
        bool left_number = left_->category() == kCalcNumber;
        bool right_number = right_->category() == kCalcNumber;
        // Neither side is a plain number, so this is a sum or difference and has a unit only if
        // both sides agree. A node over 1em and 1px returns 0, and 2 times that node returns 0 as
        // well. For a product or quotient the unit comes from the side that is not the number.
        if (!left_number && !right_number) {
          int32_t a = left_->ResolvedUnitType();
          return a == right_->ResolvedUnitType() ? a : 0;
        }
        return left_number ? right_->ResolvedUnitType() : left_->ResolvedUnitType();
      }
      default:
        return 0;
    }
  }
  // The node writes its own outer parentheses, and CalcValue::Text relies on that when it decides
  // whether to add a pair.
  void AppendText(StringAccumulator* out) const override {
    out->AppendByte('(');
    left_->AppendText(out);
    out->AppendByte(' ');
    out->AppendByte(static_cast<uint8_t>(op_));
    out->AppendByte(' ');
    right_->AppendText(out);
    out->AppendByte(')');
  }
  // Compares structure, not value: 10px + 5% does not equal 5% + 10px. The pointer test comes
  // first and spares the walk through a shared subtree.
  bool Equals(const CalcExpressionNode& other) const override {
    if (other.IsLeaf()) return false;
    const auto& binary = static_cast<const CalcBinaryNode&>(other);
    return op_ == binary.op_ && (left_ == binary.left_ || left_->Equals(*binary.left_)) &&
           (right_ == binary.right_ || right_->Equals(*binary.right_));
  }
  // Both operands must be reported to the collector, or a subtree could be reclaimed while this
  // node still points at it.
  void Trace(GcTracer* tracer) const override {
    tracer->TraceMember(left_);
    tracer->TraceMember(right_);
  }
  void AccumulatePixelsAndPercent(const LengthConversionData& conversion, double multiplier,
                                  double* pixels, double* percent) const override {
    // The factor is pushed down to the leaves instead of multiplying finished sums. For 10px - 2 *
    // (1% + 3px) the right side starts with -1 and the product makes it -2, so pixels become 10 -
    // 6 = 4 and percent becomes -2.
    switch (op_) {
      case '+':
      case '-':
        left_->AccumulatePixelsAndPercent(conversion, multiplier, pixels, percent);
        right_->AccumulatePixelsAndPercent(conversion, op_ == '-' ? -multiplier : multiplier,
                                           pixels, percent);
        return;
      case '*':
        // One side of a product is a plain number: it scales the other.
        if (left_->category() == kCalcNumber) {
          right_->AccumulatePixelsAndPercent(conversion, multiplier * left_->DoubleValue(), pixels,
                                             percent);
        } else {
          left_->AccumulatePixelsAndPercent(conversion, multiplier * right_->DoubleValue(), pixels,
                                            percent);
        }
        return;
      case '/':
        // No zero test is needed at this point, since Create refuses a zero divisor.
        left_->AccumulatePixelsAndPercent(conversion, multiplier / right_->DoubleValue(), pixels,
                                          percent);
        return;
      default:
        return;
    }
  }

 private:
  const CalcExpressionNode* left_;
  const CalcExpressionNode* right_;
  char op_;
};

// A result of 0 means that the unit has no common unit to convert to, and
// CreateSimplifiedOperation then leaves the operands unfolded.
int32_t CanonicalUnitOfKind(int32_t unit) {
  switch (UnitCategoryOf(unit)) {
    case kUnitCategoryNumber:
      return kUnitNumber;
    case kUnitCategoryLength:
      return kUnitPixels;
    case kUnitCategoryAngle:
      return kUnitDegrees;
    case kUnitCategoryTime:
      return kUnitMilliseconds;
    case kUnitCategoryFrequency:
      return kUnitHertz;
    case kUnitCategoryResolution:
      return kUnitDotsPerPixel;
    default:
      return 0;
  }
}

const CalcExpressionNode* CreateSimplifiedOperation(const CalcExpressionNode* left,
                                                    const CalcExpressionNode* right, char op) {
  bool integer = left->is_integer() && right->is_integer() && op != '/';
  // Two numbers fold to one.
  if (left->category() == kCalcNumber && right->category() == kCalcNumber) {
    return CalcLeafNode::FromNumber(
        EvaluateCalcOperator(left->DoubleValue(), right->DoubleValue(), op), kUnitNumber, integer);
  }
  if (op == '*' || op == '/') {
    bool left_number = left->category() == kCalcNumber;
    bool right_number = right->category() == kCalcNumber;
    // Exactly one side is a number here. If neither is, as in 2px * 3px, the code drops to
    // CalcBinaryNode::Create, which refuses it.
    if (left_number != right_number) {
      // Dividing a number by a value with a unit, as in 2 / 10px, is refused.
      if (left_number && op == '/') return nullptr;
      const CalcExpressionNode* number = left_number ? left : right;
      const CalcExpressionNode* other = left_number ? right : left;
      double factor = number->DoubleValue();
      if (isnan(factor) || isinf(factor) || (op == '/' && factor == 0)) return nullptr;
      int32_t unit = other->ResolvedUnitType();
      if (unit >= 1 && unit <= 30) {
        // The value with the unit goes first whichever side it stood on, which keeps the division
        // the right way round: 10px / 4 gives 2.5px, and both 2 * 10px and 10px * 2 give 20px.
        return CalcLeafNode::FromNumber(EvaluateCalcOperator(other->DoubleValue(), factor, op),
                                        unit, integer);
      }
    }
  } else if (left->category() == right->category()) {
    int32_t left_unit = left->ResolvedUnitType();
    int32_t right_unit = right->ResolvedUnitType();
    if (left_unit >= 1 && left_unit <= 30) {
      // Equal units fold without conversion and keep their unit, so 5px + 3px becomes 8px.
      if (left_unit == right_unit) {
        return CalcLeafNode::FromNumber(
            EvaluateCalcOperator(left->DoubleValue(), right->DoubleValue(), op), left_unit,
            integer);
      }
      // Different units of one kind meet in their canonical unit: 1in + 4px becomes 96 + 4 =
      // 100px. Both canonical units must match, and 0 does not count as a match.
      int32_t canonical = CanonicalUnitOfKind(left_unit);
      if (canonical != 0 && canonical == CanonicalUnitOfKind(right_unit)) {
        double a = Clamp(left->DoubleValue() * ConversionFactorToCanonicalUnit(left_unit));
        double b = Clamp(right->DoubleValue() * ConversionFactorToCanonicalUnit(right_unit));
        return CalcLeafNode::FromNumber(EvaluateCalcOperator(a, b, op), canonical, integer);
      }
    }
  }
  // What could not be folded, such as 10px + 5%, stays a tree if its categories allow.
  return CalcBinaryNode::Create(left, right, op);
}

// The recursive-descent parser of a calc() body: sums of products of values. Every rule counts
// one level, bounded by kMaximumDepth.
class CalcParser {
 public:
  explicit CalcParser(StyleTokenRange* range) : range_(range) {}

  // Folds from left to right, so 10 - 4 - 3 gives 3. An empty range is refused, and so is an
  // operator without a right operand. Reaching a token that is no plus or minus only ends the
  // loop; the caller decides whether leftovers are an error.
  const CalcExpressionNode* ParseSum(int32_t depth) {
    if (range_->AtEnd() || ++depth > kMaximumDepth) return nullptr;
    const CalcExpressionNode* result = ParseProduct(depth);
    while (result != nullptr && !range_->AtEnd()) {
      // A product has been consumed by now, so the token before begin() exists. ParseValue has
      // already skipped trailing whitespace, which is why the check looks backwards. In "1px +2px"
      // the sign belongs to the second dimension, so no delimiter is seen and the leftover token
      // makes the caller refuse the expression.
      const StyleToken& token = range_->Peek();
      if (!token.IsDelimiter('+') && !token.IsDelimiter('-')) break;
      // The operator needs whitespace on both sides.
      if (range_->begin()[-1].type() != kWhitespaceToken) return nullptr;
      char op = static_cast<char>(range_->Consume().delimiter());
      if (range_->Peek().type() != kWhitespaceToken) return nullptr;
      range_->ConsumeWhitespace();
      const CalcExpressionNode* right = ParseProduct(depth);
      if (right == nullptr) return nullptr;
      result = CreateSimplifiedOperation(result, right, op);
    }
    return result;
  }

 private:
  const CalcExpressionNode* ParseProduct(int32_t depth) {
    if (range_->AtEnd() || depth + 1 > kMaximumDepth) return nullptr;
    ++depth;
    const CalcExpressionNode* result = ParseValue(depth);
    // Binds tighter than the loop in ParseSum because it finishes before that loop sees the next
    // operator: 2 + 3 * 4 gives 14. Whitespace around these operators is optional.
    while (result != nullptr && !range_->AtEnd()) {
      const StyleToken& token = range_->Peek();
      if (!token.IsDelimiter('*') && !token.IsDelimiter('/')) break;
      char op = static_cast<char>(range_->ConsumeIncludingWhitespace().delimiter());
      const CalcExpressionNode* right = ParseValue(depth);
      if (right == nullptr) return nullptr;
      result = CreateSimplifiedOperation(result, right, op);
    }
    return result;
  }

  const CalcExpressionNode* ParseValue(int32_t depth) {
    if (range_->AtEnd() || depth + 1 >= kMaximumDepth + 1) return nullptr;
    const StyleToken& token = range_->Peek();
    if (token.type() == kLeftParenthesisToken || token.FunctionKeywordId() == kKeywordCalc) {
      // ConsumeBlock moves range_ past the closing parenthesis and hands the contents to a parser
      // of their own, so the inner sum cannot read beyond its block.
      StyleTokenRange inner = range_->ConsumeBlock();
      range_->ConsumeWhitespace();
      inner.ConsumeWhitespace();
      CalcParser nested(&inner);
      // Each nested pair costs three levels, one each for sum, product and value. The inner sum of
      // the outermost pair starts at depth 3, so 32 nested pairs stay within the limit of 100 and
      // the 33rd is refused.
      const CalcExpressionNode* result = nested.ParseSum(depth + 1);
      // Leftover tokens, as in (1px 2px), refuse the whole block.
      if (result == nullptr || !inner.AtEnd()) return nullptr;
      return result;
    }
    const StyleToken& leaf = range_->ConsumeIncludingWhitespace();
    if (leaf.type() != kNumberToken && leaf.type() != kPercentageToken &&
        leaf.type() != kDimensionToken) {
      return nullptr;
    }
    if (CalcUnitCategory(leaf.unit()) == kCalcOther) return nullptr;
    return MakeGarbageCollected<CalcLeafNode>(
        StyleValuePool::Instance().CreateNumeric(leaf.number(), leaf.unit()), !leaf.HasFraction());
  }

  StyleTokenRange* range_;
};

}  // namespace

// The length and angle tests compare ranges of unit constants, so they depend on the order of
// those constants; a unit added inside a range takes on its category.
int32_t CalcUnitCategory(int32_t unit) {
  if (unit == kUnitNumber || unit == kUnitInteger) return kCalcNumber;
  if (unit == kUnitPercentage) return kCalcPercent;
  if (unit >= kUnitEms && unit <= kUnitUserUnits) return kCalcLength;
  if (unit >= kUnitDegrees && unit <= kUnitTurns) return kCalcAngle;
  if (unit == kUnitMilliseconds || unit == kUnitSeconds) return kCalcTime;
  if (unit == kUnitHertz || unit == kUnitKilohertz) return kCalcFrequency;
  return kCalcOther;
}

// The lower bound applies on reading only: for 2px - 5px the root still holds -3, and a
// non-negative value reports 0.
double CalcValue::DoubleValue() const {
  double value = root_->DoubleValue();
  if (non_negative_ && value < 0) return 0;
  return value;
}

namespace {

// The units are those left after folding, so 1in + 4px offers accept only px. The walk stops at
// the first refusal, and a null node counts as accepted.
bool AllLeafUnitsOf(const CalcExpressionNode* node, bool (*accept)(int32_t unit)) {
  if (node == nullptr) return true;
  if (node->IsLeaf()) return accept(node->ResolvedUnitType());
  const auto* binary = static_cast<const CalcBinaryNode*>(node);
  return AllLeafUnitsOf(binary->LeftOperand(), accept) &&
         AllLeafUnitsOf(binary->RightOperand(), accept);
}

}  // namespace

bool CalcValue::AllLeafUnits(bool (*accept)(int32_t unit)) const {
  return AllLeafUnitsOf(root_, accept);
}

RefString CalcValue::Text() const {
  StringAccumulator root_text;
  root_->AppendText(&root_text);
  RefString inner;
  root_text.ToString(&inner);
  StringAccumulator text;
  text.AppendCString("calc");
  // A binary root brings its own parentheses and a leaf does not, so 10px + 5% prints as calc(10px
  // + 5%) and a lone 10px as calc(10px), without a doubled pair.
  bool parenthesised = inner.Length() > 0 && inner[0] == '(';
  if (!parenthesised) text.AppendByte('(');
  text.AppendSpan(RefStringSpan::FromRefString(inner));
  if (!parenthesised) text.AppendByte(')');
  RefString out;
  text.ToString(&out);
  return out;
}

const CalcExpressionNode* CreateCalcLeaf(const NumericStyleValue* value, bool is_integer) {
  return MakeGarbageCollected<CalcLeafNode>(value, is_integer);
}

// Builds the node without folding, unlike the parser's path. Passing null through lets calls be
// nested, with one check at the end for a refusal anywhere inside.
const CalcExpressionNode* CreateCalcBinary(const CalcExpressionNode* left,
                                           const CalcExpressionNode* right, char op) {
  if (left == nullptr || right == nullptr) return nullptr;
  return CalcBinaryNode::Create(left, right, op);
}

const CalcValue* ParseCalcValue(StyleTokenRange contents, int32_t value_range) {
  contents.ConsumeWhitespace();
  CalcParser parser(&contents);
  const CalcExpressionNode* root = parser.ParseSum(0);
  // Tokens left after the sum refuse the value, so 1px 2px does not pass as 1px.
  if (root == nullptr || !contents.AtEnd()) return nullptr;
  // A negative result is not refused for a non-negative range; the flag is handed to the
  // CalcValue, whose DoubleValue raises it to 0.
  return MakeGarbageCollected<CalcValue>(root, value_range == kValueRangeNonNegative);
}

}  // namespace engine
