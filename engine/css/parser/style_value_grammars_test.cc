// The value grammars: golden tables (each case a declaration list, its dump the longhands it
// sets, no lines for a declaration that is dropped), and the cases that need a parser mode or a
// runtime switch.

#include <string>

#include "engine/css/parser/style_image_grammars.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/parser/style_tokenizer.h"
#include "engine/css/style_parser_context.h"
#include "engine/css/style_tables.h"
#include "engine/css/test/style_dump.h"
#include "engine/css/test/style_golden.h"
#include "engine/css/values/image_style_values.h"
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

// One image from the whole text: its text, and "font-dependent" for a gradient whose stops
// depend on the font or the current colour.
std::string DumpImage(const RefString& text) {
  StyleTokenizer tokenizer(text);
  StyleTokenRange range = tokenizer.Range();
  range.ConsumeWhitespace();
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  const StyleValue* image = ConsumeImage(range, *context);
  // ConsumeImage moves the range past the one image it reads, so a null test alone would accept an
  // image followed by other tokens. The AtEnd test makes such a text invalid.
  if (image == nullptr || !range.AtEnd()) return "(invalid)\n";
  std::string dump = EscapeForDump(image->ToText());
  // This test compares enum order, so the gradient classes must stay contiguous from
  // kLinearGradient to kConicGradient. It has to come before the cast, which needs a value already
  // known to be a gradient.
  if (image->value_class() >= StyleValueClass::kLinearGradient &&
      image->value_class() <= StyleValueClass::kConicGradient &&
      !To<GradientStyleValue>(*image).IsFontIndependent()) {
    dump += " (font-dependent)";
  }
  return dump + "\n";
}

TEST(StyleGoldenTest, ImageValues) { RunStyleGoldenFile("image-values", DumpImage); }

TEST(StyleValueGrammarsTest, ConicGradientsAndPaintImagesFollowTheirSwitches) {
  {
    // Both overrides of this switch live in blocks of their own, so the first ends before the
    // second starts and the switch's default does not matter.
    ScopedStyleSwitch off(StyleSwitch::kConicGradients, false);
    EXPECT_EQ(DumpImage(StyleText("conic-gradient(red, blue)")), "(invalid)\n");
  }
  {
    ScopedStyleSwitch on(StyleSwitch::kConicGradients, true);
    EXPECT_EQ(DumpImage(StyleText("conic-gradient(red, blue)")), "conic-gradient(red, blue)\n");
  }
  // No override is active here, so this line holds only while kPaintImages is off by default.
  EXPECT_EQ(DumpImage(StyleText("paint(ripple)")), "(invalid)\n");
  ScopedStyleSwitch on(StyleSwitch::kPaintImages, true);
  EXPECT_EQ(DumpImage(StyleText("paint(ripple)")), "paint(ripple)\n");
  // The switch is still on, so the refusal comes from the name: a CSS-wide keyword such as initial
  // cannot be a custom identifier.
  EXPECT_EQ(DumpImage(StyleText("paint(initial)")), "(invalid)\n");
}

TEST(StyleGoldenTest, ListShadowFilterValues) {
  RunStyleGoldenFile("list-shadow-filter-values", DumpDeclarations);
}

TEST(StyleGoldenTest, PositionTransformValues) {
  RunStyleGoldenFile("position-transform-values", DumpDeclarations);
}

TEST(StyleGoldenTest, ShapeBorderImageGridValues) {
  RunStyleGoldenFile("shape-border-image-grid-values", DumpDeclarations);
}

TEST(StyleValueGrammarsTest, CountedRepeatsExpandWithinTheTrackLimit) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  struct Case {
    const char* text;
    // Entries expected in the list after expansion. The limit is 1000 and a repeat is cut to whole
    // copies: 400 copies of 3 tracks would be 1200, so 333 copies stay, which gives 999 and not
    // 1000. Line names count as an entry, so "repeat(2, [a] 1px) 5px" gives 2 * 2 + 1 = 5.
    uint32_t items;
  } cases[] = {
      {"repeat(2000, 10px)", 1000},
      {"repeat(10, 1px 2px 3px)", 30},
      {"repeat(400, 1px 2px 3px)", 999},
      {"repeat(2, [a] 1px) 5px", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const StyleValue* value = StylePropertyParser::ParseValueForProperty(
        kPropertyGridTemplateColumns, StyleText(c.text), *context);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(To<StyleValueList>(*value).size(), c.items);
  }
}

TEST(StyleValueGrammarsTest, StepsAtTheMiddleNeedTheirSwitch) {
  // The same text is parsed before and after the override, so the switch has to be read at each
  // parse and not remembered from the first.
  EXPECT_EQ(ValueText(kPropertyAnimationTimingFunction, "steps(3, middle)"), "(invalid)");
  ScopedStyleSwitch on(StyleSwitch::kStepsMiddlePosition, true);
  EXPECT_EQ(ValueText(kPropertyAnimationTimingFunction, "steps(3, middle)"), "steps(3, middle)");
}

TEST(StyleValueGrammarsTest, UnitlessShadowOffsetsOnlyInTheUnitlessMode) {
  EXPECT_EQ(ValueText(kPropertyBoxShadow, "1 2"), "(invalid)");
  EXPECT_EQ(ValueText(kPropertyBoxShadow, "1 2", kQuirksParserMode), "(invalid)");
  EXPECT_EQ(ValueText(kPropertyBoxShadow, "1 2 3", kUnitlessLengthParserMode), "1 2 3");
  // Zero needs no unit even in the standard mode, and it is kept as a pixel length, so it prints
  // as 0px.
  EXPECT_EQ(ValueText(kPropertyBoxShadow, "0 0"), "0px 0px");
}

}  // namespace
}  // namespace engine
