/*
 * Evaluates a supports condition by recursive descent, computing the truth value in the same pass
 * that checks the grammar. EvaluateCondition handles a chain of clauses and hands a leading
 * identifier to EvaluateNegation; both get their clauses from EvaluateParenthesised, which
 * recurses or tries a declaration. EvaluateCondition works on its own copy of the range, while
 * EvaluateParenthesised advances its caller's.
 */
#include "engine/css/rules/supports_condition_parser.h"

#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/rules/style_sheet_parser.h"

namespace engine {

int32_t SupportsConditionParser::EvaluateCondition(StyleTokenRange range) {
  if (range.Peek().type() == kIdentToken) return EvaluateNegation(range);
  // The clause kind: 0 undecided, 1 conjunction ("and"), 2 disjunction ("or").
  int32_t kind = 0;
  bool value = false;
  while (true) {
    int32_t result = EvaluateParenthesised(range);
    // A settled value does not end the loop: after a false "and" clause the rest must still parse,
    // or the whole condition is invalid.
    if (result == kSupportsResultInvalid) return kSupportsResultInvalid;
    bool supported = result == kSupportsResultSupported;
    if (kind == 0) {
      value = supported;
    } else if (kind == 1) {
      value = value && supported;
    } else {
      value = value || supported;
    }
    if (range.AtEnd()) break;
    // The keyword needs whitespace on both sides.
    if (range.ConsumeIncludingWhitespace().type() != kWhitespaceToken) {
      return kSupportsResultInvalid;
    }
    if (range.AtEnd()) break;
    const StyleToken& keyword = range.Consume();
    if (keyword.type() != kIdentToken) return kSupportsResultInvalid;
    if (kind == 0) kind = keyword.length == 3 ? 1 : 2;
    // The first keyword fixes the kind, so mixing fails: in "(a) and (b) or (c)" kind is 1 and
    // "or" is compared with "and".
    if (!keyword.TextEqualsIgnoringCase(kind == 1 ? "and" : "or")) {
      return kSupportsResultInvalid;
    }
    if (range.ConsumeIncludingWhitespace().type() != kWhitespaceToken) {
      return kSupportsResultInvalid;
    }
  }
  return value ? kSupportsResultSupported : kSupportsResultUnsupported;
}

int32_t SupportsConditionParser::EvaluateNegation(StyleTokenRange range) {
  if (!range.Consume().TextEqualsIgnoringCase("not")) return kSupportsResultInvalid;
  if (range.ConsumeIncludingWhitespace().type() != kWhitespaceToken) {
    return kSupportsResultInvalid;
  }
  int32_t result = EvaluateParenthesised(range);
  range.ConsumeWhitespace();
  if (!range.AtEnd() || result == kSupportsResultInvalid) return kSupportsResultInvalid;
  // Swaps 0 and 1; invalid (2) has already returned.
  return 1 - result;
}

int32_t SupportsConditionParser::EvaluateParenthesised(StyleTokenRange& range) {
  const StyleToken& first = range.Peek();
  if (first.type() == kFunctionToken) {
    range.ConsumeBlock();
    return kSupportsResultUnsupported;
  }
  if (first.type() != kLeftParenthesisToken) return kSupportsResultInvalid;
  StyleTokenRange inside = range.ConsumeBlock();
  inside.ConsumeWhitespace();
  if (depth_ >= kMaxNesting) return kSupportsResultInvalid;
  ++depth_;
  // `inside` is passed by value, so it still starts at its first token for the declaration
  // attempt: for "(color: red)" EvaluateNegation rejects "color", then the sheet parser gets the
  // same tokens.
  int32_t result = EvaluateCondition(inside);
  --depth_;
  if (result != kSupportsResultInvalid) return result;
  // "()" ends here as unsupported, so an enclosing "or" can still succeed.
  if (inside.Peek().type() != kIdentToken) return kSupportsResultUnsupported;
  parser_.ConsumeDeclaration(inside, kRuleTypeStyle);
  bool supported = parser_.parsed().size() != 0;
  // Emptied so that the next declaration's size test does not count these properties.
  parser_.ClearParsedProperties();
  return supported ? kSupportsResultSupported : kSupportsResultUnsupported;
}

bool EvaluateSupportsConditionText(const RefString& text, const StyleParserContext& context) {
  StyleTokenizer tokenizer(text);
  StyleTokenRange range = tokenizer.Range();
  range.ConsumeWhitespace();
  StyleSheetParser sheet_parser(context, nullptr);
  SupportsConditionParser parser(sheet_parser);
  return parser.EvaluateCondition(range) == kSupportsResultSupported;
}

}  // namespace engine
