/*
 * Checks, against tables of literal strings, how many UTF-16 code units a backspace removes and
 * where caret stops fall around grapheme clusters. The free functions take a whole text and an
 * offset into it, while BackspaceStateMachine is fed one unit at a time. Offsets and counts are in
 * code units, so a character above U+FFFF counts as two and a flag as four.
 */
#include "engine/editing/iterators/grapheme_state_machines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Code units of a few characters used below.
#define FLAG_US u"\U0001F1FA\U0001F1F8"
#define RI_F u"\U0001F1EB"
#define MAN u"\U0001F468"
#define WOMAN u"\U0001F469"
#define GIRL u"\U0001F467"
#define ZWJ u"\u200D"
#define THUMBS_UP u"\U0001F44D"
#define SKIN_TONE u"\U0001F3FD"

TEST(GraphemeStateMachinesTest, UsageExample) {
  const std::u16string text = u"a" FLAG_US;
  EXPECT_EQ(BackspaceOffsetBefore(text, 5), 1);
  EXPECT_EQ(GraphemeBoundaryBefore(text, 5), 1);
  EXPECT_EQ(GraphemeBoundaryAfter(text, 1), 5);
}

// How many code units one backspace at the end of the text removes.
TEST(GraphemeStateMachinesTest, BackspaceRemovesOneUserCharacter) {
  // The caret stands at the end of each text. Regional indicators pair up from the start of their
  // run: with three after the letter, the first two stay as a flag and the last one's 2 units go.
  // MAN ZWJ WOMAN ZWJ GIRL goes as 2+1+2+1+2 = 8 units, but a letter after MAN ZWJ goes alone.
  struct Case {
    const char* name;
    std::u16string text;
    int32_t removed;
  } cases[] = {
      {"plain letter", u"ab", 1},
      {"flag", u"a" FLAG_US, 4},
      {"three regional indicators", u"a" FLAG_US RI_F, 2},
      {"four regional indicators", FLAG_US FLAG_US, 4},
      {"CR LF", u"a\r\n", 2},
      {"LF alone", u"a\n", 1},
      {"CR alone", u"a\r", 1},
      {"ZWJ family", u"a" MAN ZWJ WOMAN ZWJ GIRL, 8},
      {"emoji, ZWJ, letter", MAN ZWJ u"b", 1},
      {"trailing ZWJ stays with nothing", MAN ZWJ, 1},
      {"keycap", u"a1\uFE0F\u20E3", 3},
      {"keycap without selector", u"a#\u20E3", 2},
      {"keycap mark after a letter", u"ab\u20E3", 1},
      {"modifier on a modifier base", THUMBS_UP SKIN_TONE, 4},
      {"modifier on a letter", u"a" SKIN_TONE, 2},
      {"emoji presentation selector", u"a\u2764\uFE0F", 2},
      {"selector after a letter", u"x\uFE0E", 2},
      {"selector after a selector", u"x\uFE0E\uFE0F", 1},
      {"selector after a combining mark", u"a\u0301\uFE00", 1},
      {"pair of surrogates", u"a\U00010400", 2},
      {"lone lead", u"a\xD801", 1},
      {"lone trail", u"a\xDC00", 1},
      {"lone trail at the start", u"\xDC00", 1},
      {"two trails", u"\xDC00\xDC01", 1},
      {"lone lead before an emoji stays", u"\xD801" MAN, 2},
      {"lone trail before an emoji stays", u"\xDC01" MAN, 2},
      {"emoji joined to a lone trail", u"\xDC01" ZWJ MAN, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t end = static_cast<int32_t>(c.text.size());
    EXPECT_EQ(end - BackspaceOffsetBefore(c.text, end), c.removed);
  }
  EXPECT_EQ(BackspaceOffsetBefore(u"abc", 0), 0);
}

TEST(GraphemeStateMachinesTest, BackspaceMachineAnswersZeroAfterFinishing) {
  BackspaceStateMachine machine;
  EXPECT_EQ(machine.Feed(u'a'), StateMachineResult::kFinished);
  // The letter already settled the answer, so a further unit is refused and the count stays at 1.
  EXPECT_EQ(machine.Feed(u'b'), StateMachineResult::kFedAfterFinish);
  EXPECT_EQ(machine.deletion_count(), 1);
}

// Every caret stop in a text, moving forward from 0 and backward from its end.
TEST(GraphemeStateMachinesTest, CaretStopsMatchClusters) {
  // The stops include both 0 and the text's end. Literals with a lone surrogate are split before a
  // letter because a hex escape would take the following a or b as one more digit.
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<int32_t> stops;
  } cases[] = {
      {"letters", u"ab", {0, 1, 2}},
      {"combining mark", u"e\u0301x", {0, 2, 3}},
      {"surrogate pair", u"a\U00010400b", {0, 1, 3, 4}},
      {"flags", FLAG_US FLAG_US, {0, 4, 8}},
      {"three indicators", FLAG_US RI_F, {0, 4, 6}},
      {"CR LF", u"a\r\nb", {0, 1, 3, 4}},
      {"ZWJ family", MAN ZWJ WOMAN u"x", {0, 5, 6}},
      {"skin tone", THUMBS_UP SKIN_TONE u"x", {0, 4, 5}},
      {"Hangul jamo", u"\u1100\u1161\u11A8a", {0, 3, 4}},
      {"lone lead",
       u"a\xD801"
       u"b",
       {0, 1, 2, 3}},
      {"lone trail",
       u"a\xDC01"
       u"b",
       {0, 1, 2, 3}},
      {"lone lead at the end", u"a\xD801", {0, 1, 2}},
      {"lone trail at the start",
       u"\xDC01"
       u"a",
       {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> forward = {0};
    const int32_t end = static_cast<int32_t>(c.text.size());
    // The cap of 20 ends a walk whose step returns its own offset, so a stall shows as a mismatch
    // and not as a hang.
    while (forward.back() < end && forward.size() < 20) {
      forward.push_back(GraphemeBoundaryAfter(c.text, forward.back()));
    }
    EXPECT_EQ(forward, c.stops);
    std::vector<int32_t> backward = {end};
    // Stops are inserted in front to keep the list ascending, so back() stays at end and the break
    // at 0 finishes the walk.
    while (backward.back() > 0 && backward.size() < 20) {
      backward.insert(backward.begin(), GraphemeBoundaryBefore(c.text, backward.front()));
      if (backward.front() == 0) break;
    }
    EXPECT_EQ(backward, c.stops);
  }
}

// An offset inside a flag (between its two indicators) steps to the flag's ends, and one inside
// a surrogate pair to the next stop either way.
TEST(GraphemeStateMachinesTest, StepsFromInsideAPairLeaveIt) {
  // The indicators start at 0, 2, 4 and 6, so 2 and 6 fall inside flags; from 6 the backward step
  // must stop at 4, not run on to 0.
  const std::u16string flags = FLAG_US FLAG_US;
  EXPECT_EQ(GraphemeBoundaryAfter(flags, 2), 4);
  EXPECT_EQ(GraphemeBoundaryAfter(flags, 6), 8);
  EXPECT_EQ(GraphemeBoundaryBefore(flags, 6), 4);
  EXPECT_EQ(GraphemeBoundaryBefore(flags, 2), 0);
}

TEST(GraphemeStateMachinesTest, PairwiseBoundaries) {
  // Only two code points are given, so two indicators join whatever run they came from. Order
  // matters: CR LF holds together, LF CR splits.
  struct Case {
    char32_t before;
    char32_t after;
    bool boundary;
  } cases[] = {
      {'\r', '\n', false},    {'\n', '\r', true},        {'a', '\n', true},
      {'a', 0x0301, false},   {'a', 0x200D, false},      {0x200D, 0x1F469, false},
      {0x200D, 'a', true},    {0x1F1FA, 0x1F1F8, false}, {0x1100, 0x1161, false},
      {0x11A8, 0x1100, true}, {'a', 'b', true},          {0, 'a', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<uint32_t>(c.before) << " "
                                    << static_cast<uint32_t>(c.after));
    EXPECT_EQ(IsGraphemeBoundaryBetween(c.before, c.after), c.boundary);
  }
}

}  // namespace
}  // namespace engine
