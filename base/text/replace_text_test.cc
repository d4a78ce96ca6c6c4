#include "base/text/replace_text.h"

#include <gtest/gtest.h>

#include <random>

namespace base {
namespace {

TEST(ReplaceTextTest, UsageExample) {
  std::string out;
  EXPECT_TRUE(ReplaceSetUnits("a.b.c", ".", "..", &out));
  EXPECT_EQ(out, "a..b..c");
  std::string text = "aaaa";
  ReplaceEveryOccurrenceFrom(&text, 0, "aa", "xyz");
  EXPECT_EQ(text, "xyzxyz");
}

TEST(ReplaceTextTest, SetUnits) {
  std::string text = "a-b_c";
  EXPECT_TRUE(ReplaceSetUnits(text, "-_", " ", &text));
  EXPECT_EQ(text, "a b c");
  std::string out = "junk";
  EXPECT_FALSE(ReplaceSetUnits("abc", "", "x", &out));
  EXPECT_EQ(out, "abc");
  EXPECT_TRUE(DeleteSetUnits("a,b,,c", ",", &out));
  EXPECT_EQ(out, "abc");
  std::u16string wide;
  EXPECT_TRUE(ReplaceSetUnits(u"\u00E9t\u00E9", u"\u00E9", u"e", &wide));
  EXPECT_EQ(wide, u"ete");
}

TEST(ReplaceTextTest, Occurrences) {
  struct Case {
    std::string text;
    uint64_t offset;
    std::string search;
    std::string replacement;
    bool all;
    std::string expected;
  } cases[] = {
      {"aaaa", 0, "aa", "xyz", true, "xyzxyz"},
      {"aaaa", 0, "aa", "b", true, "bb"},
      {"aaaa", 0, "aa", "cd", true, "cdcd"},
      {"abcabc", 1, "abc", "X", true, "abcX"},
      {"abcabc", 0, "abc", "X", false, "Xabc"},
      {"xaxbx", 0, "x", "", true, "ab"},
      {"xaxbx", 0, "x", "yyy", true, "yyyayyybyyy"},
      {"abc", 1, "", "-", false, "a-bc"},
      {"abc", 3, "", "-", false, "abc-"},
      {"abc", 4, "", "-", false, "abc"},
      {"abc", 0, "", "-", true, "abc"},  // must not loop
      {"abc", 0, "z", "-", true, "abc"},
      {"abc", 9, "a", "-", true, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + c.search + "->" + c.replacement);
    std::string text = c.text;
    ReplaceOccurrencesFrom(&text, c.offset, c.search, c.replacement, c.all);
    EXPECT_EQ(text, c.expected);
  }
  std::u16string wide = u"a\u00E9a";
  ReplaceEveryOccurrenceFrom(&wide, 0, u"a", u"\u4E2D\u4E2D");
  EXPECT_EQ(wide, u"\u4E2D\u4E2D\u00E9\u4E2D\u4E2D");
  std::string self = "abab";
  ReplaceEveryOccurrenceFrom(&self, 0, "b", self);  // the replacement views the text
  EXPECT_EQ(self, "aababaabab");
}

// Fixed-seed texts against a simple model: find, replace, resume after the replacement.
TEST(ReplaceTextTest, ModelReplaceAll) {
  std::mt19937 random(3);
  const std::string pieces[] = {"", "a", "ab", "aba", "xyz", "bbbb"};
  for (int round = 0; round < 500; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 30);
    for (int i = 0; i < length; ++i) text.push_back("abx"[random() % 3]);
    const std::string& search = pieces[1 + random() % 5];
    const std::string& replacement = pieces[random() % 6];
    const uint64_t offset = random() % (text.size() + 1);
    std::string expected = text;
    for (size_t at = expected.find(search, offset); at != std::string::npos;
         at = expected.find(search, at + replacement.size())) {
      expected.replace(at, search.size(), replacement);
    }
    ReplaceEveryOccurrenceFrom(&text, offset, search, replacement);
    ASSERT_EQ(text, expected) << search << " -> " << replacement << " from " << offset;
  }
}

}  // namespace
}  // namespace base
