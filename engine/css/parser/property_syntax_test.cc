/*
 * Checks PropertySyntax by way of strings: one table compares parsed components, a second the
 * class and text of parsed values, and the last test follows the caller's flag through stored
 * token sequences. Components and Value flatten their results so that a case fits on one line.
 * Both print enum values as numbers, so renumbering PropertySyntaxType or StyleValueClass means
 * updating the tables.
 */
#include "engine/css/parser/property_syntax.h"

#include <string>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/token_sequence.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// The components as "type[+][:name]" joined by spaces; "" when the syntax is invalid.
std::string Components(const std::string& text) {
  PropertySyntax syntax = PropertySyntax::Parse(StyleText(text));
  std::string out;
  for (const PropertySyntaxComponent& c : syntax.components()) {
    if (!out.empty()) out += ' ';
    out += std::to_string(static_cast<int>(c.type));
    if (c.repeatable) out += '+';
    // Parse sets a name for identifiers alone, so auto prints as "1:auto" and <length> as plain
    // "2".
    if (!c.name.IsNull()) out += ":" + EscapeForDumpText(c.name);
  }
  return out;
}

TEST(PropertySyntaxTest, ParsesSyntaxStrings) {
  struct Case {
    const char* text;
    const char* components;
  };
  // "2+ 1:auto" reads as a repeatable kLength (2) followed by the kIdentifier (1) auto. An empty
  // second column means that Parse gave no components.
  const Case cases[] = {
      {"*", "0"},
      {"  *\t ", "0"},
      {"* |", ""},
      {"*+", ""},
      {"<length>", "2"},
      {"<length>+ | auto", "2+ 1:auto"},
      {"big|<color>|<custom-ident>+", "1:big 6 14+"},
      {"<length-percentage> | <integer> | <time> | <resolution> | <transform-function>",
       "5 9 11 12 13"},
      {"<lengths>", ""},
      {"<Length>", ""},
      {"<length", ""},
      {"<length> |", ""},
      {"<length> <number>", ""},
      {"", ""},
      {"   ", ""},
      {"inherit", ""},
      {"a | default", ""},
      {"+", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Components(c.text), c.components);
  }
}

// The value's class and text, or "null".
std::string Value(const std::string& syntax_text, const std::string& value_text) {
  PropertySyntax syntax = PropertySyntax::Parse(StyleText(syntax_text));
  // Without this check a mistyped syntax would yield "null" for most values, and a row expecting
  // "null" would pass for the wrong reason.
  EXPECT_TRUE(syntax.IsValid()) << syntax_text;
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  StyleTokenizer tokenizer(StyleText(value_text));
  const StyleValue* value = syntax.ParseValue(tokenizer.Range(), *context);
  if (value == nullptr) return "null";
  return std::to_string(static_cast<int>(value->value_class())) + " " +
         EscapeForDumpText(value->ToText());
}

TEST(PropertySyntaxTest, ValuesMatchTheFirstComponentThatTakesThemWhole) {
  struct Case {
    const char* syntax;
    const char* value;
    const char* result;
  };
  // The leading number is the value class: 39 for a list, 5 for an identifier, 35 for a token
  // sequence. "1px auto" is null because the list stops at auto and the identifier does not fit
  // 1px. The row " a  b " shows outer whitespace dropped and the inner run reduced to one space.
  const Case cases[] = {
      {"<length>+ | auto", "1px 2em", "39 1px 2em"},
      {"<length>+ | auto", " auto ", "5 auto"},
      {"<length>+ | auto", "1px auto", "null"},
      {"<length>+ | auto", "AUTO", "null"},  // identifiers match as written
      {"<length>", "0", "0 0px"},
      {"<length>", "calc(1px + 2em)", "0 calc(1px + 2em)"},
      {"<length>", "5%", "null"},
      {"<time>", "0", "null"},
      {"<time>", "2s", "0 2s"},
      {"<integer>", "1.5", "null"},
      {"<integer>", "-3", "0 -3"},
      {"<angle>", "0", "0 0deg"},
      {"<resolution>", "2dppx", "0 2dppx"},
      {"<percentage> | <number>", "5", "0 5"},
      {"<color>", "red", "1 red"},
      {"<custom-ident>", "initial", "null"},
      {"<custom-ident>", "hello", "5 hello"},
      {"<transform-function>", "rotate(1deg)", "null"},
      {"*", " a  b ", "35 a b"},
      {"*", "inherit", "null"},
      {"*", "", "null"},
      // No match: kept as tokens only with var() references, checked after substitution.
      {"<length>", "var(--x)", "35 var(--x)"},
      {"<length>", "var(--x, 1px)", "35 var(--x, 1px)"},
      {"<length>", "red", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.syntax) + " / " + c.value);
    EXPECT_EQ(Value(c.syntax, c.value), c.result);
  }
}

TEST(PropertySyntaxTest, TokenSequencesKeepTheCallersFlagForLaterParses) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  StyleTokenizer tokenizer(StyleText("1px var(--x)"));
  // <length> takes 1px but not the whole range, so the value comes from the var() fallback, which
  // is where the flag 1 gets stored.
  const StyleValue* value =
      PropertySyntax::Parse(StyleText("<length>")).ParseValue(tokenizer.Range(), *context, 1);
  ASSERT_NE(value, nullptr);
  ASSERT_EQ(value->value_class(), StyleValueClass::kVariableReference);
  const TokenSequenceData* data = static_cast<const ValueWithReferences*>(value)->data();
  EXPECT_EQ(data->syntax_flag(), 1);

  // A stored sequence parses against a registered syntax later, passing its flag on.
  StyleTokenizer lengths(StyleText("1px 2em"));
  // The test holds its own reference to this sequence and gives it back with Release() at the end.
  TokenSequenceData* stored = TokenSequenceData::Create(lengths.Range(), 1);
  const StyleValue* list = stored->ParseForSyntax(PropertySyntax::Parse(StyleText("<length>+")));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(EscapeForDumpText(list->ToText()), "1px 2em");
  // The first item is no integer and the tokens hold no var(), so neither a component nor the
  // fallback gives a value.
  EXPECT_EQ(stored->ParseForSyntax(PropertySyntax::Parse(StyleText("<integer>"))), nullptr);
  // "*" builds a new sequence. No flag is passed in this call, so the 1 checked below has to come
  // from the stored sequence.
  const StyleValue* copy = stored->ParseForSyntax(PropertySyntax::Parse(StyleText("*")));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<const ValueWithReferences*>(copy)->data()->syntax_flag(), 1);
  stored->Release();
}

}  // namespace
}  // namespace engine
