/*
 * Checks the text that ListStyleText gives for a value and a style, with expected strings written
 * out rather than derived. One test walks a table of single results: ordinary values, the ends of
 * the ranges, and the decimal fallback just past them. The other runs through the whole range of
 * kinds and then pins the length of the repeating alphabets, so that a lost or doubled letter in
 * the middle shows up too. The table test compares in UTF-8, through a small converter kept here;
 * the length test compares the UTF-16 strings directly.
 */
#include "engine/layout/list_style_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace engine {
namespace {

using namespace runtime_base;

// Turns UTF-16 into UTF-8 so that results can be compared with the narrow literals of the table
// and read in a failure message.
std::string Utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      // Each surrogate carries ten bits of the code point above 0x10000. For D83D DE00 the sum is
      // 0x10000 + 0xF400 + 0x200 = 0x1F600. The increment inside the index consumes the second
      // unit, so the loop does not encode it again.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // Two bytes hold eleven bits, five and then six: U+0663 becomes D9 A3.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // Three bytes hold sixteen bits, split four, six and six: the bullet U+2022 becomes E2 80
      // A2.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      // Reached only by a joined surrogate pair, since a single UTF-16 unit stays below 0x10000.
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

TEST(ListStyleTextTest, UsageExample) {
  EXPECT_EQ(ListStyleText(14, kListStyleUpperRoman), u"XIV");
}

// The rows sit mostly at edges. Two letters of the latin alphabet reach 26 * 26 + 26 = 702, "zz",
// so 703 is the first value with three. Additive styles sum their letters: 1994 is M + CM + XC +
// IV, and hebrew 999 is 400 + 400 + 100 + 90 + 9. Hebrew 15 and 16 are written 9 + 6 and 9 + 7,
// not with the letter for ten. The smallest int64_t is there because its magnitude does not fit in
// an int64_t, so plain negation would overflow.
TEST(ListStyleTextTest, ValuesInEachStyleWithTheirRangesAndFallbacks) {
  struct Case {
    int32_t kind;
    int64_t value;
    // Expected text in UTF-8; an empty string means that the style writes nothing.
    const char* text;
  } cases[] = {
      // Bullets whatever the value; none writes nothing.
      {kListStyleDisc, 7, "\u2022"},
      {kListStyleCircle, -3, "\u25E6"},
      {kListStyleSquare, 0, "\u25AA"},
      {kListStyleNone, 5, ""},
      // Positional digits write every value.
      {kListStyleDecimal, 0, "0"},
      {kListStyleDecimal, -12, "-12"},
      {kListStyleDecimal, std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
      {kListStyleDecimalLeadingZero, 5, "05"},
      {kListStyleDecimalLeadingZero, 0, "00"},
      {kListStyleDecimalLeadingZero, 123, "123"},
      {kListStyleDecimalLeadingZero, -5, "-5"},  // the sign counts against the padding
      {kListStyleArabicIndic, 305, "\u0663\u0660\u0665"},
      {kListStylePersian, -7, "-\u06F7"},
      {kListStyleUrdu, 10, "\u06F1\u06F0"},
      {kListStyleDevanagari, 42, "\u096A\u0968"},
      {kListStyleThai, 9, "\u0E59"},
      {kListStyleKhmer, 1, "\u17E1"},
      {kListStyleCambodian, 1, "\u17E1"},
      {kListStyleMongolian, 2, "\u1812"},
      {kListStyleTibetan, 0, "\u0F20"},
      // Roman numerals from 1 to 3999, decimal outside.
      {kListStyleLowerRoman, 1, "i"},
      {kListStyleLowerRoman, 4, "iv"},
      {kListStyleLowerRoman, 1994, "mcmxciv"},
      {kListStyleUpperRoman, 3999, "MMMCMXCIX"},
      {kListStyleUpperRoman, 4000, "4000"},
      {kListStyleUpperRoman, 0, "0"},
      {kListStyleUpperRoman, -1, "-1"},
      // Alphabetic: bijective, from 1 up.
      {kListStyleLowerAlpha, 1, "a"},
      {kListStyleLowerAlpha, 26, "z"},
      {kListStyleLowerAlpha, 27, "aa"},
      {kListStyleLowerLatin, 702, "zz"},
      {kListStyleUpperAlpha, 703, "AAA"},
      {kListStyleUpperLatin, 0, "0"},
      {kListStyleUpperAlpha, -2, "-2"},
      {kListStyleLowerGreek, 1, "\u03B1"},
      {kListStyleLowerGreek, 18, "\u03C3"},  // no final sigma
      {kListStyleLowerGreek, 24, "\u03C9"},
      {kListStyleLowerGreek, 25, "\u03B1\u03B1"},
      {kListStyleHiragana, 1, "\u3042"},
      {kListStyleHiragana, 48, "\u3093"},
      {kListStyleHiragana, 49, "\u3042\u3042"},
      {kListStyleKatakana, 2, "\u30A4"},
      {kListStyleHiraganaIroha, 3, "\u306F"},
      {kListStyleHiraganaIroha, 47, "\u3059"},
      {kListStyleHiraganaIroha, 48, "\u3044\u3044"},
      {kListStyleKatakanaIroha, 1, "\u30A4"},
      {kListStyleHangul, 14, "\uD558"},
      {kListStyleHangul, 15, "\uAC00\uAC00"},
      {kListStyleHangulConsonant, 1, "\u3131"},
      {kListStyleEthiopicHalehame, 26, "\u1350"},
      {kListStyleEthiopicHalehame, 27, "\u1200\u1200"},
      {kListStyleEthiopicHalehameAm, 33, "\u1350"},
      {kListStyleEthiopicHalehameTiEr, 31, "\u1350"},
      {kListStyleEthiopicHalehameTiEt, 34, "\u1350"},
      {kListStyleEthiopicHalehameTiEt, 0, "0"},
      // Fixed cycles: one pass through their symbols, decimal after.
      {kListStyleCjkEarthlyBranch, 1, "\u5B50"},
      {kListStyleCjkEarthlyBranch, 12, "\u4EA5"},
      {kListStyleCjkEarthlyBranch, 13, "13"},
      {kListStyleCjkHeavenlyStem, 10, "\u7678"},
      {kListStyleCjkHeavenlyStem, 11, "11"},
      // Additive letter numerals.
      {kListStyleArmenian, 1, "\u0531"},
      {kListStyleUpperArmenian, 1985, "\u054C\u054B\u0541\u0535"},
      {kListStyleLowerArmenian, 9999, "\u0584\u057B\u0572\u0569"},
      {kListStyleArmenian, 10000, "10000"},
      {kListStyleGeorgian, 1, "\u10D0"},
      {kListStyleGeorgian, 19999, "\u10F5\u10F0\u10E8\u10DF\u10D7"},
      {kListStyleGeorgian, 20000, "20000"},
      {kListStyleHebrew, 15, "\u05D8\u05D5"},
      {kListStyleHebrew, 16, "\u05D8\u05D6"},
      {kListStyleHebrew, 999, "\u05EA\u05EA\u05E7\u05E6\u05D8"},
      {kListStyleHebrew, 1000, "\u05D0\u05F3"},
      {kListStyleHebrew, 10999, "\u05D9\u05F3\u05EA\u05EA\u05E7\u05E6\u05D8"},
      {kListStyleHebrew, 11000, "11000"},
      // Chinese counting: markers after the digits, one zero for inner zeros, none at the end;
      // the informal styles leave the one out of 10..19.
      {kListStyleCjkIdeographic, 0, "\u96F6"},
      {kListStyleCjkIdeographic, 10, "\u5341"},
      {kListStyleCjkIdeographic, 15, "\u5341\u4E94"},
      {kListStyleTradChineseInformal, 20, "\u4E8C\u5341"},
      {kListStyleTradChineseInformal, 110, "\u4E00\u767E\u4E00\u5341"},
      {kListStyleSimpChineseInformal, 1001, "\u4E00\u5343\u96F6\u4E00"},
      {kListStyleSimpChineseInformal, -15, "\u8D1F\u5341\u4E94"},
      {kListStyleTradChineseFormal, 10, "\u58F9\u62FE"},
      {kListStyleTradChineseFormal, -9999, "\u8CA0\u7396\u4EDF\u7396\u4F70\u7396\u62FE\u7396"},
      {kListStyleSimpChineseFormal, 102, "\u58F9\u4F70\u96F6\u8D30"},
      {kListStyleSimpChineseFormal, 10000, "10000"},
      // Korean counting drops zeros with their markers; hanja informal drops a one before them.
      {kListStyleKoreanHangulFormal, 0, "\uC601"},
      {kListStyleKoreanHangulFormal, 101, "\uC77C\uBC31\uC77C"},
      {kListStyleKoreanHangulFormal, -3, "\uB9C8\uC774\uB108\uC2A4 \uC0BC"},
      {kListStyleKoreanHanjaInformal, 111, "\u767E\u5341\u4E00"},
      {kListStyleKoreanHanjaFormal, 20, "\u8CB3\u62FE"},
      {kListStyleKoreanHanjaFormal, -10000, "-10000"},
      // A kind outside the table writes nothing.
      {-1, 3, ""},
      {kListStyleKindCount, 3, ""},
  };
  for (const Case& test : cases) {
    // All rows share one EXPECT_EQ, so the trace is what tells which kind and value failed.
    SCOPED_TRACE(testing::Message() << "kind " << test.kind << " value " << test.value);
    EXPECT_EQ(Utf8(ListStyleText(test.value, test.kind)), test.text);
  }
}

// Every kind writes something for 1 except none, and the alphabets have their full lengths: the
// last letter of each is its count, the next value two first letters.
TEST(ListStyleTextTest, AlphabetsHaveTheirFullLength) {
  // The kinds are taken as running from 0 without gaps, so a kind added before the count is
  // covered here without a new row. The value 1 lies in the range of every style, which leaves
  // none as the only kind allowed to be empty.
  for (int32_t kind = 0; kind < kListStyleKindCount; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(ListStyleText(1, kind).empty(), kind == kListStyleNone);
  }
  struct Case {
    int32_t kind;
    // Number of letters in the alphabet, which is also the last value written with a single
    // letter.
    int64_t letters;
  } cases[] = {
      {kListStyleLowerLatin, 26},
      {kListStyleLowerGreek, 24},
      {kListStyleHiragana, 48},
      {kListStyleKatakana, 48},
      {kListStyleHiraganaIroha, 47},
      {kListStyleKatakanaIroha, 47},
      {kListStyleHangul, 14},
      {kListStyleHangulConsonant, 14},
      {kListStyleEthiopicHalehame, 26},
      {kListStyleEthiopicHalehameAm, 33},
      {kListStyleEthiopicHalehameTiEr, 31},
      {kListStyleEthiopicHalehameTiEt, 34},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.kind);
    // Taken from the function itself, so this table needs no letters; the first letters are
    // spelled out in the table of the other test.
    std::u16string first = ListStyleText(1, test.kind);
    // The size counts UTF-16 units, and one is right because these letters all lie below U+10000.
    // An alphabet that is too short would already give two letters here.
    EXPECT_EQ(ListStyleText(test.letters, test.kind).size(), 1u);
    // One past the end is 1 * letters + 1, the first letter twice: latin 27 is "aa". An alphabet
    // with a letter too many would still give a single letter here.
    EXPECT_EQ(ListStyleText(test.letters + 1, test.kind), first + first);
  }
}

}  // namespace
}  // namespace engine
