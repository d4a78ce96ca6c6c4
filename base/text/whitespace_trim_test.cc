/*
 * Runs the trimming and squeezing functions on literal texts and compares the results. String
 * forms are checked for both the text and the ends they report, and the table writes each result
 * once to a separate string and once over the input. View forms are also compared by data pointer,
 * because an empty view still has a position.
 */
#include "base/text/whitespace_trim.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(WhitespaceTrimTest, UsageExample) {
  std::string trimmed;
  EXPECT_EQ(TrimAsciiWhitespace("  ab ", kTrimLeading, &trimmed), kTrimLeading);
  EXPECT_EQ(trimmed, "ab ");
  EXPECT_EQ(TrimAsciiWhitespace(StringSpan(" x "), kTrimBoth), StringSpan("x"));
  EXPECT_EQ(SqueezeWideWhitespace(u"  a \t b  ", false), u"a b");
}

TEST(WhitespaceTrimTest, StringFormsReportWhatWasTrimmed) {
  struct Case {
    std::string input;
    TrimSides sides;
    std::string output;
    TrimSides reported;
  } cases[] = {
      {"", kTrimBoth, "", kTrimNone},
      {" \t ", kTrimBoth, "", kTrimBoth},
      {" \t ", kTrimTrailing, "", kTrimTrailing},
      {"  ab ", kTrimLeading, "ab ", kTrimLeading},
      {"  ab ", kTrimTrailing, "  ab", kTrimTrailing},
      {"  ab ", kTrimBoth, "ab", kTrimBoth},
      {"ab", kTrimBoth, "ab", kTrimNone},
      {" ab", kTrimNone, " ab", kTrimNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + "/" + std::to_string(c.sides));
    // Starts non-empty, so a call that leaves the output alone, say for the empty input, fails the
    // comparison.
    std::string out = "junk";
    EXPECT_EQ(TrimAsciiWhitespace(c.input, c.sides, &out), c.reported);
    EXPECT_EQ(out, c.output);
    // The row is const, so the case where output and input are one string works on a copy.
    std::string in_place = c.input;
    TrimAsciiWhitespace(in_place, c.sides, &in_place);
    EXPECT_EQ(in_place, c.output);
  }
}

TEST(WhitespaceTrimTest, ViewFormsPointIntoTheInput) {
  // A named string, because the pointers compared below must all lie in one buffer that outlives
  // the views.
  const std::string blank = "   ";
  const StringSpan leading = TrimAsciiWhitespace(StringSpan(blank), kTrimBoth);
  EXPECT_TRUE(leading.empty());
  EXPECT_EQ(leading.data(), blank.data() + blank.size());
  const StringSpan trailing = TrimAsciiWhitespace(StringSpan(blank), kTrimTrailing);
  EXPECT_TRUE(trailing.empty());
  EXPECT_EQ(trailing.data(), blank.data());
  EXPECT_EQ(TrimSetFromEnds(StringSpan("xxaxx"), StringSpan("x"), kTrimLeading), StringSpan("axx"));
  const std::u16string wide = u"\u3000 a\u00A0";
  EXPECT_EQ(TrimWideWhitespace(WideStringSpan(wide), kTrimBoth), WideStringSpan(u"a"));
  std::u16string out;
  EXPECT_TRUE(TrimSetFromEnds(wide, WideWhitespaceChars(), &out));
  EXPECT_EQ(out, u"a");
}

TEST(WhitespaceTrimTest, SqueezeRunsAndLineBreaks) {
  EXPECT_EQ(SqueezeWideWhitespace(u"a\nb", false), u"a b");
  EXPECT_EQ(SqueezeWideWhitespace(u"a\nb", true), u"ab");
  // A trailing run is dropped whatever the flag says, so both calls give "a"; only an inner run
  // such as the one in "a\nb" tells the two modes apart.
  EXPECT_EQ(SqueezeWideWhitespace(u"a\r\n", false), u"a");
  EXPECT_EQ(SqueezeWideWhitespace(u"a\r\n", true), u"a");
  EXPECT_EQ(SqueezeWideWhitespace(u"\n\na  b\u2003", true), u"a b");
  EXPECT_EQ(SqueezeWideWhitespace(u"", true), u"");
  // U+00A0 is trimmed as a wide unit above, but the narrow byte 0xA0 stays, and the single space
  // after it is a run of its own.
  EXPECT_EQ(SqueezeAsciiWhitespace("a\xA0 b", false), "a\xA0 b");
  EXPECT_EQ(SqueezeAsciiWhitespace(" a \t\r\n b ", true), "ab");
  EXPECT_TRUE(IsWhitespaceUnit(u'\t'));
  EXPECT_FALSE(IsWhitespaceUnit(u'a'));
  EXPECT_EQ(kUnicodeWhitespaceTable[0], 0x0009);
}

}  // namespace
}  // namespace base
