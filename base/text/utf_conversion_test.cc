#include "base/text/utf_conversion.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace base {
namespace {

TEST(UtfConversionTest, UsageExampleRoundTrips) {
  std::u16string wide = ConvertUtf8ToWide("gr\xC3\xBC\xC3\x9F");
  EXPECT_EQ(wide, u"gr\u00FC\u00DF");
  std::string narrow;
  EXPECT_TRUE(ConvertWideToUtf8Into(wide.data(), wide.size(), &narrow));
  EXPECT_EQ(narrow, "gr\xC3\xBC\xC3\x9F");
}

TEST(UtfConversionTest, EmptyInputIsEmptyAndValid) {
  std::u16string wide = u"old";
  EXPECT_TRUE(ConvertUtf8ToWideInto("", 0, &wide));
  EXPECT_TRUE(wide.empty());
  std::string narrow = "old";
  EXPECT_TRUE(ConvertWideToUtf8Into(u"", 0, &narrow));
  EXPECT_TRUE(narrow.empty());
}

// Each malformed sequence becomes exactly one U+FFFD, and what follows it is kept.
TEST(UtfConversionTest, MalformedUtf8GivesOneReplacementPerSequence) {
  struct Case {
    std::string input;
    std::u16string expected;
  } cases[] = {
      {"\xC0\x80", u"\uFFFD"},                  // overlong NUL
      {"\xED\xA0\x80", u"\uFFFD"},              // a surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},          // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", u"\uFFFD"},      // five-byte form
      {"\xFC\x84\x80\x80\x80\x80", u"\uFFFD"},  // six-byte form
      {"\xE4\xB8", u"\uFFFD"},                  // truncated at the end
      {"\xF0\x90\x41", u"\uFFFDA"},             // truncated, the A is not swallowed
      {"\x80", u"\uFFFD"},                      // lone trail byte
      {"\xFE", u"\uFFFD"},
      {"\xFF", u"\uFFFD"},
      {"a\x80\x80z", u"a\uFFFD\uFFFDz"},   // each stray trail byte on its own
      {"\xE0\x80\x80", u"\uFFFD"},         // overlong three-byte form
      {"\xF0\x80\x80\x80", u"\uFFFD"},     // overlong four-byte form
      {"\xE4\x41\xB8", u"\uFFFDA\uFFFD"},  // break inside a sequence
      {"\xC3", u"\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    std::u16string out;
    EXPECT_FALSE(ConvertUtf8ToWideInto(c.input.data(), c.input.size(), &out));
    EXPECT_EQ(out, c.expected);
    EXPECT_FALSE(IsWellFormedUtf8(c.input));
  }
}

TEST(UtfConversionTest, MalformedUtf16GivesReplacement) {
  struct Case {
    std::u16string input;
    std::string expected;
  } cases[] = {
      {std::u16string(1, char16_t{0xDC00}), "\xEF\xBF\xBD"},       // lone trail
      {std::u16string(u"x") + char16_t{0xD800}, "x\xEF\xBF\xBD"},  // lead at the end
      {std::u16string(1, char16_t{0xD800}) + u"A",
       "\xEF\xBF\xBD"
       "A"},  // lead before a letter
      {std::u16string(2, char16_t{0xDBFF}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.expected));
    std::string out;
    EXPECT_FALSE(ConvertWideToUtf8Into(c.input.data(), c.input.size(), &out));
    EXPECT_EQ(out, c.expected);
  }
}

TEST(UtfConversionTest, SurrogatePairAndNonCharacters) {
  EXPECT_EQ(ConvertWideToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  std::string out;
  const char16_t fffe[] = {0xFFFE};
  EXPECT_TRUE(ConvertWideToUtf8Into(fffe, 1, &out));
  EXPECT_EQ(out, "\xEF\xBF\xBE");
  EXPECT_FALSE(IsWellFormedUtf8("\xEF\xBF\xBE"));
  EXPECT_FALSE(IsInterchangeCodePoint(0xFFFE));
  EXPECT_FALSE(IsInterchangeCodePoint(0xFDD0));
  EXPECT_FALSE(IsInterchangeCodePoint(0x10FFFF));
  EXPECT_TRUE(IsInterchangeCodePoint(0x10FFFD));
  EXPECT_TRUE(IsWellFormedUtf8(std::string("a\0b", 3)));
  EXPECT_TRUE(IsWellFormedUtf8(""));
}

// Random valid code points survive UTF-8 -> UTF-16 -> UTF-8 and the reverse unchanged; the input
// mixes ASCII runs (fast path) with every sequence length.
TEST(UtfConversionTest, ValidTextRoundTripsExactly) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<uint32_t> kind(0, 4);
  for (int round = 0; round < 200; ++round) {
    std::string utf8;
    std::u16string utf16;
    for (int n = 0; n < 100; ++n) {
      uint32_t cp;
      switch (kind(random)) {
        case 0:
          cp = random() % 0x80;
          break;
        case 1:
          cp = 0x80 + random() % (0x800 - 0x80);
          break;
        case 2:
          cp = 0x800 + random() % (0xD800 - 0x800);
          break;
        case 3:
          cp = 0xE000 + random() % (0x10000 - 0xE000);
          break;
        default:
          cp = 0x10000 + random() % (0x110000 - 0x10000);
          break;
      }
      AppendCodePointAsUtf8(cp, &utf8);
      AppendCodePointAsUtf16(cp, &utf16);
    }
    std::u16string wide;
    ASSERT_TRUE(ConvertUtf8ToWideInto(utf8.data(), utf8.size(), &wide));
    ASSERT_EQ(wide, utf16);
    std::string narrow;
    ASSERT_TRUE(ConvertWideToUtf8Into(utf16.data(), utf16.size(), &narrow));
    ASSERT_EQ(narrow, utf8);
  }
}

// Long texts take block-at-a-time paths and are converted a piece at a time: a special character
// or ill-formed piece at each place of a block, and just before, across and after a piece
// boundary, converts as it does alone.
TEST(UtfConversionTest, LongTextsConvertEachPieceAsAlone) {
  struct Wide {
    std::u16string input;
    std::string expected;
  } wide_cases[] = {
      {std::u16string(1, char16_t{0xD800}), "\xEF\xBF\xBD"},
      {std::u16string(1, char16_t{0xDFFF}), "\xEF\xBF\xBD"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(2, char16_t{0xDBFF}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {u"\u007F\u0080\u07FF\u0800\uFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
  };
  const std::u16string wide_fillers[] = {u"a", u"\u00E9", u"\u4E2D"};
  for (const Wide& c : wide_cases) {
    for (const std::u16string& filler : wide_fillers) {
      const std::string narrow_filler = ConvertWideToUtf8(filler);
      const bool valid = c.expected.find("\xEF\xBF\xBD") == std::string::npos;
      for (size_t before :
           {size_t{0}, size_t{1}, size_t{5}, size_t{7}, size_t{8}, size_t{9}, size_t{15},
            size_t{16}, size_t{23}, size_t{8190}, size_t{8191}, size_t{8192}}) {
        SCOPED_TRACE(testing::PrintToString(c.expected) + " after " + std::to_string(before));
        std::u16string input;
        std::string expected;
        for (size_t k = 0; k < before; ++k) input += filler, expected += narrow_filler;
        input += c.input;
        expected += c.expected;
        for (int k = 0; k < 20; ++k) input += filler, expected += narrow_filler;
        std::string out;
        EXPECT_EQ(ConvertWideToUtf8Into(input.data(), input.size(), &out), valid);
        EXPECT_EQ(out, expected);
      }
    }
  }
  struct Narrow {
    std::string input;
    std::u16string expected;
  } narrow_cases[] = {
      {"\xE4\xB8\xAD", u"\u4E2D"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xF8\x88\x80\x80\x80", u"\uFFFD"},
      {"\xFC\x84\x80\x80\x80\x80", u"\uFFFD"},
      {"\xE4\xB8", u"\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD"},
      {"\xE0\x9F\xBF", u"\uFFFD"},
      {std::string(7, '\x80'), std::u16string(7, char16_t{0xFFFD})},
      // Single ASCII characters inside a run of three-byte characters, then what follows them.
      {",\xE4\xB8\xAD 1\xE3\x80\x82", u",\u4E2D 1\u3002"},
      {"a\xE4\xB8", u"a\uFFFD"},
      {"1\xED\xA0\x80", u"1\uFFFD"},
      {" \xE0\x9F\xBF\xE4\xB8\xAD", u" \uFFFD\u4E2D"},
  };
  const std::string narrow_fillers[] = {"a", "\xC3\xA9", "\xE4\xB8\xAD"};
  for (const Narrow& c : narrow_cases) {
    for (const std::string& filler : narrow_fillers) {
      const std::u16string wide_filler = ConvertUtf8ToWide(filler);
      const bool valid = c.expected.find(u'\uFFFD') == std::u16string::npos;
      for (size_t before_bytes :
           {size_t{0}, size_t{1}, size_t{3}, size_t{6}, size_t{9}, size_t{14}, size_t{15},
            size_t{16}, size_t{8186}, size_t{8188}, size_t{8190}, size_t{8191}, size_t{8192}}) {
        SCOPED_TRACE(testing::PrintToString(c.input) + " after " + std::to_string(before_bytes));
        std::string input;
        std::u16string expected;
        while (input.size() + filler.size() <= before_bytes) {
          input += filler;
          expected += wide_filler;
        }
        input += c.input;
        expected += c.expected;
        for (int k = 0; k < 20; ++k) input += filler, expected += wide_filler;
        std::u16string out;
        EXPECT_EQ(ConvertUtf8ToWideInto(input.data(), input.size(), &out), valid);
        EXPECT_EQ(out, expected);
      }
    }
  }
}

TEST(UtfConversionTest, AsciiTestsLookAtEveryUnitWhateverTheAlignment) {
  char buffer[80];
  memset(buffer, 'a', sizeof(buffer));
  for (size_t start = 0; start < 8; ++start) {
    for (size_t length = 0; length + start <= 64; ++length) {
      for (size_t bad = 0; bad < length; ++bad) {
        buffer[start + bad] = '\x80';
        EXPECT_FALSE(IsAsciiText(buffer + start, length)) << start << " " << length << " " << bad;
        buffer[start + bad] = 'a';
      }
      EXPECT_TRUE(IsAsciiText(buffer + start, length));
    }
  }
  char16_t wide[40];
  for (char16_t& unit : wide) unit = u'a';
  for (size_t start = 0; start < 4; ++start) {
    for (size_t bad = start; bad < 40; ++bad) {
      wide[bad] = 0x100;
      EXPECT_FALSE(IsWideAscii(wide + start, 40 - start));
      wide[bad] = 0x80;
      EXPECT_FALSE(IsWideAscii(wide + start, 40 - start));
      wide[bad] = u'a';
    }
    EXPECT_TRUE(IsWideAscii(wide + start, 40 - start));
  }
}

TEST(UtfConversionTest, WidenAndNarrowAscii) {
  EXPECT_EQ(WidenAscii("ab"), u"ab");
  EXPECT_EQ(WidenAscii("\x80")[0], 0xFF80);  // taken as a signed byte
  EXPECT_EQ(NarrowAscii(u"a\u0141"), "a\x41");
}

TEST(UtfConversionTest, DecodeUtf8SequenceMovesTheIndex) {
  const char text[] = "\xE2\x82\xAC!";
  int32_t index = 1;
  EXPECT_EQ(DecodeUtf8Sequence(text, &index, 4, 0xE2), 0x20ACu);
  EXPECT_EQ(index, 3);
  const char bad[] = "\xE2\x82!";
  index = 1;
  EXPECT_EQ(DecodeUtf8Sequence(bad, &index, 3, 0xE2), kInvalidCodePoint);
  EXPECT_EQ(index, 2);
}

TEST(UtfConversionTest, CutAtByteLimitKeepsWholeCharacters) {
  const std::string text = "a\xE2\x82\xAC";
  struct Case {
    size_t limit;
    std::string expected;
  } cases[] = {{0, ""}, {1, "a"}, {2, "a"}, {3, "a"}, {4, text}, {10, text}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    std::string out = "junk";
    CutUtf8AtByteLimit(text, c.limit, &out);
    EXPECT_EQ(out, c.expected);
  }
  std::string same = text;
  CutUtf8AtByteLimit(same, 3, &same);
  EXPECT_EQ(same, "a");
}

}  // namespace
}  // namespace base
