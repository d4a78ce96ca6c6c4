/*
 * Pins the exact bytes the escaping functions produce, together with their validity results.
 * Tables cover UTF-8 escaping and the plain prefix, with stops placed inside, at the end of and
 * after whole eight-byte words, since the code takes words and single bytes by different paths.
 * UTF-16 and raw bytes have direct cases.
 */
#include "base/values/json_string_escaping.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(JsonStringEscapingTest, EscapesUtf8) {
  const struct {
    // A std::string because one case holds a zero byte, which would end a C string early.
    std::string text;
    const char* escaped;
    bool valid;
  } kCases[] = {
      {"", "\"\"", true},
      {"plain", "\"plain\"", true},
      {"\b\t\n\f\r\"\\/", "\"\\b\\t\\n\\f\\r\\\"\\\\/\"", true},
      {"a<b>", "\"a\\u003Cb>\"", true},
      {"\xE2\x80\xA8\xE2\x80\xA9", "\"\\u2028\\u2029\"", true},
      {std::string("\x01\x1F\x7F", 3), "\"\\u0001\\u001F\x7F\"", true},
      {std::string("\0", 1), "\"\\u0000\"", true},
      {"\xC3\xA9\xF0\x9F\x98\x80", "\"\xC3\xA9\xF0\x9F\x98\x80\"", true},
      {"\xEF\xBF\xBE", "\"\xEF\xBF\xBE\"", true},  // A non-character is still a code point.
      {"\xFF", "\"\xEF\xBF\xBD\"", false},
      {"a\xED\xA0\x80z", "\"a\xEF\xBF\xBDz\"", false},  // An encoded surrogate.
      {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\"", false},  // Above U+10FFFF.
      {"\xC3", "\"\xEF\xBF\xBD\"", false},              // Cut short.
      // Specials after whole words of plain text.
      {"0123456789abcdef<x", "\"0123456789abcdef\\u003Cx\"", true},
      {"01234567\xE2\x80\xA8tail", "\"01234567\\u2028tail\"", true},
      {"abcdefgh\xC3\xA9ijklmnop\x7F\"q\\", "\"abcdefgh\xC3\xA9ijklmnop\x7F\\\"q\\\\\"", true},
      {"plain words, then a tab\tand \xFF", "\"plain words, then a tab\\tand \xEF\xBF\xBD\"",
       false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.escaped);
    // Text already present shows that the function appends and does not overwrite.
    std::string out = "x";
    EXPECT_EQ(EscapeJsonString(c.text, true, &out), c.valid);
    EXPECT_EQ(out, std::string("x") + c.escaped);  // Appends.
  }
  std::string out;
  EXPECT_TRUE(EscapeJsonString("a\"", false, &out));
  EXPECT_EQ(out, "a\\\"");
  EXPECT_EQ(GetQuotedJsonString("<"), "\"\\u003C\"");
}

TEST(JsonStringEscapingTest, EscapesUtf16) {
  std::string out;
  EXPECT_TRUE(EscapeJsonString16(u"\xD83D\xDE00<\n\x2028", true, &out));
  EXPECT_EQ(out, "\"\xF0\x9F\x98\x80\\u003C\\n\\u2028\"");
  out.clear();
  // A trail surrogate with no lead before it is invalid too.
  EXPECT_FALSE(EscapeJsonString16(u"\xDE00", false, &out));
  EXPECT_EQ(out, "\xEF\xBF\xBD");
  out.clear();
  // A lead surrogate without a trail: one U+FFFD, and the next unit is still read.
  EXPECT_FALSE(
      EscapeJsonString16(u"\xD83D"
                         u"a",
                         false, &out));
  // The literals are split because 'a' is a hexadecimal digit and would otherwise be read as part
  // of the escape before it.
  EXPECT_EQ(out,
            "\xEF\xBF\xBD"
            "a");
}

TEST(JsonStringEscapingTest, EscapesBytesOneByOne) {
  // Here 0xFF is the code point U+00FF, not invalid UTF-8, so it gets an escape and no replacement
  // character.
  EXPECT_EQ(EscapeBytesAsInvalidJsonString(std::string("\x7E\x7F\xFF\n<", 5), true),
            "\"~\\u007F\\u00FF\\n\\u003C\"");
  EXPECT_EQ(EscapeBytesAsInvalidJsonString("", false), "");
}

TEST(JsonStringEscapingTest, PlainPrefixEndsAtTheFirstByteThatIsNotWrittenAsItIs) {
  const struct {
    const char* text;
    size_t plain;
  } kCases[] = {
      {"", 0},
      {"plain", 5},
      {"0123456789abcdefghij", 20},
      {"0123456789<", 10},
      {"01234567\"", 8},
      {"0123456\\", 7},
      {"0123456789abcdef\x1F", 16},
      {"abcdefghijk\xC3\xA9", 11},
      {"\x7F~ !", 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // "0123456\\" stops on the last byte of a full word, giving 7; "01234567\"" passes one word
    // and stops in the bytewise tail, giving 8.
    EXPECT_EQ(PlainJsonPrefixLength(c.text), c.plain);
  }
}

}  // namespace
}  // namespace base
