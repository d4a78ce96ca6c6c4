/*
 * Pins down how the splitters and the key-value parser treat the edges of their input. The cases
 * go from separator sets, through delimiters of several units, to lists of pairs, and most of them
 * vary only the trimming and empty-piece policies. The parser cases also check what the output
 * list holds after a false result.
 */
#include "base/text/split_text.h"

#include <gtest/gtest.h>

namespace base {
namespace {

using Pieces = std::vector<std::string>;
constexpr auto kKeepSpace = PieceTrimming::kKeepWhitespace;
constexpr auto kTrim = PieceTrimming::kTrimWhitespace;
constexpr auto kKeep = EmptyPieces::kKeep;
constexpr auto kDrop = EmptyPieces::kDrop;

TEST(SplitTextTest, UsageExample) {
  EXPECT_EQ(SplitAtSeparators("a, b,,c", ",", kTrim, kDrop), (Pieces{"a", "b", "c"}));
  KeyValueList pairs;
  EXPECT_TRUE(ParseKeyValueList("x=1,y=2", '=', ',', &pairs));
  EXPECT_EQ(pairs, (KeyValueList{{"x", "1"}, {"y", "2"}}));
}

TEST(SplitTextTest, SeparatorForms) {
  // A separator at the very end closes one more, empty piece. Keeping gives four pieces here, and
  // dropping leaves two.
  EXPECT_EQ(SplitAtSeparators("a,,b,", ",", kKeepSpace, kKeep), (Pieces{"a", "", "b", ""}));
  EXPECT_EQ(SplitAtSeparators("a,,b,", ",", kKeepSpace, kDrop), (Pieces{"a", "b"}));
  EXPECT_EQ(SplitAtSeparators(" a , b ", ",", kTrim, kKeep), (Pieces{"a", "b"}));
  // The last piece is a lone space. Trimming makes it empty, and the keep policy still counts it.
  EXPECT_EQ(SplitAtSeparators(" a , ", ",", kTrim, kKeep), (Pieces{"a", ""}));
  // Empty input gives no pieces even under kKeep, unlike SplitAtDelimiterText below, which gives
  // one empty piece.
  EXPECT_TRUE(SplitAtSeparators("", ",", kKeepSpace, kKeep).empty());
  // The second argument is a set of units, not a text to match: "abc" is cut at 'b' although "xb"
  // never occurs in it.
  EXPECT_EQ(SplitAtSeparators("abc", "xb", kKeepSpace, kKeep), (Pieces{"a", "c"}));
  EXPECT_EQ(SplitAtAnyOfUnits("abc", "", kKeepSpace, kKeep), (Pieces{"abc"}));
  EXPECT_EQ(SplitStringByChar(u"a;b", u';', kKeepSpace, kKeep),
            (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(SplitAtSeparators(u"a b\u3000c", u" \u3000", kKeepSpace, kKeep),
            (std::vector<std::u16string>{u"a", u"b", u"c"}));
  // The input is a named string because the spans point into it and must not outlive it.
  const std::string input = "k1|k2";
  const std::vector<StringSpan> views = SplitStringByCharAsSpans(input, '|', kKeepSpace, kKeep);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[1].data(), input.data() + 3);  // a view, not a copy
  EXPECT_EQ(SplitAtSeparatorsAsSpans(WideStringSpan(u"x,y"), u",", kKeepSpace, kKeep).size(), 2u);
}

TEST(SplitTextTest, DelimiterText) {
  const std::vector<StringSpan> pieces = SplitAtDelimiterText("a::b", "::", kKeepSpace, kKeep);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], StringSpan("a"));
  EXPECT_EQ(pieces[1], StringSpan("b"));
  // The one piece is the empty text itself, so kDrop leaves nothing.
  EXPECT_EQ(SplitAtDelimiterText("", "::", kKeepSpace, kKeep).size(), 1u);
  EXPECT_TRUE(SplitAtDelimiterText("", "::", kKeepSpace, kDrop).empty());
  EXPECT_EQ(SplitAtDelimiterText(u"a -- b --", u"--", kTrim, kKeep),
            (std::vector<std::u16string>{u"a", u"b", u""}));
  // An empty delimiter must end: the whole input is one piece.
  EXPECT_EQ(SplitAtDelimiterText("abc", "", kKeepSpace, kKeep).size(), 1u);
}

TEST(SplitTextTest, KeyValueLists) {
  KeyValueList pairs = {{"stale", "pair"}};
  // Spaces around a whole pair go and the doubled '=' counts as one, so " b==2 " gives b and 2.
  // The piece without '=' still adds an empty pair. The false result does not discard the pairs,
  // but the stale entry from before the call is gone.
  EXPECT_FALSE(ParseKeyValueList("a=1, b==2 ,c", '=', ',', &pairs));
  EXPECT_EQ(pairs, (KeyValueList{{"a", "1"}, {"b", "2"}, {"", ""}}));
  // An empty value makes the result false, yet the key is kept.
  EXPECT_FALSE(ParseKeyValueList("k=", '=', ',', &pairs));
  EXPECT_EQ(pairs, (KeyValueList{{"k", ""}}));
  EXPECT_TRUE(ParseKeyValueList("", '=', ',', &pairs));
  EXPECT_TRUE(pairs.empty());
  // Spaces next to the '=' belong to the key and the value.
  EXPECT_TRUE(ParseKeyValueList("k = v w", '=', ',', &pairs));
  EXPECT_EQ(pairs, (KeyValueList{{"k ", " v w"}}));
}

}  // namespace
}  // namespace base
