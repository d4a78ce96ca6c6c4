// Moving the caret by words on screen over laid-out pages: word ends and word starts in
// left-to-right text, right-to-left blocks where moving left goes forward in reading order, runs
// of the other direction inside a block, words joined across the edge of a text box, and the
// fall-backs at the edges of editable content. Text is 10px squares on 10px lines.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/visual_word_movement.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class VisualWordMovementTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  static DisplayPosition At(Node* node, int32_t offset) {
    return MakeDisplayPosition({Position::Make(node, offset), Affinity::kDownstream});
  }
  // The offsets repeated moves reach from `offset` of `text`, up to "null" or a place in another
  // node ("other").
  // Whether the caret's x goes strictly one way over the stops of repeated moves.
  static bool XMoves(Node* text, int32_t offset, bool left) {
    DisplayPosition p = At(text, offset);
    int32_t x = CaretBoundsInDocument(p).x;
    for (int i = 0; i < 12; ++i) {
      const DisplayPosition next = left ? WordLeftPosition(p, false) : WordRightPosition(p, false);
      if (next.IsNull()) return true;
      const int32_t next_x = CaretBoundsInDocument(next).x;
      if (left ? next_x >= x : next_x <= x) return false;
      x = next_x;
      p = next;
    }
    return true;
  }
  static std::string Walk(Node* text, int32_t offset, bool left, bool skips) {
    std::string walk;
    DisplayPosition p = At(text, offset);
    for (int i = 0; i < 12 && !p.IsNull(); ++i) {
      const DisplayPosition next = left ? WordLeftPosition(p, skips) : WordRightPosition(p, skips);
      if (next.IsNull()) return walk + "null";
      if (next.position().AnchorNode() != text) return walk + "other";
      walk += std::to_string(next.position().StoredOffset()) + " ";
      if (next == p) break;
      p = next;
    }
    return walk;
  }
};

// Moving right without the space skip stops at word ends, with it at word starts (after the
// space that follows a word); moving left stops at word starts either way. The last word's end
// is the last stop: past it nothing is found.
TEST_F(VisualWordMovementTest, LeftToRightWordEndsAndStarts) {
  Node* text = ShowText("<div id=d>x</div>", "d", "abc def ghi");
  EXPECT_EQ(Walk(text, 0, /*left=*/false, /*skips=*/false), "3 7 11 null");
  EXPECT_EQ(Walk(text, 0, false, true), "4 8 11 null");
  EXPECT_EQ(Walk(text, 11, /*left=*/true, false), "8 4 0 null");
  EXPECT_EQ(Walk(text, 11, true, true), "8 4 0 null");
  EXPECT_EQ(Walk(text, 5, false, false), "7 11 null");
  // Text without words has no stop.
  Node* marks = ShowText("<div id=d>x</div>", "d", ".. ,, ..");
  EXPECT_EQ(Walk(marks, 0, false, false), "null");
  EXPECT_EQ(Walk(marks, 8, true, true), "null");
  EXPECT_TRUE(WordLeftPosition(DisplayPosition(), false).IsNull());
}

// In a right-to-left block moving left goes forward in reading order, stopping at word ends (word
// starts with the space skip, the block's direction being the text's); moving right goes back.
TEST_F(VisualWordMovementTest, RightToLeftBlockMovesForwardToTheLeft) {
  Node* text = ShowText("<div id=d dir=rtl>x</div>", "d",
                        "\u05D0\u05D1\u05D2 \u05D3\u05D4\u05D5 \u05D6\u05D7");
  EXPECT_EQ(Walk(text, 0, /*left=*/true, false), "3 7 10 null");
  EXPECT_EQ(Walk(text, 0, true, true), "4 8 10 null");
  EXPECT_EQ(Walk(text, 10, /*left=*/false, false), "8 4 0 null");
  // The stops go left on screen, one after another.
  EXPECT_TRUE(XMoves(text, 0, /*left=*/true));
  EXPECT_TRUE(XMoves(text, 10, /*left=*/false));
}

