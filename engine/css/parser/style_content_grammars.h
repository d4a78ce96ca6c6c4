// The value grammars of generated content: the content property ("normal", "none", or a
// space-separated list of strings, images, attr(name), counter(name[, style]),
// counters(name, "separator"[, style]) and the quote keywords) and the counter directives.
//
//   const StyleValue* content = ParseContentList(range, context);   // null: not content
//
// Reads from the current position of a token range; null when the tokens do not fit (the caller
// drops the declaration). Main thread (values live on its heap).

#ifndef ENGINE_CSS_PARSER_STYLE_CONTENT_GRAMMARS_H_
#define ENGINE_CSS_PARSER_STYLE_CONTENT_GRAMMARS_H_

#include "engine/css/properties/style_token_range.h"
#include "engine/css/values/style_value.h"

namespace engine {

class StyleParserContext;

// "normal" or "none" as an identifier, else a space-separated list of content items: strings
// (class 6), images, attr() as a function value (class 40) holding the attribute name as a
// custom identifier, counter() and counters() as counter values (class 3: name, style keyword
// or null, separator string or null) and the quote keywords as identifiers.
const StyleValue* ParseContentList(StyleTokenRange& range, const StyleParserContext& context);
// counter-reset and counter-increment: "none", or a space-separated list of counter names, each
// a custom identifier followed by an optional integer, as pairs (class 8) of the name and the
// integer (`default_value` when none is given).
const StyleValue* ParseCounterDirectives(StyleTokenRange& range, int32_t default_value);
// quotes: "none", or pairs of strings (an open and a close mark each) as a space-separated list.
const StyleValue* ParseQuotes(StyleTokenRange& range);

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_STYLE_CONTENT_GRAMMARS_H_
