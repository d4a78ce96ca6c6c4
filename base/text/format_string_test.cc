/*
 * Checks printf-style formatting into narrow and UTF-16 strings against literal expected texts.
 * The tests cover the calls that return a string, those that append or assign, and the bounded
 * ones that fill a caller's buffer. Each test works on its own locals, so they can run in any
 * order. Refusals are checked on a string that already holds text, since an empty one could not
 * show whether it had been cleared.
 */
#include "base/text/format_string.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

TEST(FormatStringTest, UsageExample) {
  std::string name = FormatString("%s-%d.log", "trace", 7);
  EXPECT_EQ(name, "trace-7.log");
  AppendFormat(&name, " (%.1f%%)", 12.5);
  EXPECT_EQ(name, "trace-7.log (12.5%)");
  EXPECT_EQ(FormatWideString(u"%ls: %d", u"Window", 2), u"Window: 2");
}

TEST(FormatStringTest, BoundedCallFollowsTheCContract) {
  char buffer[4];
  EXPECT_EQ(FormatIntoBuffer(buffer, sizeof(buffer), "%s", "abcdef"), 6);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(FormatIntoBuffer(buffer, sizeof(buffer), "%d", 12), 2);
  EXPECT_STREQ(buffer, "12");
}

// Around the stack buffer's size, and far above it; the arguments after the long one show that
// every attempt reads the argument list from its start.
TEST(FormatStringTest, LongTextsAreCompleteWithEveryArgument) {
  // The mixed format adds eight characters, so a length of 1022 already gives 1030 there; only the
  // plain `%s` lands on both sides of 1024.
  for (int length : {1022, 1023, 1024, 1025, 5000, 100000}) {
    SCOPED_TRACE(length);
    const std::string filler(static_cast<size_t>(length), 'x');
    EXPECT_EQ(FormatString("%s", filler.c_str()), filler);
    EXPECT_EQ(FormatString("%d|%s|%d|%s", 1, filler.c_str(), 2, "end"), "1|" + filler + "|2|end");
    const std::u16string wide_filler(static_cast<size_t>(length), u'y');
    EXPECT_EQ(FormatWideString(u"%d|%ls|%d|%s", 1, wide_filler.c_str(), 2, "end"),
              u"1|" + wide_filler + u"|2|end");
  }
}

TEST(FormatStringTest, SizeLimitDropsTheWholeText) {
  // An empty string padded to a width gives a huge text without a huge argument. This width plus
  // the terminator is exactly the limit; one more is refused.
  const int largest = static_cast<int>(kMaxFormattedUnits) - 1;
  std::string out = "keep";
  AppendFormat(&out, "%*s", largest, "");
  EXPECT_EQ(out.size(), 4 + static_cast<size_t>(largest));
  out = "keep";
  AppendFormat(&out, "%*s", largest + 1, "");
  EXPECT_EQ(out, "keep");
  std::u16string wide = u"keep";
  // The refused call comes first here, so the string still holds its four units for the call that
  // succeeds.
  AppendWideFormat(&wide, u"%*s", largest + 1, "");
  EXPECT_EQ(wide, u"keep");
  AppendWideFormat(&wide, u"%*s", largest, "");
  EXPECT_EQ(wide.size(), 4 + static_cast<size_t>(largest));
}

TEST(FormatStringTest, AssignReplacesAppendKeeps) {
  std::string text = "old";
  EXPECT_EQ(AssignFormat(&text, "%03d", 7), "007");
  AppendFormat(&text, "%c", 'x');
  EXPECT_EQ(text, "007x");
}

TEST(FormatStringTest, WriteBackIsRefused) {
  int written = 0;
  std::string text = "same";
  // The error drops the whole text, including the "ab" ahead of the bad conversion.
  AppendFormat(&text, "ab%n", &written);
  EXPECT_EQ(text, "same");
  EXPECT_EQ(written, 0);
  std::u16string wide = u"same";
  AppendWideFormat(&wide, u"ab%n", &written);
  EXPECT_EQ(wide, u"same");
  AppendWideFormat(&wide, u"%q");  // unknown conversion
  EXPECT_EQ(wide, u"same");
}

// Turns variable arguments into the va_list the bounded wide call takes. The array reference
// admits only four-unit buffers, matching the size passed on.
int BoundedWide(char16_t (&buffer)[4], const char16_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = FormatWideIntoBufferV(buffer, 4, format, arguments);
  va_end(arguments);
  return result;
}

TEST(FormatStringTest, WideConversions) {
  // The texts are formatted while the array is built, before the loop compares them. A negative
  // `*` width means left-justified: -3 with 5 gives "5" and two spaces.
  struct Case {
    std::u16string got;
    std::u16string expected;
  } cases[] = {
      {FormatWideString(u"%5d|%-5d|%05.1f", 42, 42, 3.14159), u"   42|42   |003.1"},
      {FormatWideString(u"%x %X %#o %llu", 255u, 255u, 8u, 18446744073709551615ull),
       u"ff FF 010 18446744073709551615"},
      {FormatWideString(u"%s", "gr\xC3\xBC\xC3\x9F"), u"gr\u00FC\u00DF"},
      {FormatWideString(u"[%4ls][%-4ls][%.2ls]", u"\u00FC", u"ab", u"xyz"),
       u"[   \u00FC][ab  ][xy]"},
      {FormatWideString(u"%*d|%-*d|%.*f", 4, 1, 3, 2, 2, 1.0), u"   1|2  |1.00"},
      {FormatWideString(u"%*d", -3, 5), u"5  "},
      {FormatWideString(u"%c%lc%%", 'a', 0x263A), u"a\u263A%"},
      {FormatWideString(u"%ls", static_cast<const char16_t*>(nullptr)), u"(null)"},
      {FormatWideString(u"%zu %td %jd %hd", size_t{3}, ptrdiff_t{-4}, intmax_t{5}, 6), u"3 -4 5 6"},
      {FormatWideString(u"%g %e", 0.5, 100.0), u"0.5 1.000000e+02"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
  char16_t buffer[4];
  EXPECT_EQ(BoundedWide(buffer, u"%ls", u"abcdef"), 6);
  EXPECT_EQ(std::u16string(buffer), u"abc");
}

}  // namespace
}  // namespace base
