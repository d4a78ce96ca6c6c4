// The forward character walker on laid-out pages: counting over runs, breaks at images, the end
// of the walk, and the character subranges of a range.

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/backward_character_walker.h"
#include "engine/editing/iterators/character_walker.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position_range.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class CharacterWalkerTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  PositionRange Contents(const char* id) {
    return PositionRange::Make(Position::FirstInNode(ById(id)), Position::LastInNode(ById(id)));
  }
};

TEST_F(CharacterWalkerTest, SubrangesCoverTheirCharacters) {
  ShowTextPage("<div id=d>abcdefg</div>");
  Node* text = ById("d")->firstChild();
  const PositionRange middle = CharacterSubrangeOfRange(Contents("d"), 2, 3);
  EXPECT_EQ(middle.start, Position::Make(text, 2));
  EXPECT_EQ(middle.end, Position::Make(text, 5));
  const PositionRange first = CharacterSubrangeOfRange(Contents("d"), 0, 0);
  EXPECT_EQ(first.start, Position::Make(text, 0));
  EXPECT_EQ(first.end, first.start);
  const PositionRange one = CharacterSubrangeOfRange(Contents("d"), 6, 1);
  EXPECT_EQ(one.start, Position::Make(text, 6));
  EXPECT_EQ(one.end, Position::Make(text, 7));
  // Counts past the end stop at the range's end.
  const PositionRange past = CharacterSubrangeOfRange(Contents("d"), 5, 40);
  EXPECT_EQ(past.start, Position::Make(text, 5));
  EXPECT_EQ(past.end, Position::Make(ById("d"), 1));
}

// The subrange counts an image as one character.
TEST_F(CharacterWalkerTest, SubrangeCountsAnImageAsOneCharacter) {
  ShowTextPage("<div id=d>ab<img style='width:10px;height:10px'>cd</div>");
  Node* ab = ById("d")->firstChild();
  Node* cd = ById("d")->lastChild();
  const PositionRange range = CharacterSubrangeOfRange(Contents("d"), 1, 3);
  EXPECT_EQ(range.start, Position::Make(ab, 1));
  EXPECT_EQ(range.end, Position::Make(cd, 1));
}

// Advancing by exactly the rest of a run lands on the next run's first character; an image's
// empty run is a break unless the flags say otherwise; beyond the end the walker is at its end.
TEST_F(CharacterWalkerTest, CountsOverRunsAndBreaks) {
  ShowTextPage("<div id=d><b>ab</b><img style='width:10px;height:10px'><i>cd</i></div>");
  Node* cd = ById("d")->lastChild()->firstChild();
  {
    CharacterWalker walker(Contents("d"), RangeTextWalkerFlags());
    EXPECT_TRUE(walker.at_break());
    EXPECT_EQ(walker.CurrentCharacter(), u'a');
    walker.Advance(1);
    EXPECT_FALSE(walker.at_break());
    EXPECT_EQ(walker.CurrentCharacter(), u'b');
    walker.Advance(1);
    EXPECT_TRUE(walker.at_break());
    EXPECT_EQ(walker.CurrentCharacter(), u'c');
    EXPECT_EQ(walker.run_offset(), 0);
    EXPECT_EQ(walker.StartPosition(), Position::Make(cd, 0));
    EXPECT_EQ(walker.total(), 2);
    walker.Advance(1);
    EXPECT_EQ(walker.StartPosition(), Position::Make(cd, 1));
    EXPECT_EQ(walker.EndPosition(), Position::Make(cd, 2));
    EXPECT_EQ(walker.StartOffsetInContainer(), 1);
    const PositionRange range = walker.CurrentCharacterRange();
    EXPECT_EQ(range.start, Position::Make(cd, 1));
    EXPECT_EQ(range.end, Position::Make(cd, 2));
    walker.Advance(10);
    EXPECT_TRUE(walker.AtEnd());
    EXPECT_TRUE(walker.at_break());
    EXPECT_EQ(walker.run_offset(), 0);
  }
  {
    CharacterWalker walker(Contents("d"),
                           RangeTextWalkerFlags(CharacterWalker::kNoBreakAtReplaced));
    walker.Advance(2);
    EXPECT_FALSE(walker.at_break());
    EXPECT_EQ(walker.CurrentCharacter(), u'c');
  }
}

// The flat-tree walkers count the characters of a shadow tree in place of its host's children.
TEST_F(CharacterWalkerTest, FlatTreeWalkersCountShadowContent) {
  ShowTextPage("<div id=h><i>light</i></div>");
  Run("document.getElementById('h').attachShadow({mode: 'open'}).innerHTML = '<b>dark</b>'");
  Relayout();
  Element* host = ById("h");
  CharacterWalker forward(FlatPosition::FirstInNode(host), FlatPosition::LastInNode(host),
                          RangeTextWalkerFlags());
  forward.Advance(2);
  EXPECT_EQ(forward.CurrentCharacter(), u'r');
  FlatTreeBackwardCharacterWalker backward = FlatTreeBackwardCharacterWalker::Construct(
      FlatPosition::FirstInNode(host), FlatPosition::LastInNode(host), 0);
  backward.Advance(1);
  EXPECT_EQ(backward.CurrentCharacter(), u'r');
  // The node-tree walk finds nothing rendered among the host's own children.
  CharacterWalker light(Contents("h"), RangeTextWalkerFlags());
  EXPECT_TRUE(light.AtEnd());
}

}  // namespace
}  // namespace engine
