/*
 * Checks span searches, clamped substrings, copying and streaming, then the byte hash functions.
 * Searches run as one table of labelled results, mostly about start positions at or past the end
 * and empty sets. The hash cases compare results with each other or with 0, so they do not fix the
 * value of any ordinary text.
 */
#include "base/text/string_span.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/text/hash_bytes.h"

namespace base {
namespace {

constexpr uint64_t kNone = StringSpan::kNone;

TEST(StringSpanTest, UsageExample) {
  StringSpan name("enable-features");
  const uint64_t dash = name.Find('-', 0);
  EXPECT_EQ(dash, 6u);
  EXPECT_EQ(name.Substring(dash + 1), StringSpan("features"));
}

TEST(StringSpanTest, Searches) {
  const StringSpan abc("abc");
  // The 'a' at both ends tells a forward search from a reverse one, and shows whether the start
  // position is honoured.
  const StringSpan abca("abca");
  struct Case {
    // The label is printed on failure, since all rows share one expectation.
    const char* what;
    uint64_t got;
    uint64_t expected;
  } cases[] = {
      {"Find a from 3 in abc", abc.Find('a', 3), kNone},
      {"Find a from 3 in abca", abca.Find('a', 3), 3},
      {"ReverseFind a from 100", abca.ReverseFind('a', 100), 3},
      {"ReverseFind a from 2", abca.ReverseFind('a', 2), 0},
      {"ReverseFind in empty", StringSpan().ReverseFind('a'), kNone},
      {"ReverseFind missing", abc.ReverseFind('z'), kNone},
      {"FindFirstNotOf empty set", abc.FindFirstNotOf(StringSpan(""), 2), 2},
      {"FindFirstNotOf empty set past end", abc.FindFirstNotOf(StringSpan(""), 3), kNone},
      {"FindLastNotOf empty set", abc.FindLastNotOf(StringSpan(""), 100), 2},
      {"FindFirstOf xy", abc.FindFirstOf("xy", 0), kNone},
      {"FindFirstOf cb", abc.FindFirstOf("cb", 0), 1},
      {"FindFirstOf one unit", abc.FindFirstOf("c", 0), 2},
      {"FindFirstOf empty set", abc.FindFirstOf("", 0), kNone},
      {"FindFirstNotOf ab", abc.FindFirstNotOf("ab"), 2},
      {"FindFirstNotOf char", StringSpan("aab").FindFirstNotOf('a', 0), 2},
      {"FindFirstNotOf char past end", abc.FindFirstNotOf('a', 3), kNone},
      {"FindLastOf ab", abca.FindLastOf("b"), 1},
      {"FindLastNotOf bc", abc.FindLastNotOf("bc"), 0},
      {"FindLastNotOf all", abc.FindLastNotOf("abc"), kNone},
      {"Find empty needle", abc.Find(StringSpan(""), 3), 3},
      {"Find empty needle past end", abc.Find(StringSpan(""), 4), kNone},
      {"Find needle", StringSpan("xabab").Find(StringSpan("ab"), 2), 3},
      {"Find needle too long", abc.Find(StringSpan("abcd")), kNone},
      {"Find needle at end", abc.Find(StringSpan("bc")), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(StringSpanTest, HighBytesAreUnsignedInSets) {
  // Two-unit sets go through the lookup table, where a signed 0xE9 would be a negative index. A
  // set of one unit would be compared directly and miss this case.
  const StringSpan text("a\xE9z");
  EXPECT_EQ(text.FindFirstOf("\xE9\xFF"), 1u);
  EXPECT_EQ(text.FindFirstNotOf("a\xE9"), 2u);
}

TEST(StringSpanTest, SubstringNeverFails) {
  const StringSpan abc("abc");
  // The start is clamped from 5 to 3, which leaves 0 units for the count.
  EXPECT_TRUE(abc.Substring(5, 2).empty());
  EXPECT_EQ(abc.Substring(1, 100), StringSpan("bc"));
  EXPECT_EQ(WideStringSpan(u"abc").Substring(1, 1), WideStringSpan(u"b"));
}

TEST(StringSpanTest, CopyAppendAndStream) {
  std::string out = "x";
  StringSpan("ab").AppendInto(&out);
  EXPECT_EQ(out, "xab");
  // Copying an empty span must clear the old text, not leave "xab" behind.
  StringSpan().CopyInto(&out);
  EXPECT_EQ(out, "");
  std::ostringstream stream;
  // The length is given because the pointer constructor would stop at the zero and view only "a".
  stream << StringSpan("a\0b", 3);
  EXPECT_EQ(stream.str(), std::string("a\0b", 3));
  EXPECT_EQ(NarrowStringFromRange(out.data(), out.data()), "");
  EXPECT_EQ(WideStringSpan(u"xyz").Find(WideStringSpan(u"z")), 2u);
}

TEST(HashBytesTest, DependsOnlyOnTheBytes) {
  EXPECT_EQ(HashBytes("", 0), 0u);
  // A null pointer or a negative length gives 0, the same result as empty input.
  EXPECT_EQ(SuperFastHash(nullptr, 4), 0u);
  EXPECT_EQ(SuperFastHash("abc", -1), 0u);
  // The same bytes at another address, and every tail length, hash alike.
  char buffer[32];
  const char text[] = "the quick brown fox";
  for (size_t length = 1; length < sizeof(text); ++length) {
    // Copying to buffer + 1 changes the address and its alignment while the bytes stay the same.
    // The lengths run from 1 to 19.
    memcpy(buffer + 1, text, length);
    EXPECT_EQ(HashBytes(text, length), HashBytes(buffer + 1, length));
  }
  EXPECT_NE(HashBytes("abc", 3), HashBytes("abd", 3));
  // The two inputs differ only in a last byte on either side of the signed char limit.
  EXPECT_NE(HashBytes("a\x80", 2), HashBytes("a\x7F", 2));
  // The length is one more than a signed 32-bit integer can hold, and far more than the array has.
  EXPECT_EQ(HashBytes(text, uint64_t{1} << 31), 0u);  // too long: not read at all
}

}  // namespace
}  // namespace base
