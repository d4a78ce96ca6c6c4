/*
 * Checks the parsers for numbers, float lists, spaces and charset labels in markup text, and the
 * makers of the parser's strings, against tables of inputs and expected results. Most tests loop
 * over a local array of cases and print the input when a row fails. Helpers turn literals into the
 * two input forms the parsers take: a pair of byte pointers or a RefString. Several checks compare
 * records by address rather than text, since sharing a record is part of the tested behaviour. The
 * tests share no state and can run in any order.
 */
#include "engine/dom/names/html_microsyntax.h"

#include <cmath>
#include <string>

#include "engine/dom/parser/meta_charset.h"
#include "engine/dom/parser/parser_strings.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Both helpers return pointers into the string's own buffer, so the string has to outlive the call
// that reads them, and Begin and End must be given the same object.
const uint8_t* Begin(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
const uint8_t* End(const std::string& s) { return Begin(s) + s.size(); }

RefString Make(const char* text) {
  RefString s;
  MakeRefString(&s, text);
  return s;
}

// Leading white space and a sign are accepted and parsing stops at the first non-digit, so "12abc"
// gives 12, while "a1" has no digits to start with and fails. U+000B does not count as white
// space. Values outside int32_t fail instead of being clamped.
TEST(HtmlMicrosyntaxTest, IntegerTable) {
  struct Case {
    std::string text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"  42", true, 42},
      {"+7", true, 7},
      {"-0", true, 0},
      {"12abc", true, 12},
      {"", false, 0},
      {" \t\n", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"a1", false, 0},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-2147483648", true, INT32_MIN},
      {"-2147483649", false, 0},
      {std::string("\x0B") + "5", false, 0},
      {"99999999999", false, 0},
      {"\f\r 3", true, 3},
  };
  for (const Case& c : cases) {
    // 555 is no row's expected value, so finding it afterwards shows that a failed parse left the
    // output untouched.
    int32_t value = 555;
    EXPECT_EQ(ParseHtmlInteger(Begin(c.text), End(c.text), &value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 555) << c.text;
    // The 16-bit form behaves the same.
    std::u16string wide(c.text.begin(), c.text.end());
    int32_t wide_value = 555;
    EXPECT_EQ(ParseHtmlInteger(wide.data(), wide.data() + wide.size(), &wide_value), c.ok);
    EXPECT_EQ(wide_value, value) << c.text;
  }
}

// The sign is parsed before the range is judged: "-0" is accepted as 0 but "-5" fails. 4294967295
// is the largest value that fits, and one more fails.
TEST(HtmlMicrosyntaxTest, NonNegativeIntegerTable) {
  struct Case {
    std::string text;
    bool ok;
    uint32_t value;
  } cases[] = {{"-0", true, 0},
               {"-5", false, 0},
               {"+5", true, 5},
               {"007", true, 7},
               {"4294967295", true, UINT32_MAX},
               {"4294967296", false, 0},
               {" 9x", true, 9},
               {"x", false, 0}};
  for (const Case& c : cases) {
    uint32_t value = 555;
    EXPECT_EQ(ParseHtmlNonNegativeInteger(Begin(c.text), End(c.text), &value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 555u) << c.text;
  }
}

// 99 is the fallback, so a row expecting 99 is a rejected input. Unlike the integer parsers, this
// one refuses a leading plus, surrounding spaces and trailing characters. The range is that of a
// float although the result is a double: 3e38 passes and 4e38 does not.
TEST(HtmlMicrosyntaxTest, FloatingPointNumber) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {{"1.5", 1.5}, {".5", 0.5},    {"-.5", -0.5}, {"+1", 99}, {" 1", 99},
               {"1.", 99},   {"", 99},       {"1e3", 1000}, {"1 ", 99}, {"1e400", 99},
               {"-inf", 99}, {"3e38", 3e38}, {"4e38", 99}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParseHtmlFloatingPointNumber(Make(c.text), 99), c.expected) << c.text;
  }
  EXPECT_EQ(ParseHtmlFloatingPointNumber(RefString(), 99), 99);
  double zero = ParseHtmlFloatingPointNumber(Make("-0"), 99);
  EXPECT_EQ(zero, 0);
  // -0.0 == 0 holds for doubles, so the comparison above cannot see the sign; signbit can.
  EXPECT_FALSE(std::signbit(zero));
  EXPECT_EQ(ParseHtmlFloatingPointNumber(MakeRefString16(u"-2.25", 5), 99), -2.25);
}

