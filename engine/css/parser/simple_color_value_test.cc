// Simple colours from characters: keywords, '#' colours, rgb() and rgba() in both text widths.
// (That every accepted text gives the grammar's colour is the differential test of the value
// fast path.)

#include "engine/css/parser/simple_color_value.h"

#include <string.h>

#include <string>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

constexpr uint32_t kFailed = 0xDEADBEEF;

uint32_t Parse8(const char* text, bool quirks = false) {
  uint32_t color = kFailed;
  if (!ParseSimpleColor(&color, text, static_cast<uint32_t>(strlen(text)), quirks)) {
    return kFailed;
  }
  return color;
}

uint32_t Parse16(const char* text, bool quirks = false) {
  std::u16string wide(text, text + strlen(text));
  uint32_t color = kFailed;
  if (!ParseSimpleColor(&color, wide.data(), static_cast<uint32_t>(wide.size()), quirks)) {
    return kFailed;
  }
  return color;
}

TEST(SimpleColorValueTest, Colours) {
  struct Case {
    const char* text;
    bool quirks;
    uint32_t color;
  } cases[] = {
      {"#f00", false, 0xFFFF0000},
      {"#00FF00", false, 0xFF00FF00},
      {"#ff00", false, kFailed},
      {"#ab", false, kFailed},
      {"ff0000", false, kFailed},
      {"ff0000", true, 0xFFFF0000},
      {"f0f", true, 0xFFFF00FF},
      // Digits first: the grammar reads a number padded to six digits, so only six digits
      // without an exponent letter are taken here.
      {"123456", true, 0xFF123456},
      {"123", true, kFailed},
      {"1e3abc", true, kFailed},
      {"rgb(1,2,3)", false, 0xFF010203},
      {"RGB(1,2,3)", false, 0xFF010203},
      {"rgb (1,2,3)", false, kFailed},
      {"rgb( 1 ,\t2 ,\n3 )", false, 0xFF010203},
      // Channels: numbers capped at 255, negatives 0, percentages of 255 truncated.
      {"rgb(300, 0, 0)", false, 0xFFFF0000},
      {"rgb(99999999999999999999, 0, 0)", false, 0xFFFF0000},
      {"rgb(-5, 0, 0)", false, 0xFF000000},
      {"rgb(50%, 0, 0)", false, kFailed},
      {"rgb(0, 50%, 0)", false, kFailed},
      {"rgb(50%, 0%, 0%)", false, 0xFF7F0000},
      {"rgb(60%, 0%, 0%)", false, 0xFF990000},
      {"rgb(1.5, 0, 0)", false, kFailed},
      {"rgb(10.5%, 0%, 0%)", false, 0xFF1A0000},
      {"rgb(10.%, 0%, 0%)", false, kFailed},
      {"rgb(1,2,3", false, kFailed},
      {"rgb(1,2,3))", false, kFailed},
      {"rgb(1,2,3,4)", false, kFailed},
      // Alpha: the one-digit table, the general rule, clamping, and ')' right after it.
      {"rgba(0, 0, 0, 0.5)", false, 0x80000000},
      {"rgba(0, 0, 0, .5)", false, 0x80000000},
      {"rgba(0, 0, 0, 0.3)", false, 0x4C000000},
      {"rgba(0, 0, 0, 0.25)", false, 0x40000000},
      {"rgba(0, 0, 0, 2)", false, 0xFF000000},
      {"rgba(0, 0, 0, 1)", false, 0xFF000000},
      {"rgba(0, 0, 0, 0)", false, 0x00000000},
      {"rgba(0, 0, 0, -1)", false, 0x00000000},
      {"rgba(0, 0, 0, 0.5 )", false, kFailed},
      {"rgba(0, 0, 0, 1.)", false, kFailed},
      {"rgba(0, 0, 0, 1e0)", false, kFailed},
      {"rgba(1, 2, 3)", false, kFailed},
      {"rgba(10%, 20%, 30%, 0.5)", false, 0x8019334C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Parse8(c.text, c.quirks), c.color);
    EXPECT_EQ(Parse16(c.text, c.quirks), c.color);
  }
}

TEST(SimpleColorValueTest, KeywordsStayIdentifiersAndLongTextsAreStillColours) {
  StyleValuePool& pool = StyleValuePool::Instance();
  EXPECT_EQ(ParseSimpleColorValue(StyleText("red"), kStandardParserMode),
            pool.GetIdentifierStyleValue(kKeywordRed));
  EXPECT_EQ(ParseSimpleColorValue(StyleText("CurrentColor"), kStandardParserMode),
            pool.GetIdentifierStyleValue(kKeywordCurrentcolor));
  // A keyword that is no colour is not a simple colour.
  EXPECT_EQ(ParseSimpleColorValue(StyleText("auto"), kStandardParserMode), nullptr);
  // Bare hexadecimal digits only in quirks mode.
  EXPECT_EQ(ParseSimpleColorValue(StyleText("abcdef"), kStandardParserMode), nullptr);
  EXPECT_EQ(ParseSimpleColorValue(StyleText("abcdef"), kQuirksParserMode),
            pool.GetColorStyleValue(0xFFABCDEF));
  // 43 characters are never looked up as a keyword, but may be a colour.
  const char* long_text = "rgb(1,                                  2,3)";
  ASSERT_EQ(strlen(long_text), 44u);
  EXPECT_EQ(ParseSimpleColorValue(StyleText(long_text), kStandardParserMode),
            pool.GetColorStyleValue(0xFF010203));
}

TEST(SimpleColorValueTest, DecimalNumbers) {
  const char* text = "12.5%";
  double value = 0;
  EXPECT_EQ(DecimalNumberLength(text, text + 5, '%'), 4u);
  EXPECT_EQ(ParseDecimalNumber(text, text + 5, '%', &value), 4u);
  EXPECT_EQ(value, 12.5);
  struct Refused {
    const char* text;
  } refused[] = {{"."}, {"1.2.3%"}, {"12"}, {"1a%"}, {"5.%"}, {"%"}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.text);
    const char* end = r.text + strlen(r.text);
    EXPECT_EQ(DecimalNumberLength(r.text, end, '%'), 0u);
  }
  EXPECT_TRUE(IsAsciiWhitespace(u'\f'));
  EXPECT_FALSE(IsAsciiWhitespace(u'\v'));
}

}  // namespace
}  // namespace engine
