/*
 * Checks both matchers against fixed text and pattern pairs: a table for the 8-bit form, and
 * separate expectations for how the 16-bit form treats surrogate pairs, case, '*' and escapes.
 */
#include "base/values/match_wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

// In "abbc" against "a?c", the '?' tries nothing and then one 'b', and 'c' meets a 'b' both times.
// Each '?' in the last two rows costs one level of depth, so sixteen still reach the final 'x'.
TEST(MatchWildcardTest, Table) {
  struct Case {
    const char* text;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"net.http", "net.*", true},
      {"abc", "a?c", true},
      {"ac", "a?c", true},
      {"abbc", "a?c", false},
      {"", "*", true},
      {"anything", "*", true},
      {"", "", true},
      {"a", "", false},
      {"a*", "a\\*", true},
      {"ab", "a\\*", false},
      {"ab", "a\\b", true},
      {"ABC", "abc", false},
      {"\xC3\xA9", "?", true},  // one two-byte character
      {"x\xC3\xA9y", "x?y", true},
      {"\xC3\xA9", "\xC3\xA9", true},
      {"\x80", "\x80", false},  // invalid UTF-8 matches nothing
      {"abcabd", "*abd", true},
      {"abc", "*b", false},
      {"abc", "a*", true},
      {"abc", "a**?", true},
      {"disabled-by-default-gpu", "disabled-by-default-*", true},
      {"x", "????????????????x", true},    // sixteen
      {"x", "?????????????????x", false},  // seventeen: the depth bound
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchWildcard(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
  }
}

// A lone '?' accepts the emoji only if its two units are read as one character.
TEST(MatchWildcardTest, WideForm) {
  EXPECT_TRUE(MatchWildcard16(u"\U0001F600", u"?"));
  EXPECT_TRUE(MatchWildcard16(u"a\U0001F600b", u"a?b"));
  EXPECT_FALSE(MatchWildcard16(u"ABC", u"abc"));
  EXPECT_TRUE(MatchWildcard16(u"file.txt", u"*.txt"));
  EXPECT_TRUE(MatchWildcard16(u"a*", u"a\\*"));
}

}  // namespace
}  // namespace base
