// The caret box and caret rectangles over laid-out pages: the box chosen at a soft wrap by
// affinity, the next text's box at the end of a text, the caret bounds in the document, and
// the caret places that render apart.

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/layout/layout_node.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class CaretBoxTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  static size_t LineIndex(const CaretBox& caret) {
    const auto& lines = caret.block->line_boxes()->lines();
    return static_cast<size_t>(caret.line - lines.data());
  }
};

// At the wrap of "aaa bbb" (the space collapsed away), downstream picks the second line's box at
// its start and upstream the first line's box at its end; inside a box the affinity is moot.
TEST_F(CaretBoxTest, AffinityPicksTheBoxAtASoftWrap) {
  ShowTextPage("<div id=d style='width:35px'>aaa bbb</div>");
  Node* text = ById("d")->firstChild();
  struct Case {
    int32_t offset;
    Affinity affinity;
    size_t line;
    int32_t caret_offset;
  } cases[] = {
      {4, Affinity::kDownstream, 1, 4}, {4, Affinity::kUpstream, 0, 3},
      {3, Affinity::kUpstream, 0, 3},   {2, Affinity::kUpstream, 0, 2},
      {2, Affinity::kDownstream, 0, 2}, {7, Affinity::kDownstream, 1, 7},
  };
  for (const Case& c : cases) {
    CaretBox caret = InlineBoxForCaret(Position::Make(text, c.offset), c.affinity, 1);
    ASSERT_NE(caret.box, nullptr) << c.offset;
    EXPECT_EQ(LineIndex(caret), c.line) << c.offset << " " << static_cast<int>(c.affinity);
    EXPECT_EQ(caret.offset, c.caret_offset) << c.offset;
  }
  // The caret rectangles: the end of the first line and the start of the second.
  gfx2d::IntRect up = CaretBoundsInDocument(
      MakeDisplayPosition({Position::Make(text, 4), Affinity::kUpstream}));
  gfx2d::IntRect down = CaretBoundsInDocument(
      MakeDisplayPosition({Position::Make(text, 4), Affinity::kDownstream}));
  EXPECT_LT(up.y, down.y);
  EXPECT_GT(up.x, down.x);
  EXPECT_EQ(up.width, 1);
  EXPECT_GT(up.height, 0);
  EXPECT_TRUE(CaretQuadsDiffer(Position::Make(text, 2), DisplayPosition::FromPosition(
                                                            Position::Make(text, 3),
                                                            Affinity::kDownstream)));
  EXPECT_FALSE(CaretQuadsDiffer(Position::Make(text, 2), DisplayPosition::FromPosition(
                                                             Position::Make(text, 2),
                                                             Affinity::kDownstream)));
  EXPECT_FALSE(CaretQuadsDiffer(Position(), DisplayPosition()));
}

// At the end of a text's last box, downstream moves on to the next text of the block unless a
// line break or a block comes first.
TEST_F(CaretBoxTest, EndOfTextTakesTheFirstBoxAhead) {
  ShowTextPage("<div id=d>ab<b>cd</b></div><div id=e>ab<br>cd</div>");
  Node* ab = ById("d")->firstChild();
  CaretBox caret = InlineBoxForCaret(Position::Make(ab, 2), Affinity::kDownstream, 1);
  ASSERT_NE(caret.box, nullptr);
  EXPECT_EQ(static_cast<const runtime_base::LayoutNodeBase*>(caret.box->node), ById("d")->lastChild()->firstChild()->GetLayoutNode());
  EXPECT_EQ(caret.offset, 0);
  caret = InlineBoxForCaret(Position::Make(ab, 2), Affinity::kUpstream, 1);
  EXPECT_EQ(static_cast<const runtime_base::LayoutNodeBase*>(caret.box->node), ab->GetLayoutNode());
  Node* before_break = ById("e")->firstChild();
  caret = InlineBoxForCaret(Position::Make(before_break, 2), Affinity::kDownstream, 1);
  ASSERT_NE(caret.box, nullptr);
  EXPECT_EQ(static_cast<const runtime_base::LayoutNodeBase*>(caret.box->node), before_break->GetLayoutNode());
  EXPECT_EQ(caret.offset, 2);
}

// Offsets of a text whose first letter is styled apart: the letter's own text shows the first,
// the rest of the text the others, at their places on the line.
TEST_F(CaretBoxTest, FirstLetterOffsetsUseTheirOwnBoxes) {
  ShowTextPage("<style>#d::first-letter{color:red}</style><div id=d>Hello</div>");
  Node* text = ById("d")->firstChild();
  const LayoutNode* own = text->GetLayoutNode();
  CaretBox caret = InlineBoxForCaret(Position::Make(text, 0), Affinity::kDownstream, 1);
  ASSERT_NE(caret.box, nullptr);
  EXPECT_EQ(static_cast<const runtime_base::LayoutNodeBase*>(caret.box->node),
            own->PreviousSibling()->FirstChild());
  caret = InlineBoxForCaret(Position::Make(text, 3), Affinity::kDownstream, 1);
  ASSERT_NE(caret.box, nullptr);
  EXPECT_EQ(static_cast<const runtime_base::LayoutNodeBase*>(caret.box->node), own);
  EXPECT_EQ(caret.offset, 3);
  EXPECT_EQ(CaretBoundsInDocument(DisplayPosition::FromPosition(Position::Make(text, 3),
                                                                Affinity::kDownstream))
                .x,
            30);
}

