// SupportsConditionParser: evaluates the condition of a supports rule while it parses it. Each
// production answers one of three results: unsupported, supported, or invalid (the caller drops
// the rule). A declaration in parentheses is supported when the sheet parser accepts it.
//
//   StyleSheetParser sheet_parser(context, nullptr);
//   SupportsConditionParser parser(sheet_parser);
//   int32_t result = parser.EvaluateCondition(prelude);   // kSupportsResultSupported
//   bool ok = EvaluateSupportsConditionText(text, context);
//
// The sheet parser's parsed-property buffer is used to test declarations and left empty. Main
// thread.

#ifndef ENGINE_CSS_RULES_SUPPORTS_CONDITION_PARSER_H_
#define ENGINE_CSS_RULES_SUPPORTS_CONDITION_PARSER_H_

#include <stdint.h>

#include "engine/css/properties/style_token_range.h"
#include "engine/heap/ref_string.h"

namespace engine {

class StyleParserContext;
class StyleSheetParser;

inline constexpr int32_t kSupportsResultUnsupported = 0;
inline constexpr int32_t kSupportsResultSupported = 1;
inline constexpr int32_t kSupportsResultInvalid = 2;

class SupportsConditionParser {
 public:
  explicit SupportsConditionParser(StyleSheetParser& parser) : parser_(parser) {}

  // Conditions nested deeper than this are invalid, so that no text makes the evaluation
  // recurse without bound.
  static constexpr uint32_t kMaxNesting = 64;

  // A whole condition (leading whitespace skipped by the caller).
  int32_t EvaluateCondition(StyleTokenRange range);
  // "not" and a parenthesised condition, to the end of the range.
  int32_t EvaluateNegation(StyleTokenRange range);
  // One parenthesised condition or declaration, or a function (unsupported); the range moves
  // past what it used.
  int32_t EvaluateParenthesised(StyleTokenRange& range);

 private:
  StyleSheetParser& parser_;
  uint32_t depth_ = 0;
};

// Whether a condition text (leading whitespace allowed) is supported under `context`.
bool EvaluateSupportsConditionText(const RefString& text, const StyleParserContext& context);

}  // namespace engine

#endif  // ENGINE_CSS_RULES_SUPPORTS_CONDITION_PARSER_H_