// A right-to-left run in left-to-right text: each stop is the screen-side edge of a word, found
// by the word start or end test the run's direction asks for; the caret's x keeps going the way
// it moves across both boundaries between the directions.
TEST_F(VisualWordMovementTest, AcrossABoundaryBetweenDirections) {
  // Reading order: abc, space, HEB3, space, HEB2, space, def (offsets 0, 3, 4, 7, 8, 10, 11).
  Node* text = ShowText("<div id=d>x</div>", "d", "abc \u05D0\u05D1\u05D2 \u05D3\u05D4 def");
  // Right: the end of abc, the right edges of HEB2 (offset 8) and HEB3 (10, the start of the
  // left-to-right text after the run, at the run's right edge), then the end of def.
  EXPECT_EQ(Walk(text, 0, /*left=*/false, false), "3 8 10 14 null");
  // Left: the start of def, the left edges of HEB3 (7) and HEB2 (4, at the run's left edge).
  EXPECT_EQ(Walk(text, 14, /*left=*/true, false), "11 7 4 0 null");
  EXPECT_EQ(Walk(text, 0, false, true), "4 7 11 14 null");
  EXPECT_TRUE(XMoves(text, 0, /*left=*/false));
  EXPECT_TRUE(XMoves(text, 14, /*left=*/true));
  // Left-to-right words alone in a right-to-left block: the caret at the text's start stands at
  // the line's right edge (offset 0, x 799) and at its end at the left edge (offset 7, x 730).
  Node* latin = ShowText("<div id=d dir=rtl>x</div>", "d", "abc def");
  EXPECT_EQ(CaretBoundsInDocument(At(latin, 0)).x, 799);
  EXPECT_EQ(CaretBoundsInDocument(At(latin, 7)).x, 730);
  EXPECT_EQ(Walk(latin, 3, /*left=*/false, false), "0 null");
  EXPECT_EQ(Walk(latin, 0, /*left=*/true, false), "4 7 null");
  EXPECT_EQ(Walk(latin, 7, false, true), "3 0 null");
  EXPECT_TRUE(XMoves(latin, 0, /*left=*/true));
  // Left-to-right words between right-to-left ones in a right-to-left block.
  Node* rtl = ShowText("<div id=d dir=rtl>x</div>", "d", "\u05D0\u05D1 abc def \u05D3\u05D4");
  EXPECT_EQ(Walk(rtl, 0, /*left=*/true, false), "2 7 10 13 null");
  EXPECT_TRUE(XMoves(rtl, 0, /*left=*/true));
}

// At the edge of a box the neighbouring box's text is read with it: across a soft wrap the space
// between the lines still breaks the words; across blocks the change of block makes the edge a
// word start when moving right with the space skip, and no word end without it.
TEST_F(VisualWordMovementTest, BoxEdgesReadTheNeighbouringBox) {
  ShowTextPage("<div id=w style='width:40px'>abc def</div><div id=a>abc</div><div id=b>def</div>");
  Node* wrapped = ById("w")->firstChild();
  EXPECT_EQ(Walk(wrapped, 0, /*left=*/false, false), "3 7 other");
  EXPECT_EQ(Walk(wrapped, 7, /*left=*/true, false), "4 0 null");
  EXPECT_EQ(Walk(wrapped, 0, false, true), "4 other");
  Node* abc = ById("a")->firstChild();
  Node* def = ById("b")->firstChild();
  EXPECT_EQ(WordRightPosition(At(abc, 3), false), At(def, 3));
  EXPECT_EQ(WordRightPosition(At(abc, 3), true), At(def, 0));
  EXPECT_EQ(WordLeftPosition(At(def, 0), false), At(abc, 0));
}

// In editable content the moves stay in it: past the last word (first word) on the right (left)
// of a left-to-right block they give the content's end (start); a word found in an island that
// is not editable is pulled back to the editable place beyond it.
TEST_F(VisualWordMovementTest, EditableContentKeepsTheCaret) {
  ShowTextPage(
      "<div id=e contenteditable>abc <span contenteditable=false>xyz</span> def</div>"
      "<div id=after>ghi</div>");
  Node* abc = ById("e")->firstChild();
  Node* def = ById("e")->lastChild();
  EXPECT_EQ(WordRightPosition(At(def, 4), false), At(def, 4));
  EXPECT_EQ(WordRightPosition(At(def, 2), false), At(def, 4));
  EXPECT_EQ(WordLeftPosition(At(abc, 0), false), At(abc, 0));
  EXPECT_EQ(WordRightPosition(At(abc, 3), false), At(def, 0));
  EXPECT_EQ(WordLeftPosition(At(def, 1), false), At(abc, 4));
  // In a right-to-left block the content's end is on the left and its start on the right.
  ShowTextPage("<div id=r contenteditable dir=rtl>abc def</div>");
  Node* text = ById("r")->firstChild();
  EXPECT_EQ(WordLeftPosition(At(text, 7), false), At(text, 7));
  EXPECT_EQ(WordRightPosition(At(text, 0), false), At(text, 0));
  EXPECT_EQ(WordRightPosition(At(text, 5), false), At(text, 0));
}

}  // namespace
}  // namespace engine
