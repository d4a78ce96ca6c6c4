// Lengths that need the font, the viewport or the box to resolve: which transform lists have
// them, and values resolved to px at zoom 1.

#include <string>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Both tests assert that the result is not null before using it, so a text the parser rejects
// fails the test at that point.
const StyleValue* Parse(int32_t property, const std::string& text) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  return StylePropertyParser::ParseValueForProperty(property, StyleText(text), *context);
}

// Null becomes a printable word, so a resolver that returns null shows up as a text mismatch
// instead of a null dereference.
std::string Text(const StyleValue* value) {
  return value != nullptr ? StyleTextUtf8(value->ToText()) : std::string("(null)");
}

TEST(RelativeLengthValuesTest, TransformListsWithFontViewportOrBoxLengths) {
  struct Case {
    const char* text;
    // Percentages count as relative because they need the box. Absolute units such as 1in do not,
    // and one relative operand is enough to make a whole calc() relative.
    bool relative;
  } cases[] = {
      {"none", false},
      {"translate(10px, 2px)", false},
      {"rotate(30deg) scale(2)", false},
      {"matrix(1, 0, 0, 1, 5, 6)", false},
      {"translate(10%)", true},
      {"translateX(1em)", true},
      {"translateY(2rem) rotate(10deg)", true},
      {"scale(2) translate(0px, 5vh)", true},
      {"translate(calc(50% + 1px))", true},
      {"translate(calc(1em + 1px))", true},
      {"translate(calc(1in + 1px))", false},
      {"perspective(3ex)", true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    const StyleValue* value = Parse(kPropertyTransform, test.text);
    // ASSERT leaves the test at the first null, while the EXPECT below lets the remaining cases
    // run.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(TransformListHasRelativeLengths(value), test.relative);
  }
  // A missing list counts as having no relative lengths.
  EXPECT_FALSE(TransformListHasRelativeLengths(nullptr));
}

TEST(RelativeLengthValuesTest, RelativeLengthsResolveToPixelsWithoutTheZoom) {
  ComputedStyle* style = CreateInitialStyle();
  ViewportSizeForUnits viewport{800, 600};
  // A style zoomed twice: its font size of 16 px is stored as 32.
  LengthConversionData data = LengthConversionData::Init(style, nullptr, &viewport, 2);
  // Set after Init so that the conversions read these sizes. Font-based results are divided by the
  // zoom of 2: 2em is 2 * 32 / 2 = 32px, and 1.5rem is 1.5 * 32 / 2 = 24px.
  data.font_size = 32;
  data.root_font_size = 32;
  StyleValuePool& pool = StyleValuePool::Instance();
  struct Case {
    const StyleValue* value;
    // Absolute lengths, percentages, angles and numbers keep their unit. 10vw is 800 * 10 / 100 =
    // 80px, not halved by the zoom. A calc() whose terms all become pixels folds into one length
    // (32 - 2 = 30px), while one with a percentage stays a calc().
    const char* expected;
  } cases[] = {
      {pool.CreateNumeric(10, kUnitPixels), "10px"},
      {pool.CreateNumeric(1, kUnitInches), "1in"},
      {pool.CreateNumeric(2, kUnitEms), "32px"},
      {pool.CreateNumeric(1.5, kUnitRems), "24px"},
      {pool.CreateNumeric(10, kUnitViewportWidth), "80px"},
      {pool.CreateNumeric(50, kUnitPercentage), "50%"},
      {pool.CreateNumeric(10, kUnitDegrees), "10deg"},
      {pool.CreateNumeric(3, kUnitNumber), "3"},
      {Parse(kPropertyWidth, "calc(50% + 1em)"), "calc(50% + 16px)"},
      {Parse(kPropertyWidth, "calc(2em - 2px)"), "30px"},
      {Parse(kPropertyTransform, "translate(1em, 10px) rotate(10deg)"),
       "translate(16px, 10px) rotate(10deg)"},
  };
  for (const Case& test : cases) {
    ASSERT_NE(test.value, nullptr);
    SCOPED_TRACE(Text(test.value));
    EXPECT_EQ(Text(ResolveRelativeLengthValue(data, test.value)), test.expected);
  }
  // Values without relative lengths come back as they were.
  const StyleValue* pixels = pool.CreateNumeric(10, kUnitPixels);
  // Compares pointers, not text: the very same object has to come back.
  EXPECT_EQ(ResolveRelativeLengthValue(data, pixels), pixels);
  // The conversion data was built from this style, so the release follows its last use.
  ComputedStyle::Release(style);
}

}  // namespace
}  // namespace engine
