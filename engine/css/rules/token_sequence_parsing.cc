// The parses of a token sequence: its tokens as a declaration block, and against a registered
// property's syntax. Declared with the sequence (engine/css/values/token_sequence.h); defined with
// the sheet parser, whose declaration parse the block uses.

#include "engine/css/parser/property_syntax.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/token_sequence.h"

namespace engine {

const ImmutablePropertySet* TokenSequenceData::PropertySet() {
  if (parsed_ != 0) return property_set_.Get();
  // The handle roots a parsed set and gives its node back when the parse gave nothing.
  property_set_ = ParsePropertySetFromBlockTokens(Range());
  parsed_ = 1;
  return property_set_.Get();
}

const StyleValue* TokenSequenceData::ParseForSyntax(const PropertySyntax& syntax) const {
  return syntax.ParseValue(Range(), *StyleParserContext::Default(), syntax_flag_);
}

}  // namespace engine
