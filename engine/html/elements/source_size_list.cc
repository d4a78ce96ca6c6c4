#include "engine/html/elements/source_size_list.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/css/media/cached_media_values.h"
#include "engine/css/media/media_query_evaluator.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/dom/nodes/document.h"

namespace engine {
namespace {

constexpr float kLargestSourceSize = 1e7f;

// The length token of an entry as CSS pixels; false for anything but a non-negative length (or
// a plain 0).
bool ReadLength(const StyleToken& token, const MediaValuesData& values, float* size) {
  double pixels = 0;
  if (token.type() == kNumberToken) {
    if (token.number() != 0) return false;
  } else if (token.type() == kDimensionToken && IsLengthUnit(token.unit())) {
    if (token.number() < 0) return false;
    if (!ComputeMediaLength(token.number(), token.unit(), values.default_font_size,
                            values.viewport_width, values.viewport_height, &pixels)) {
      return false;
    }
  } else {
    return false;
  }
  *size = static_cast<float>(std::min<double>(pixels, kLargestSourceSize));
  return true;
}

// A length calculation's node as CSS pixels (a number node as its number), lengths taken in the
// media values' units as single length tokens are; false for a node that cannot be had so. The
// parser bounds the tree's depth.
bool EvaluateCalcNode(const CalcExpressionNode& node, const MediaValuesData& values,
                      double* result) {
  if (node.IsLeaf()) {
    if (node.category() == kCalcNumber) {
      *result = node.DoubleValue();
      return true;
    }
    if (node.category() != kCalcLength) return false;
    return ComputeMediaLength(node.DoubleValue(), node.ResolvedUnitType(), values.default_font_size,
                              values.viewport_width, values.viewport_height, result);
  }
  const CalcExpressionNode* left = node.LeftOperand();
  const CalcExpressionNode* right = node.RightOperand();
  double a = 0;
  double b = 0;
  if (left == nullptr || right == nullptr || !EvaluateCalcNode(*left, values, &a) ||
      !EvaluateCalcNode(*right, values, &b)) {
    return false;
  }
  switch (node.Operator()) {
    case '+':
      *result = a + b;
      return true;
    case '-':
      *result = a - b;
      return true;
    case '*':
      *result = a * b;
      return true;
    case '/':
      if (b == 0) return false;
      *result = a / b;
      return true;
    default:
      return false;
  }
}

// A calc() entry length (`function` its function token, `last` its last token) as CSS
// pixels: only a length calculation counts; a negative result is taken as 0, as a calculation
// where only non-negative lengths are allowed is clamped.
bool ReadCalcLength(const StyleToken* function, const StyleToken* last,
                    const MediaValuesData& values, float* size) {
  if (function->type() != kFunctionToken) return false;
  const int32_t keyword = function->FunctionKeywordId();
  if (keyword != kKeywordCalc && keyword != kKeywordWebkitCalc) return false;
  StyleTokenRange block(function, last + 1);
  const CalcValue* calc = ParseCalcValue(block.ConsumeBlock(), kValueRangeAll);
  if (calc == nullptr || calc->category() != kCalcLength) return false;
  double pixels = 0;
  if (!EvaluateCalcNode(*calc->root(), values, &pixels) || std::isnan(pixels)) return false;
  *size = static_cast<float>(std::clamp<double>(pixels, 0, kLargestSourceSize));
  return true;
}

// Whether the condition tokens (none: always) match in `document`'s environment.
bool ConditionMatches(StyleTokenRange condition, const MediaEnvironment* environment) {
  condition.ConsumeWhitespace();
  if (condition.AtEnd()) return true;
  ParsedMediaQueryList* list = ParsedMediaQueryList::ParseCondition(condition);
  if (list == nullptr) return false;
  const bool matches = list->Evaluate(MediaEvaluator(RefString(), environment));
  ParsedMediaQueryList::Release(list);
  return matches;
}

}  // namespace

bool ParseSourceSizeList(Document& document, const RefString& sizes, float* size) {
  if (sizes.IsEmpty()) return false;
  const MediaValuesData values = MediaValuesData::FillFromDocument(&document);
  std::unique_ptr<MediaEnvironment> environment = CreateMediaValues(&document);
  StyleTokenizer tokenizer(sizes);
  StyleTokenRange range = tokenizer.Range();
  while (!range.AtEnd()) {
    // One entry: the component values up to the next top-level comma.
    const StyleToken* entry_start = range.begin();
    const StyleToken* last = nullptr;  // the entry's last token that is not whitespace
    const StyleToken* last_start = nullptr;
    while (!range.AtEnd() && range.Peek().type() != kCommaToken) {
      const StyleToken* start = range.begin();
      const bool whitespace = range.Peek().type() == kWhitespaceToken;
      range.ConsumeComponentValue();
      if (!whitespace) {
        last_start = start;
        last = range.begin() - 1;
      }
    }
    if (!range.AtEnd()) range.Consume();  // the comma
    // The length is one token at the end, or a calculation: a function block.
    if (last == nullptr) continue;
    float length = 0;
    if (last == last_start ? !ReadLength(*last, values, &length)
                           : !ReadCalcLength(last_start, last, values, &length)) {
      continue;
    }
    if (!ConditionMatches(StyleTokenRange(entry_start, last_start), environment.get())) continue;
    *size = length;
    return true;
  }
  return false;
}

float DefaultSourceSize(Document& document, float fallback) {
  const MediaValuesData values = MediaValuesData::FillFromDocument(&document);
  if (!(values.viewport_width > 0)) return fallback;
  return static_cast<float>(std::clamp<double>(values.viewport_width, 1, kLargestSourceSize));
}

}  // namespace engine
