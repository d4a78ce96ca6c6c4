// Text dumps of style tokens for the golden and unit tests of the style parsers.

#ifndef ENGINE_CSS_PROPERTIES_TEST_STYLE_DUMP_H_
#define ENGINE_CSS_PROPERTIES_TEST_STYLE_DUMP_H_

#include <string>

#include "engine/css/properties/style_token.h"
#include "engine/css/properties/style_token_range.h"
#include "engine/heap/ref_string.h"

namespace engine {

// One token: its kind, then its text, value, flags and block kind where it has them.
std::string DumpToken(const StyleToken& token);
// One line per token.
std::string DumpTokenLines(StyleTokenRange range);
// The tokens of a range as their serialised text, joined.
std::string SerializeTokens(StyleTokenRange range);
// A value's text for comparisons (escaped like the dumps).
std::string EscapeForDumpText(const RefString& text);
// Tokenises the text and dumps every token.
std::string DumpTokens(const RefString& text);
// A RefString of UTF-8 text.
RefString StyleText(const std::string& utf8);
// One line per entry: "name[ (shorthand)][ !important] = value text".
std::string DumpPropertySet(const class PropertySet& set);
// Parses the text as a declaration block (standard mode, or quirks when it starts with
// "quirks:") and dumps the resulting set.
std::string DumpDeclarations(const RefString& text);

// One block per rule: "TYPE prelude" (media lists in brackets) then the block's contents indented by two spaces (the
// declarations as DumpPropertySet writes them, or the child rules); first a line saying whether
// the sheet's first rule parsed.
std::string DumpStyleSheet(const class ParsedStyleSheet& sheet);
// Parses the text as a style sheet (standard mode; a user-agent sheet when it starts with
// "ua:") and dumps it.
std::string DumpRules(const RefString& text);

}  // namespace engine

#endif  // ENGINE_CSS_PROPERTIES_TEST_STYLE_DUMP_H_