// Where a left-to-right run meets a right-to-left one, both readings of the offset between them
// show the caret at one place: upstream at the end of the first box, downstream at the far
// (left) edge of the right-to-left box.
TEST_F(CaretBoxTest, BidiBoundaryKeepsTheCaretAtTheRunsEdge) {
  ShowTextPage("<div id=d>abc \u05D0\u05D1\u05D2 def</div>");
  Run("d.firstChild.data = 'abc \u05D0\u05D1\u05D2 def'");
  Relayout();
  Node* text = ById("d")->firstChild();
  CaretBox up = InlineBoxForCaret(Position::Make(text, 4), Affinity::kUpstream, 1);
  CaretBox down = InlineBoxForCaret(Position::Make(text, 4), Affinity::kDownstream, 1);
  ASSERT_NE(up.box, nullptr);
  ASSERT_NE(down.box, nullptr);
  EXPECT_EQ(up.box->bidi_level, 0);
  EXPECT_EQ(up.offset, 4);
  EXPECT_EQ(down.box->bidi_level, 1);
  EXPECT_EQ(down.offset, 7);
  const LayoutNode* up_node = nullptr;
  const LayoutNode* down_node = nullptr;
  runtime_base::SubpixelRect up_rect =
      CaretRectInLayoutNode({Position::Make(text, 4), Affinity::kUpstream}, &up_node);
  runtime_base::SubpixelRect down_rect =
      CaretRectInLayoutNode({Position::Make(text, 4), Affinity::kDownstream}, &down_node);
  EXPECT_EQ(up_node, down_node);
  EXPECT_EQ(up_rect.x(), runtime_base::SubpixelLength::FromInt(40));
  EXPECT_EQ(down_rect.x(), up_rect.x());
}

// A place directly in a block whose content has height is shown where its equivalent position
// in that content is: the start of the block's text.
TEST_F(CaretBoxTest, PlaceInABlockGoesToItsContent) {
  ShowTextPage("<div id=d contenteditable><b>ab</b></div>");
  Node* text = ById("d")->firstChild()->firstChild();
  CaretBox caret =
      InlineBoxForCaret(Position(ById("d"), AnchorKind::BeforeChildren), Affinity::kDownstream, 1);
  ASSERT_NE(caret.box, nullptr);
  EXPECT_EQ(static_cast<const runtime_base::LayoutNodeBase*>(caret.box->node),
            text->GetLayoutNode());
  EXPECT_EQ(caret.offset, 0);
}

// Without layout there is no box and the rectangles are empty; an empty block shows the caret
// at its start through its own box.
TEST_F(CaretBoxTest, MissingLayoutGivesNoBoxAndEmptyRectangles) {
  ShowTextPage("<div id=d>ab<span id=h style='display:none'>x</span></div><div id=e></div>");
  Node* hidden = ById("h")->firstChild();
  EXPECT_EQ(InlineBoxForCaret(Position::Make(hidden, 0), Affinity::kDownstream, 1).box, nullptr);
  const LayoutNode* node = reinterpret_cast<const LayoutNode*>(1);
  EXPECT_TRUE(
      CaretRectInLayoutNode({Position::Make(hidden, 0), Affinity::kDownstream}, &node).IsEmpty());
  EXPECT_EQ(node, nullptr);
  EXPECT_TRUE(CaretRectInLayoutNode({}, &node).IsEmpty());
  EXPECT_EQ(CaretBoundsInDocument(DisplayPosition()).width, 0);
  // An empty block has no text box: its caret comes from its own box, and there is no line to
  // stretch it over.
  Position in_empty(ById("e"), AnchorKind::BeforeChildren);
  EXPECT_EQ(InlineBoxForCaret(in_empty, Affinity::kDownstream, 1).box, nullptr);
  CaretRectInLayoutNode({in_empty, Affinity::kDownstream}, &node);
  EXPECT_EQ(node, ById("e")->GetLayoutNode());
  EXPECT_TRUE(LineHighCaretRectInLayoutNode({in_empty, Affinity::kDownstream}, &node).IsEmpty());
  EXPECT_EQ(node, nullptr);
}

// The lines of a block that scrolls move with its contents: the caret bounds in the document
// follow the block's own scroll offset, where the caret paints.
TEST_F(CaretBoxTest, CaretBoundsFollowTheBlocksOwnScrollOffset) {
  ShowTextPage("<div id=d style='width:50px;overflow:hidden;white-space:nowrap'>abcdefghij</div>");
  Node* text = ById("d")->firstChild();
  const DisplayPosition at_4 = MakeDisplayPosition({Position::Make(text, 4), Affinity::kDownstream});
  EXPECT_EQ(CaretBoundsInDocument(at_4).x, 40);
  EXPECT_EQ(AbsoluteLineHighCaretBounds(at_4).x, 40);
  ById("d")->SetScrollLeft(20);
  Relayout();
  EXPECT_EQ(CaretBoundsInDocument(at_4).x, 20);
  EXPECT_EQ(AbsoluteLineHighCaretBounds(at_4).x, 20);
}

}  // namespace
}  // namespace engine