// The result is compared as digits and exponent, so 1.5 reads "15e-1". "1." is accepted here,
// though the floating-point parser above rejects it. Eighteen digits are kept and the rest are cut
// off, not rounded: 12345678901234567890 becomes 123456789012345678e2.
TEST(HtmlMicrosyntaxTest, DecimalNumber) {
  using runtime_base::DecimalNumber;
  const DecimalNumber fallback(99);
  struct Case {
    const char* text;
    const char* expected;  // ToString of the result ("99": the fallback)
  } cases[] = {{"1.5", "15e-1"}, {".5", "5e-1"},  {"-.5", "-5e-1"},
               {"1.", "1"},      {"+1", "99"},    {" 1", "99"},
               {"", "99"},       {"1e3", "1e3"},  {"1x", "99"},
               {"1e400", "99"},  {"-4e38", "99"}, {"3e38", "3e38"},
               {"-0", "0"},      {"0.000", "0"},  {"abc", "99"},
               {"-", "99"},      {"1.2.3", "99"}, {"12345678901234567890", "123456789012345678e2"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParseHtmlDecimalNumber(Make(c.text), fallback).ToString(), c.expected) << c.text;
  }
  EXPECT_EQ(ParseHtmlDecimalNumber(RefString(), fallback).ToString(), "99");
  // A negative zero comes back as the zero made from the integer 0.
  EXPECT_FALSE(ParseHtmlDecimalNumber(Make("-0.0"), fallback).IsNegative());
  EXPECT_EQ(ParseHtmlDecimalNumber(MakeRefString16(u"-2.25", 5), fallback).ToString(), "-225e-2");
}

// An item without a usable number still yields a 0, as in "abc" or "1 x", but separators alone
// yield nothing. Junk before a number is skipped ("q-4" gives -4) and junk after it is dropped
// ("3px" gives 3).
TEST(HtmlMicrosyntaxTest, FloatList) {
  struct Case {
    std::string text;
    std::vector<double> expected;
  } cases[] = {{"1, 2;3", {1, 2, 3}}, {",,1", {1}}, {"1 x", {1, 0}},
               {"1,x", {1, 0}},       {"", {}},     {"abc", {0}},
               {"a,2", {0, 2}},       {"3px", {3}}, {"-0,1e999", {0, 0}},
               {" ; ", {}},           {"q-4", {-4}}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParseHtmlFloatList(Begin(c.text), End(c.text)), c.expected) << c.text;
    std::u16string wide(c.text.begin(), c.text.end());
    EXPECT_EQ(ParseHtmlFloatList(wide.data(), wide.data() + wide.size()), c.expected);
  }
  // Vector equality treats -0 and 0 as equal, so the sign needs its own check. The string is named
  // because Begin and End must point into one live buffer.
  const std::string minus_zero = "-0";
  std::vector<double> negative_zero = ParseHtmlFloatList(Begin(minus_zero), End(minus_zero));
  ASSERT_EQ(negative_zero.size(), 1u);
  EXPECT_FALSE(std::signbit(negative_zero[0]));
}

TEST(HtmlMicrosyntaxTest, StripMarkupSpaces) {
  EXPECT_TRUE(StripMarkupSpaces(Make(" a ")).EqualsCString("a"));
  RefString plain = Make("a b");
  // With nothing to strip, the same record comes back, not a copy.
  EXPECT_EQ(StripMarkupSpaces(plain).record(), plain.record());
  RefString blank = StripMarkupSpaces(Make("\t\n"));
  EXPECT_EQ(blank.record(), SharedEmptyString().record());
  EXPECT_EQ(blank.Length(), 0u);
  EXPECT_EQ(StripMarkupSpaces(Make("")).record(), SharedEmptyString().record());
  // Null stays null, whereas a blank or empty string gives the shared empty string.
  EXPECT_TRUE(StripMarkupSpaces(RefString()).IsNull());
  // U+000B is not stripped.
  EXPECT_EQ(StripMarkupSpaces(Make("\x0B"
                                   "a"))
                .Length(),
            2u);
  EXPECT_TRUE(StripMarkupSpaces(MakeRefString16(u" \u0100 ", 3)) == MakeRefString16(u"\u0100", 1));
}

