/*
 * Compares the joining, placeholder, string buffer and byte count helpers with literal expected
 * results. The table tests run each row through one loop, so a new case is only a new row. The
 * string buffer tests check the memory past the text as well as the text itself. The tests share
 * no state.
 */
#include <gtest/gtest.h>

#include "base/text/byte_count_text.h"
#include "base/text/join_text.h"
#include "base/text/numbered_placeholders.h"
#include "base/text/string_buffers.h"

namespace base {
namespace {

TEST(JoinTextTest, Joins) {
  EXPECT_EQ(JoinWithSeparator(std::vector<std::string>{}, ", "), "");
  EXPECT_EQ(JoinWithSeparator(std::vector<std::string>{"a"}, ", "), "a");
  EXPECT_EQ(JoinWithSeparator(std::vector<std::string>{"a", "", "b"}, ", "), "a, , b");
  EXPECT_EQ(JoinWithSeparator(std::vector<std::u16string>{u"x", u"y"}, u""), u"xy");
  EXPECT_EQ(JoinWithSeparator(std::vector<StringSpan>{"p", "q"}, "/"), "p/q");
}

// In the first row the output before $2 is "x $ $$  ", eight units long, so $2 gets offset 8
// although it has no substitution. $0 gives neither text nor an offset.
TEST(NumberedPlaceholdersTest, Table) {
  struct Case {
    std::u16string format;
    std::vector<std::u16string> substitutions;
    std::u16string expected;
    std::vector<uint64_t> offsets;
  } cases[] = {
      {u"$1 $$ $$$ $0 $2$", {u"x"}, u"x $ $$  ", {0, 8}},
      {u"$2-$1", {u"a", u"b"}, u"b-a", {2, 0}},
      {u"$1-$1", {u"x"}, u"x-x", {2, 0}},
      {u"no placeholders", {u"x"}, u"no placeholders", {}},
      {u"$9", {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"}, u"9", {0}},
      {u"$", {}, u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.format));
    std::vector<uint64_t> offsets = {77};  // appended to, not cleared
    EXPECT_EQ(FillNumberedPlaceholders(c.format, c.substitutions, &offsets), c.expected);
    std::vector<uint64_t> expected_offsets = {77};
    expected_offsets.insert(expected_offsets.end(), c.offsets.begin(), c.offsets.end());
    EXPECT_EQ(offsets, expected_offsets);
    EXPECT_EQ(FillNumberedPlaceholders(c.format, c.substitutions, nullptr), c.expected);
  }
}

TEST(NumberedPlaceholdersTest, ReplacePlaceholder) {
  uint64_t offset = 99;
  EXPECT_EQ(ReplacePlaceholder(u"Hello $1!", u"you", &offset), u"Hello you!");
  EXPECT_EQ(offset, 6u);
  // The matches stand at 0 and 6 in the output, and the later one is inserted in front, so
  // offsets[0] is 6.
  EXPECT_EQ(ReplacePlaceholder(u"$1 and $1", u"x", &offset), u"x and x");
  EXPECT_EQ(offset, 6u);  // the last occurrence of the lowest number
  // Set back to a value no match could give, so that a write shows.
  offset = 99;
  EXPECT_EQ(ReplacePlaceholder(u"none", u"x", &offset), u"none");
  EXPECT_EQ(offset, 99u);
  EXPECT_EQ(ReplacePlaceholder(u"$1", u"x", nullptr), u"x");
}

TEST(StringBuffersTest, SizeForWritingAndBoundedCopy) {
  std::string text = "abc";
  // The 6 counts the terminator: the string gets five characters, and the last one is zero.
  char* buffer = SizeForWriting(&text, 6);
  EXPECT_EQ(text.size(), 5u);
  EXPECT_EQ(text.substr(0, 3), "abc");
  EXPECT_EQ(text[4], '\0');
  buffer[4] = 'z';
  EXPECT_EQ(text[4], 'z');
  std::u16string wide;
  SizeForWriting(&wide, 1);
  EXPECT_TRUE(wide.empty());

  char small[3] = {'x', 'x', 'x'};
  // The result is the source's full length, 5, though only two characters and the terminator fit.
  EXPECT_EQ(BoundedCopy(small, "hello", 3), 5u);
  EXPECT_STREQ(small, "he");
  char none[1] = {'x'};
  // With size 0 not even a terminator is written.
  EXPECT_EQ(BoundedCopy(none, "hello", 0), 5u);
  EXPECT_EQ(none[0], 'x');
  char16_t fits[8];
  EXPECT_EQ(BoundedCopy(fits, u"hi", 8), 2u);
  EXPECT_EQ(std::u16string(fits), u"hi");
  EXPECT_TRUE(SharedEmptyString().empty());
  // The same object must come back each time, not merely an equal one.
  EXPECT_EQ(&SharedEmptyWideString(), &SharedEmptyWideString());
}

TEST(StringBuffersDeathTest, SizeForWritingNeedsRoomForTheTerminator) {
  std::string text;
  EXPECT_DEATH(SizeForWriting(&text, 0), "terminator");
}

// 102400 / 1024 is 100, shown without a decimal. Petabytes are the largest unit, so 2^60 gives
// 1024 PB.
TEST(ByteCountTextTest, Texts) {
  struct Case {
    int64_t bytes;
    std::u16string expected;
  } cases[] = {
      {0, u"0 B"},
      {999, u"999 B"},
      {1023, u"1023 B"},
      {1024, u"1.0 kB"},
      {1536, u"1.5 kB"},
      {102400, u"100 kB"},
      {1048576, u"1.0 MB"},
      {int64_t{1} << 50, u"1.0 PB"},
      {int64_t{1} << 60, u"1024 PB"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatByteCount(c.bytes), c.expected) << c.bytes;
}

}  // namespace
}  // namespace base
