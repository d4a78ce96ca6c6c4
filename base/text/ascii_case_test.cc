/*
 * Checks the ASCII case functions on short literals, in narrow and wide form, with stress on the
 * edges: units next to the letter ranges, bytes of 0x80 and above, empty texts and a matching mode
 * outside the enumeration.
 */
#include "base/text/ascii_case.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(AsciiCaseTest, UsageExample) {
  EXPECT_EQ(LowerAsciiLetters("Content-Type"), "content-type");
  EXPECT_TRUE(EqualIgnoringAsciiCase("GET", "get"));
  EXPECT_TRUE(HasTextPrefix(u"--flag", u"--", CaseMatching::kSensitive));
}

TEST(AsciiCaseTest, OnlyAsciiLettersAreMapped) {
  // '@' comes just before 'A' and '[' just after 'Z', so a range that is one too wide would show
  // here.
  EXPECT_EQ(LowerAsciiLetters(u"\u00C4Bc[@"), u"\u00C4bc[@");
  EXPECT_EQ(UpperAsciiLetters("a\xC3\xA4z{`"), "A\xC3\xA4Z{`");
  // These two units differ by 0x20, just as 'a' and 'A' do, so folding by that bit alone would
  // wrongly match them.
  EXPECT_FALSE(EqualIgnoringAsciiCase(u"\u00E4", u"\u00C4"));
  EXPECT_TRUE(EqualIgnoringAsciiCase(u"ABC", u"abc"));
}

TEST(AsciiCaseTest, CompareIgnoringAsciiCase) {
  EXPECT_EQ(CompareIgnoringAsciiCase("ab", "AB"), 0);
  EXPECT_EQ(CompareIgnoringAsciiCase("a", "ab"), -1);
  EXPECT_EQ(CompareIgnoringAsciiCase("ab", "a"), 1);
  EXPECT_EQ(CompareIgnoringAsciiCase("\x80", "a"), -1);  // high bytes order first
  // Raw 'B' (66) is below 'a' (97); the result is 1 only because 'B' is lowered to 98 first.
  EXPECT_EQ(CompareIgnoringAsciiCase("B", "a"), 1);
}

TEST(AsciiCaseTest, AsciiTextComparisons) {
  EXPECT_TRUE(LoweredEqualsAsciiText("HeLLo", "hello"));
  EXPECT_FALSE(LoweredEqualsAsciiText("hello", "HELLO"));  // the second text is not lowered
  EXPECT_TRUE(LoweredEqualsAsciiText(u"HeLLo", "hello"));
  // Both sides hold the number 0xE9, but the byte is taken as signed and so is negative.
  EXPECT_FALSE(LoweredEqualsAsciiText(u"\u00E9", "\xE9"));
  EXPECT_TRUE(WideEqualsAsciiText(u"ab", "ab"));
  EXPECT_FALSE(WideEqualsAsciiText(u"ab", "aB"));
  EXPECT_FALSE(WideEqualsAsciiText(u"\u00FF", "\xFF"));
  EXPECT_FALSE(WideEqualsAsciiText(u"ab", "abc"));
}

TEST(AsciiCaseTest, PrefixAndSuffix) {
  const auto kSensitive = CaseMatching::kSensitive;
  const auto kIgnore = CaseMatching::kIgnoreAsciiCase;
  const auto kOther = static_cast<CaseMatching>(2);
  EXPECT_TRUE(HasTextPrefix("abc", "", kSensitive));
  EXPECT_TRUE(HasTextPrefix("abc", "", kIgnore));
  EXPECT_FALSE(HasTextPrefix("abc", "", kOther));
  EXPECT_FALSE(HasTextPrefix("abc", "A", kSensitive));
  EXPECT_TRUE(HasTextPrefix("abc", "AB", kIgnore));
  EXPECT_FALSE(HasTextPrefix("ab", "abc", kSensitive));
  EXPECT_TRUE(HasTextSuffix("file.TXT", ".txt", kIgnore));
  EXPECT_FALSE(HasTextSuffix("file.TXT", ".txt", kSensitive));
  // The suffix is longer than the text, which must be turned down before an offset is computed.
  EXPECT_FALSE(HasTextSuffix("t", ".txt", kIgnore));
  EXPECT_TRUE(HasTextSuffix(u"a.b", u".b", kSensitive));
}

TEST(AsciiCaseTest, SetsAndHexDigits) {
  EXPECT_TRUE(ConsistsOfSetUnits("", ""));
  EXPECT_FALSE(ConsistsOfSetUnits("a", ""));
  EXPECT_TRUE(ConsistsOfSetUnits("abba", "ab"));
  EXPECT_FALSE(ConsistsOfSetUnits(u"abc", u"ab"));
  EXPECT_EQ(HexDigitValue('7'), 7);
  EXPECT_EQ(HexDigitValue('b'), 11);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue('g'), 0);
}

}  // namespace
}  // namespace base
