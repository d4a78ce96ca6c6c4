// ParseSimpleKeywordValue: the whole text of a declaration value read as one keyword, without
// tokenizing it. Keyword-only properties get their pooled identifier value when the keyword is in
// their keyword set (IsValidKeywordForProperty); every longhand gets the pooled "inherit" and
// "initial" values for those exact words.
//
//   const StyleValue* v = ParseSimpleKeywordValue(kPropertyDirection, StyleText("rtl"), 0);
//
// Null means only "not a lone keyword of this property": the caller then runs the tokenizing
// parser, which also handles whitespace, escapes, comments and the other CSS-wide keywords.
// Main thread (the style data's thread: the pool's values).

#ifndef ENGINE_CSS_PARSER_SIMPLE_KEYWORD_VALUE_H_
#define ENGINE_CSS_PARSER_SIMPLE_KEYWORD_VALUE_H_

#include <stdint.h>

#include "engine/css/values/style_value.h"
#include "engine/heap/ref_string.h"

namespace engine {

// The pooled value of `text` as the whole value of `property` (no alias bit) in `parser_mode`,
// or null. Texts longer than 42 characters are never keywords.
const StyleValue* ParseSimpleKeywordValue(int32_t property, const RefString& text,
                                          int32_t parser_mode);

// The keyword id of a whole text of 1..42 characters (0 when it names no keyword; longer texts
// give 0 without a lookup).
int32_t KeywordIdOfText(const RefString& text);

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_SIMPLE_KEYWORD_VALUE_H_
