// The word and sentence boundary rules on gathered text, and the slicing helpers of the text
// boundary searches.

#include <gtest/gtest.h>

#include <string>

#include "engine/editing/boundaries/sentence_boundaries.h"
#include "engine/editing/boundaries/text_boundary_search.h"
#include "engine/editing/boundaries/word_boundaries.h"

namespace engine {
namespace {

uint32_t Ask(TextBoundaryCallback rule, const std::u16string& text, uint32_t offset,
             bool may_have_more, bool* needs_more) {
  return rule(text.data(), static_cast<uint32_t>(text.size()), offset, may_have_more, needs_more);
}

TEST(TextBoundaryRulesTest, WordRulesOnPlainText) {
  const std::u16string text = u"one two, three";
  struct Case {
    const char* name;
    TextBoundaryCallback rule;
    uint32_t offset;
    uint32_t expected;
  } cases[] = {
      {"start inside a word", &WordStartRule, 6, 4},
      {"start just after a word", &WordStartRule, 3, 0},
      {"start after the space", &WordStartRule, 4, 3},
      {"end inside a word", &WordEndRule, 5, 7},
      {"end at a word start", &WordEndRule, 9, 14},
      {"previous word start", &PreviousWordStartRule, 9, 4},
      {"previous word start inside a word", &PreviousWordStartRule, 11, 9},
      {"previous word start at the first", &PreviousWordStartRule, 2, 0},
      {"next word start", &NextWordStartRule, 0, 4},
      {"next word start over punctuation", &NextWordStartRule, 4, 9},
      {"no next word yet", &NextWordStartRule, 9, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool needs_more = true;
    EXPECT_EQ(Ask(c.rule, text, c.offset, true, &needs_more), c.expected);
    EXPECT_FALSE(needs_more);
  }
}

TEST(TextBoundaryRulesTest, WordRulesAskForContextInComplexContextText) {
  // Thai only: neither side can be decided while more text may come.
  const std::u16string thai = u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22";
  const uint32_t length = static_cast<uint32_t>(thai.size());
  bool needs_more = false;
  EXPECT_EQ(Ask(&WordStartRule, thai, 3, true, &needs_more), 0u);
  EXPECT_TRUE(needs_more);
  needs_more = false;
  EXPECT_EQ(Ask(&PreviousWordStartRule, thai, 3, true, &needs_more), 0u);
  EXPECT_TRUE(needs_more);
  needs_more = false;
  EXPECT_EQ(Ask(&WordEndRule, thai, 3, true, &needs_more), length);
  EXPECT_TRUE(needs_more);
  needs_more = false;
  EXPECT_EQ(Ask(&NextWordStartRule, thai, 3, true, &needs_more), length);
  EXPECT_TRUE(needs_more);
  // On the forced call the rule decides.
  Ask(&WordEndRule, thai, 3, false, &needs_more);
  EXPECT_FALSE(needs_more);
  // A Latin letter before the Thai run is enough context backwards.
  const std::u16string mixed = u"a " + thai;
  needs_more = true;
  Ask(&WordStartRule, mixed, 5, true, &needs_more);
  EXPECT_FALSE(needs_more);
}

TEST(TextBoundaryRulesTest, WordStartWithNothingBeforeTheCaret) {
  // While more text may come the rule asks for it; on the last call it finds no boundary.
  bool needs_more = false;
  EXPECT_EQ(Ask(&WordStartRule, u"ab", 0, true, &needs_more), 0u);
  EXPECT_TRUE(needs_more);
  EXPECT_EQ(Ask(&WordStartRule, u"ab", 0, false, &needs_more), 0u);
  EXPECT_FALSE(needs_more);
}

TEST(TextBoundaryRulesTest, WordStartKeepsASurrogatePairWhole) {
  // "x" then a space then a supplementary letter (two units) and "y": the caret after the pair.
  const std::u16string text = u"x \U0001D400y";
  bool needs_more = false;
  EXPECT_EQ(Ask(&WordStartRule, text, 4, true, &needs_more), 2u);
  EXPECT_EQ(Ask(&WordStartRule, text, 5, true, &needs_more), 2u);
}

TEST(TextBoundaryRulesTest, SentenceRules) {
  const std::u16string text = u"One here. Two there. Three";
  bool needs_more = false;
  EXPECT_EQ(Ask(&SentenceStartRule, text, 0, true, &needs_more), 21u);
  EXPECT_EQ(Ask(&SentenceEndRule, text, 0, true, &needs_more), 10u);
  EXPECT_EQ(Ask(&NextSentenceStartRule, text, 0, true, &needs_more), 10u);
  EXPECT_FALSE(needs_more);  // never asks for context
  // With no boundary before the end the backward rule answers "none yet" (0), never the
  // breaker's done value.
  EXPECT_EQ(Ask(&SentenceStartRule, u"", 0, true, &needs_more), 0u);
  EXPECT_EQ(Ask(&SentenceStartRule, u"Just one", 8, true, &needs_more), 0u);
  // Forward rules keep the done value, which the search reads as "stay".
  EXPECT_EQ(Ask(&NextSentenceStartRule, u"", 0, true, &needs_more), 0xFFFFFFFFu);
}

TEST(TextBoundaryRulesTest, SlicesNeverSplitASurrogatePair) {
  const std::u16string text = u"ab\U0001D400cd";  // units: a b D835 DC00 c d
  const uint32_t length = static_cast<uint32_t>(text.size());
  struct Case {
    uint32_t wanted;
    uint32_t taken;
  } cases[] = {{1, 1}, {2, 2}, {3, 4}, {4, 4}, {5, 5}, {9, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    EXPECT_EQ(BackwardSliceLength(text.data(), length, c.wanted), c.taken);
  }
  EXPECT_EQ(LastCodePointIndex(text.data(), 4), 2u);
  EXPECT_EQ(LastCodePointIndex(text.data(), 3), 2u);
  EXPECT_EQ(LastCodePointIndex(text.data(), 6), 5u);
  EXPECT_EQ(LastCodePointIndex(text.data(), 0), 0u);
}

}  // namespace
}  // namespace engine
