// Code-point counting over UTF-16 text and the widening of plain-text offsets.

#include "engine/editing/iterators/text_offset_range.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(CodeUnitsForCodePointsAfterTest, CountsPairsAsOneAndRefusesLoneSurrogates) {
  const std::u16string pair_first =
      u"\xD83D\xDE00"
      u"ab";
  struct Case {
    std::u16string text;
    int32_t count;
    int32_t start;
    int32_t units;
  } cases[] = {
      {u"abc", 0, 0, 0},
      {u"abc", -2, 0, 0},
      {u"abc", 2, 0, 2},
      {u"abc", 2, 2, 1},      // the text ends first
      {u"abc", 1, 3, 0},      // from the end: nothing to read
      {pair_first, 1, 0, 2},  // a surrogate pair is one code point
      {pair_first, 2, 0, 3},
      {u"\xDE00"
       u"ab",
       1, 0, -1},  // a lone low surrogate
      {u"a\xD83D"
       u"b",
       2, 0, -1},              // a high surrogate followed by a letter
      {u"a\xD83D", 2, 0, -1},  // a high surrogate at the text's end
      {pair_first, 1, 1, -1},  // starting inside the pair reads its low half alone
      {u"abc", 1, 4, -1},      // a start past the text
      {u"abc", 1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " from " + std::to_string(c.start));
    EXPECT_EQ(CodeUnitsForCodePointsAfter(c.text, c.count, c.start), c.units);
  }
}

TEST(TextOffsetRangeValueTest, MakeSignExtendsAndNotFoundIsAllBits) {
  TextOffsetRange r = TextOffsetRange::Make(-1, 3);
  EXPECT_EQ(r.start, TextOffsetRange::kNotFound);
  EXPECT_TRUE(r.IsNotFound());
  EXPECT_EQ(r.end, 3u);
  EXPECT_FALSE(TextOffsetRange::Make(0, 0).IsNotFound());
  EXPECT_EQ(TextOffsetRange::NotFound().end, ~uint64_t{0});
}

}  // namespace
}  // namespace engine
