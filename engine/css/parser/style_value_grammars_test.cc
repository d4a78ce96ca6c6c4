// The value grammars: golden tables (each case a declaration list, its dump the longhands it
// sets, no lines for a declaration that is dropped), and the cases that need a parser mode or a
// runtime switch.

#include <string>

#include "engine/css/parser/style_property_parser.h"
#include "engine/css/style_parser_context.h"
#include "engine/css/style_tables.h"
#include "engine/css/test/style_dump.h"
#include "engine/css/test/style_golden.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// The text of `id`'s value parsed from `text` in `mode`, or "(invalid)".
std::string ValueText(int32_t id, const std::string& text, int32_t mode = kStandardParserMode) {
  const StyleParserContext* context = StyleParserContext::Create(mode, 0, nullptr);
  const StyleValue* value = StylePropertyParser::ParseValueForProperty(id, StyleText(text), *context);
  if (value == nullptr) return "(invalid)";
  return EscapeForDump(value->ToText());
}

TEST(StyleGoldenTest, ListShadowFilterValues) {
  RunStyleGoldenFile("list-shadow-filter-values", DumpDeclarations);
}

TEST(StyleGoldenTest, PositionTransformValues) {
  RunStyleGoldenFile("position-transform-values", DumpDeclarations);
}

TEST(StyleValueGrammarsTest, StepsAtTheMiddleNeedTheirSwitch) {
  EXPECT_EQ(ValueText(kPropertyAnimationTimingFunction, "steps(3, middle)"), "(invalid)");
  ScopedStyleSwitch on(StyleSwitch::kStepsMiddlePosition, true);
  EXPECT_EQ(ValueText(kPropertyAnimationTimingFunction, "steps(3, middle)"), "steps(3, middle)");
}

TEST(StyleValueGrammarsTest, UnitlessShadowOffsetsOnlyInTheUnitlessMode) {
  EXPECT_EQ(ValueText(kPropertyBoxShadow, "1 2"), "(invalid)");
  EXPECT_EQ(ValueText(kPropertyBoxShadow, "1 2", kQuirksParserMode), "(invalid)");
  EXPECT_EQ(ValueText(kPropertyBoxShadow, "1 2 3", kUnitlessLengthParserMode), "1 2 3");
  EXPECT_EQ(ValueText(kPropertyBoxShadow, "0 0"), "0px 0px");
}

}  // namespace
}  // namespace engine
