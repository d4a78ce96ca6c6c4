/*
 * Checks the list and single-value parsers, then the converters that write into a property set.
 * Each test walks a table of cases, with SCOPED_TRACE naming the failing input, and the converter
 * tests make a fresh property set per case so that one result cannot leak into the next.
 */
#include "engine/html/html_dimension.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

using HtmlDimensionTest = DomTest;

TEST_F(HtmlDimensionTest, ListsGiveOneDimensionPerPiece) {
  // The rows cover the edges of the token parser: an empty middle piece is kept as relative 0
  // while a trailing comma adds nothing, spaces may stand before '*' or inside a fraction, and
  // 4294967296 is one more than the largest whole number accepted, so it falls back to relative 0.
  struct Case {
    const char* text;
    std::vector<HtmlDimension> expected;
  } cases[] = {
      {"1,2,*", {{kDimensionAbsolute, 1}, {kDimensionAbsolute, 2}, {kDimensionRelative, 0}}},
      {"1,2,", {{kDimensionAbsolute, 1}, {kDimensionAbsolute, 2}}},
      {"1,,2", {{kDimensionAbsolute, 1}, {kDimensionRelative, 0}, {kDimensionAbsolute, 2}}},
      {"2.5 *", {{kDimensionRelative, 2.5}}},
      {"1. 5%", {{kDimensionPercentage, 1.5}}},
      {".5*", {{kDimensionAbsolute, 0}}},
      {"4294967296", {{kDimensionRelative, 0}}},
      {" 7 ", {{kDimensionAbsolute, 7}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDimensionList(Str(c.text)), c.expected);
  }
}

TEST_F(HtmlDimensionTest, SingleValuesNeedALeadingDigit) {
  // "\v5" fails because vertical tab is not skipped before a single value, although the list
  // parser would skip it. "5px" shows that an unknown suffix leaves the number absolute.
  struct Case {
    const char* text;
    bool parses;
    HtmlDimension expected;
  } cases[] = {
      {"50%", true, {kDimensionPercentage, 50}},
      {"5px", true, {kDimensionAbsolute, 5}},
      {" 1.25*", true, {kDimensionRelative, 1.25}},
      {"-5", false, {}},
      {"\v5", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HtmlDimension dimension;
    EXPECT_EQ(ParseDimensionValue(Str(c.text), &dimension), c.parses);
    // A refused value leaves the output at its defaults, so there is nothing to compare.
    if (c.parses) {
      EXPECT_EQ(dimension, c.expected);
    }
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The keyword `style` gives `property`, -1 for none.
int32_t KeywordIn(const MutablePropertySet* style, int32_t property) {
  const StyleValue* value = style->GetPropertyValue(property);
  // A value of another class also gives -1, which makes the cast below valid.
  if (value == nullptr || !value->IsA(StyleValueClass::kIdentifier)) return -1;
  return static_cast<const IdentifierStyleValue*>(value)->keyword();
}

TEST_F(HtmlDimensionTest, LengthsAddPixelsOrAllowedPercentagesOnly) {
  Element* element = NewElement("img");
  // "50%" appears twice to show that the flag alone decides whether a percentage is added; "3*" is
  // refused even with the flag set, because a relative length is never written.
  struct Case {
    const char* value;
    bool allow_percentage;
    bool adds;
  } cases[] = {{"20", false, true}, {"50%", true, true}, {"50%", false, false},
               {"3*", true, false}, {"", true, false},   {"px", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    MutablePropertySet* style = MutablePropertySet::Create(kStandardParserMode);
    AddLengthToStyle(*element, style, kPropertyWidth, Str(c.value), c.allow_percentage);
    // Only the presence of the width is checked, not its number or unit.
    EXPECT_EQ(style->GetPropertyValue(kPropertyWidth) != nullptr, c.adds);
  }
}

TEST_F(HtmlDimensionTest, BorderWidthsFallBackToOneOnlyOnTables) {
  struct Case {
    const char* tag;
    const char* value;  // null: the attribute is absent
    uint32_t width;
  } cases[] = {{"table", "3", 3},   {"table", "", 1}, {"table", "thick", 1}, {"table", nullptr, 0},
               {"img", "thick", 0}, {"img", "2", 2},  {"img", "-1", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + (c.value != nullptr ? c.value : "(absent)"));
    Element* element = NewElement(c.tag);
    // A default RefString stands for the absent attribute and must stay distinct from Str(""): on
    // a table the first gives 0 and the second 1.
    RefString value = c.value != nullptr ? Str(c.value) : RefString();
    EXPECT_EQ(ParseBorderWidth(*element, value), c.width);
  }
  MutablePropertySet* style = MutablePropertySet::Create(kStandardParserMode);
  // The converter sets the border shorthands, and the checks read the top side to see that they
  // were expanded into longhands.
  ApplyBorderAttributeToStyle(*NewElement("table"), Str(""), style);
  EXPECT_EQ(KeywordIn(style, kPropertyBorderTopStyle), kKeywordSolid);
  EXPECT_NE(style->GetPropertyValue(kPropertyBorderTopWidth), nullptr);
}

TEST_F(HtmlDimensionTest, AlignmentWordsSetTheFloatAndTheVerticalAlignment) {
  // -1 means that the property must stay unset. The mixed-case rows prove that case is ignored,
  // and "justify" and "" that an unlisted word touches neither property.
  struct Case {
    const char* value;
    int32_t float_keyword;
    int32_t vertical_keyword;
  } cases[] = {
      {"absmiddle", -1, kKeywordMiddle},
      {"ABSBOTTOM", -1, kKeywordBottom},
      {"left", kKeywordLeft, kKeywordTop},
      {"Right", kKeywordRight, kKeywordTop},
      {"top", -1, kKeywordTop},
      {"middle", -1, kKeywordWebkitBaselineMiddle},
      {"center", -1, kKeywordMiddle},
      {"bottom", -1, kKeywordBaseline},
      {"texttop", -1, kKeywordTextTop},
      {"justify", -1, -1},
      {"", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    MutablePropertySet* style = MutablePropertySet::Create(kStandardParserMode);
    ApplyAlignmentAttributeToStyle(Str(c.value), style);
    EXPECT_EQ(KeywordIn(style, kPropertyFloat), c.float_keyword);
    EXPECT_EQ(KeywordIn(style, kPropertyVerticalAlign), c.vertical_keyword);
  }
}

}  // namespace
}  // namespace engine
