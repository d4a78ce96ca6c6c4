#include "engine/css/values/calc_value.h"

#include <float.h>

#include <string>

#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/length_conversion.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

const CalcValue* Parse(const std::string& text, int32_t range = kValueRangeAll) {
  StyleTokenizer tokens(StyleText(text));
  return ParseCalcValue(tokens.Range(), range);
}

// What the parser makes of a calc() body: folded constants become one leaf of the folded unit,
// what cannot fold stays an operation, and what does not combine is refused.
TEST(CalcValueTest, ParsesFoldsAndRefuses) {
  struct Case {
    const char* text;
    bool parses;
    bool leaf;
    int32_t unit;  // the resolved unit of the root
    double value;
    const char* printed;
  } cases[] = {
      {"1px + 2px", true, true, kUnitPixels, 3, "calc(3px)"},
      {"2 * 3px", true, true, kUnitPixels, 6, "calc(6px)"},
      {"3px*2", true, true, kUnitPixels, 6, "calc(6px)"},
      {"1in + 2in", true, true, kUnitInches, 3, "calc(3in)"},
      {"1in - 48px", true, true, kUnitPixels, 48, "calc(48px)"},
      {"(1 + 2) * 4", true, true, kUnitInteger, 12, "calc(12)"},
      {"10px + 25%", true, false, 0, 0, "calc(10px + 25%)"},
      {"1px+2px", false, false, 0, 0, ""},
      {"1px +2px", false, false, 0, 0, ""},
      {"3px / 0", false, false, 0, 0, ""},
      {"2 / 3px", false, false, 0, 0, ""},
      {"1px * 2px", false, false, 0, 0, ""},
      {"10px + 5deg", false, false, 0, 0, ""},
      {"1 2", false, false, 0, 0, ""},
      {"(1 2)", false, false, 0, 0, ""},
      {"", false, false, 0, 0, ""},
      {"1px red", false, false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CalcValue* calc = Parse(c.text);
    ASSERT_EQ(calc != nullptr, c.parses);
    if (!c.parses) continue;
    EXPECT_EQ(calc->root()->IsLeaf(), c.leaf);
    EXPECT_EQ(calc->root()->ResolvedUnitType(), c.unit);
    if (c.leaf) {
      EXPECT_DOUBLE_EQ(calc->DoubleValue(), c.value);
    }
    EXPECT_EQ(EscapeForDumpText(calc->Text()), c.printed);
  }
}

TEST(CalcValueTest, NonNegativeValuesEvaluateNegativeResultsAsZero) {
  const CalcValue* any = Parse("10px - 15px");
  const CalcValue* non_negative = Parse("10px - 15px", kValueRangeNonNegative);
  ASSERT_NE(any, nullptr);
  ASSERT_NE(non_negative, nullptr);
  EXPECT_DOUBLE_EQ(any->DoubleValue(), -5);
  EXPECT_DOUBLE_EQ(non_negative->DoubleValue(), 0);
}

// Each parenthesis costs three levels of the grammar's hundred.
TEST(CalcValueTest, ThirtyTwoNestedParenthesesParseAndThirtyThreeDoNot) {
  auto nested = [](int depth) { return std::string(depth, '(') + "1px" + std::string(depth, ')'); };
  EXPECT_NE(Parse(nested(32)), nullptr);
  EXPECT_EQ(Parse(nested(33)), nullptr);
}

// Lengths go to the pixel sum zoomed, percentages to the percent sum; a product scales, a
// difference subtracts, and the sums stay inside the float range that lengths store.
TEST(CalcValueTest, AccumulatesPixelsAndPercentWithinTheFloatRange) {
  LengthConversionData conversion;
  conversion.font_size = 10;
  conversion.zoom = 2;
  struct Case {
    const char* text;
    double pixels;
    double percent;
  } cases[] = {
      {"10px + 25%", 20, 25},
      {"(10px + 25%) * 2", 40, 50},
      {"(10px + 25%) / 2", 10, 12.5},
      {"25% - 1em", -10, 25},
      {"3e38px + 10% + 3e38px", FLT_MAX, 10},
      {"-3e38px + 10% - 3e38px", -FLT_MAX, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CalcValue* calc = Parse(c.text);
    ASSERT_NE(calc, nullptr);
    double pixels = 0;
    double percent = 0;
    calc->root()->AccumulatePixelsAndPercent(conversion, 1, &pixels, &percent);
    EXPECT_DOUBLE_EQ(pixels, c.pixels);
    EXPECT_DOUBLE_EQ(percent, c.percent);
  }
}

}  // namespace
}  // namespace engine
