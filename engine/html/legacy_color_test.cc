#include "engine/html/legacy_color.h"

#include <gtest/gtest.h>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

using LegacyColorTest = DomTest;

TEST_F(LegacyColorTest, ValuesFollowTheLegacyColourRules) {
  struct Case {
    const char* value;
    bool parses;
    uint32_t color;
  } cases[] = {
      {"chucknorris", true, 0xFFC00000},
      {"#", true, 0xFF000000},
      {"#abc", true, 0xFFAABBCC},
      {"#00ff00", true, 0xFF00FF00},
      {"  red  ", true, 0xFFFF0000},
      {"RED", true, 0xFFFF0000},
      {"transparent", false, 0},
      {"", false, 0},
      // Short values keep one digit per channel, unscaled.
      {"abc", true, 0xFF0A0B0C},
      // Long components keep their last eight digits, then shared leading zeros go.
      {"#0001000010000100", true, 0xFF000110},
      {"1234567890abcdef1234567890abcdef", true, 0xFF45EF0A},
      {"#ff", true, 0xFF0F0F00},
      // Only white space, or only units that are no digits, is black.
      {" \t ", true, 0xFF000000},
      {"#zz\u00e9zz", true, 0xFF000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    uint32_t color = 0;
    EXPECT_EQ(ParseColorAttribute(Str(c.value), &color), c.parses);
    if (c.parses) {
      EXPECT_EQ(color, c.color);
    }
  }
}

TEST_F(LegacyColorTest, DigitsPastTheFirst128AreIgnored) {
  // 126 zeros, then "ff" as the 127th and 128th digits: components of 43 digits keep their last
  // 8, the blue one ends in "ff00" after the two appended zeros. Digits past 128 change nothing.
  std::string digits = std::string(126, '0') + "ff";
  uint32_t cut = ParseLegacyColorValue(Str(("#" + digits).c_str()));
  EXPECT_EQ(ParseLegacyColorValue(Str(("#" + digits + "abcdef").c_str())), cut);
  EXPECT_EQ(ParseLegacyColorValue(Str((digits + std::string(300, 'f')).c_str())), cut);
  EXPECT_EQ(cut, 0xFF0000FFu);
}

TEST_F(LegacyColorTest, AColourAttributeAddsItsColour) {
  MutablePropertySet* style = MutablePropertySet::Create(kStandardParserMode);
  AddColorToStyle(style, kPropertyColor, Str("transparent"));
  EXPECT_EQ(style->GetPropertyValue(kPropertyColor), nullptr);
  AddColorToStyle(style, kPropertyColor, Str("chucknorris"));
  const StyleValue* value = style->GetPropertyValue(kPropertyColor);
  ASSERT_NE(value, nullptr);
  ASSERT_TRUE(value->IsA(StyleValueClass::kColor));
  EXPECT_EQ(static_cast<const ColorStyleValue*>(value)->color(), 0xFFC00000u);
}

}  // namespace
}  // namespace engine