// A "charset" without an equals sign after it does not end the search, so "charset x=1; charset=2"
// gives "2". A quote that is not closed gives an empty label.
TEST(MetaCharsetTest, ContentValues) {
  struct Case {
    const char* content;
    const char* label;
  } cases[] = {{"text/html; charset=utf-8", "utf-8"},
               {"charset = 'x y'", "x y"},
               {"charset=\"koi8-r", ""},
               {"charset", ""},
               {"charset x=1; charset=2", "2"},
               {"charset=abc;def", "abc"},
               {"", ""},
               {"CHARSET=\"Big5\"", "Big5"},
               {"charset=", ""},
               {"charset=\x01"
                "latin1",
                "latin1"}};
  for (const Case& c : cases) {
    RefString label = ExtractCharsetFromContent(Make(c.content));
    EXPECT_TRUE(label.EqualsCString(c.label)) << c.content;
    // An empty label and a null one are different results; a failed search gives the empty one.
    EXPECT_FALSE(label.IsNull());
  }
}

TEST(MetaCharsetTest, AttributeLists) {
  const runtime_base::TextEncoding koi8 = runtime_base::FindTextEncoding("koi8-r");
  // The rows below tell success from failure by comparing with koi8 or a default TextEncoding,
  // which means little unless the lookup worked.
  ASSERT_TRUE(koi8.IsValid());
  auto attributes = [](std::initializer_list<std::pair<const char*, const char*>> pairs) {
    std::vector<MetaAttribute> list;
    for (const auto& [name, value] : pairs) list.push_back({Make(name), Make(value)});
    return list;
  };
  const char* content = "text/html; charset=koi8-r";
  // A content value counts only beside an http-equiv of content-type, in either order and any
  // letter case. In the row that also has a charset of utf-8 last, the earlier content value wins.
  struct Case {
    std::vector<MetaAttribute> list;
    runtime_base::TextEncoding expected;
  } cases[] = {
      {attributes({{"charset", "koi8-r"}}), koi8},
      {attributes({{"content", content}}), runtime_base::TextEncoding()},
      {attributes({{"http-equiv", "Content-Type"}, {"content", content}}), koi8},
      {attributes({{"content", content}, {"http-equiv", "content-type"}}), koi8},
      {attributes({{"http-equiv", "refresh"}, {"content", content}}), runtime_base::TextEncoding()},
      {attributes({{"http-equiv", "content-type"}, {"content", content}, {"charset", "utf-8"}}),
       koi8},
      {attributes({{"charset", " \tkoi8-r\n"}}), koi8},
      {attributes({{"charset", "no-such-encoding"}}), runtime_base::TextEncoding()},
      {attributes({}), runtime_base::TextEncoding()},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(EncodingFromMetaAttributes(cases[i].list), cases[i].expected) << i;
  }
}

TEST(ParserStringsTest, StaticStringsAreReused) {
  const std::string div = "div";
  RefString first = MakeParserString8(Begin(div), 3);
  RefString second = MakeParserString8(Begin(div), 3);
  EXPECT_EQ(first.record(), second.record());
  EXPECT_TRUE(first.record()->IsStatic());
  const std::u16string wide = u"div";
  // Asking for kWide does not prevent reuse: the 16-bit text still finds the static record made
  // for the 8-bit one.
  EXPECT_EQ(MakeParserString16(wide.data(), 3, ParserStringWidth::kWide).record(), first.record());
  EXPECT_EQ(FindStaticString8(Begin(div), 2), nullptr);  // "di" is no static string

  // A run longer than every static string is never looked up and gets its own record.
  std::string long_run(MaxStaticStringLength() + 1, 'a');
  EXPECT_EQ(FindStaticString8(Begin(long_run), static_cast<uint32_t>(long_run.size())), nullptr);
  RefString made = MakeParserString8(Begin(long_run), static_cast<uint32_t>(long_run.size()));
  EXPECT_FALSE(made.record()->IsStatic());
  EXPECT_EQ(made.Length(), long_run.size());
}

// U+00E9 fits in 8 bits and U+0101 does not. kForceNarrow gives an 8-bit string even for the
// latter, and kWide keeps 16 bits even for the former.
TEST(ParserStringsTest, WidthPolicies) {
  const std::u16string latin = u"zz\u00e9";
  const std::u16string wide = u"zz\u0101";
  EXPECT_TRUE(MakeParserString16(latin.data(), 3, ParserStringWidth::kNarrowWhenPossible).Is8Bit());
  EXPECT_FALSE(MakeParserString16(wide.data(), 3, ParserStringWidth::kNarrowWhenPossible).Is8Bit());
  EXPECT_TRUE(MakeParserString16(wide.data(), 3, ParserStringWidth::kForceNarrow).Is8Bit());
  EXPECT_FALSE(MakeParserString16(latin.data(), 3, ParserStringWidth::kWide).Is8Bit());
}

}  // namespace
}  // namespace engine
