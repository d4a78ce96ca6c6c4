/*
 * Tests which initial values count as independent of their element. Each table row is parsed under
 * its own syntax and the verdict compared with the expected one, and two numeric values are then
 * built directly to test single units.
 */
#include "engine/css/cssom/custom_property_registration.h"

#include <gtest/gtest.h>

#include "engine/css/parser/property_syntax.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"

namespace engine {
namespace {

TEST(CustomPropertyRegistrationTest, InitialValuesIndependentOfTheElement) {
  // Rows of like shape differ in one part: "1px 2ex" shows that one relative item spoils a list,
  // and calc(10px + 1em) that one relative leaf spoils a calculation.
  struct Case {
    const char* syntax;
    const char* value;
    bool independent;
  } cases[] = {
      {"<length>", "10px", true},
      {"<length>", "2in", true},
      {"<length>", "1em", false},
      {"<length>", "3rem", false},
      {"<length>", "5vw", false},
      {"<length-percentage>", "calc(10px + 5%)", true},
      {"<length-percentage>", "calc(10px + 1em)", false},
      {"<length>+", "1px 2px", true},
      {"<length>+", "1px 2ex", false},
      {"<number>", "3", true},
      {"<color>", "red", true},
      {"*", "anything at all", true},
  };
  const StyleParserContext* context = StyleParserContext::Default();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.syntax) + " " + c.value);
    PropertySyntax syntax = PropertySyntax::Parse(StyleText(c.syntax));
    ASSERT_TRUE(syntax.IsValid());
    StyleTokenizer tokens(StyleText(c.value));
    const StyleValue* value = syntax.ParseValue(tokens.Range(), *context);
    // An ASSERT, because the next line dereferences the value; a failure ends the whole test and
    // not just this row.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(IsComputationallyIndependent(*value), c.independent);
  }
  // A length in user units (a length written without a unit where that is allowed) is a pixel
  // length; the font- and viewport-relative units are not independent.
  EXPECT_TRUE(IsComputationallyIndependent(*MakeStyleValue<NumericStyleValue>(3, kUnitUserUnits)));
  EXPECT_FALSE(IsComputationallyIndependent(*MakeStyleValue<NumericStyleValue>(3, kUnitChs)));
}

}  // namespace
}  // namespace engine
