// Moving the caret a line and a paragraph up and down over laid-out pages: the column kept from
// the remembered line-direction point, shorter lines, lines holding only floats, the first and
// last lines, editable regions and scrolled blocks. Text is 10px squares on 10px lines, so a
// caret at offset n of a line starting at the left edge stands at x = 10n.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/line_movement.h"
#include "engine/editing/boundaries/visited_places.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"
#include "engine/testing/laid_out_page_fixture.h"
#include "engine/testing/place_descriptions.h"

namespace engine {
namespace {

using runtime_base::SubpixelLength;

class LineMovementTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  static DisplayPosition At(Node* node, int32_t offset) {
    return MakeDisplayPosition({Position::Make(node, offset), Affinity::kDownstream});
  }
  static SubpixelLength Px(int32_t x) { return SubpixelLength::FromInt(x); }
  static std::string Describe(const DisplayPosition& place) {
    return DescribePlace(place.position());
  }
  static std::string Up(const DisplayPosition& caret, int32_t x) {
    return Describe(PreviousLineCaretPosition(caret, Px(x), EditableType::kStyle));
  }
  static std::string Down(const DisplayPosition& caret, int32_t x) {
    return Describe(NextLineCaretPosition(caret, Px(x), EditableType::kStyle));
  }
};

// Up and down keep the remembered column: a shorter line takes the caret to its end, and the
// next longer line gives the column back.
TEST_F(LineMovementTest, LineMovesKeepTheColumn) {
  ShowTextPage("<div id=d>abcdef<br>ab<br>abcdef</div>");
  Node* first = ById("d")->firstChild();
  Node* middle = first->nextSibling()->nextSibling();
  Node* last = ById("d")->lastChild();
  EXPECT_EQ(Down(At(first, 4), 40), "ab 2");
  EXPECT_EQ(Down(At(middle, 2), 40), "abcdef 4");
  EXPECT_EQ(Up(At(last, 4), 40), "ab 2");
  EXPECT_EQ(Up(At(middle, 2), 40), "abcdef 4");
  // The column is the remembered point, not where the caret stands now.
  EXPECT_EQ(Down(At(first, 4), 10), "ab 1");
  // The first line goes up to the document's first place, the last down to its last.
  EXPECT_EQ(Up(At(first, 4), 40), "abcdef 0");
  EXPECT_EQ(Down(At(last, 4), 40), "abcdef 6");
  EXPECT_EQ(Describe(PreviousLineCaretPosition(DisplayPosition(), Px(0), EditableType::kStyle)),
            "null");
}

// A float between two lines takes no line of its own: the move passes it. A line that only a
// line break makes has no text box; the caret stops on it, before its break, coming from either
// side, and goes on from there.
TEST_F(LineMovementTest, LinesBesideFloatsAndEmptyLines) {
  ShowTextPage(
      "<div id=g style='width:40px'>abcd <span style='float:left;width:40px;height:10px'></span>"
      "efgh</div>"
      "<div id=d>abc<br><br>def</div>");
  Node* abcd = ById("g")->firstChild();
  Node* efgh = ById("g")->lastChild();
  EXPECT_EQ(Rect("g"), "0,0 40x30");
  EXPECT_EQ(Down(At(abcd, 2), 20), "efgh 2");
  EXPECT_EQ(Up(At(efgh, 2), 20), "abcd  2");

  Node* abc = ById("d")->firstChild();
  Node* def = ById("d")->lastChild();
  const DisplayPosition empty_line = MakeDisplayPosition(
      {Position(def->previousSibling(), AnchorKind::Before), Affinity::kDownstream});
  EXPECT_EQ(Describe(empty_line), "before BR");
  // The break that ends the first line shows at its end, and is passed over.
  EXPECT_EQ(NextLineCaretPosition(At(abc, 2), Px(20), EditableType::kStyle), empty_line);
  EXPECT_EQ(PreviousLineCaretPosition(At(def, 2), Px(20), EditableType::kStyle), empty_line);
  EXPECT_EQ(Down(empty_line, 20), "def 2");
  EXPECT_EQ(Up(empty_line, 20), "abc 2");
}

// Over an image the caret goes before the image, never into it.
TEST_F(LineMovementTest, PointOverAnImageGoesBeforeIt) {
  ShowTextPage("<div id=d>ab<img id=i style='width:20px;height:10px'>cd<br>abcdef</div>");
  const DisplayPosition before_image =
      MakeDisplayPosition({Position(ById("i"), AnchorKind::Before), Affinity::kDownstream});
  EXPECT_EQ(PreviousLineCaretPosition(At(ById("d")->lastChild(), 3), Px(30), EditableType::kStyle),
            before_image);
}

// In an editable element moves stay in it: its first line goes up to its first place, its last
// down to its last, and on a line shared with content that is not editable only the editable
// text takes the caret.
TEST_F(LineMovementTest, EditableRegionsKeepTheCaret) {
  ShowTextPage(
      "<div id=above>xyzxyz</div>"
      "<div id=e contenteditable>abcdef<br>ab<span contenteditable=false>WXYZ</span></div>"
      "<div id=below>xyzxyz</div>");
  Node* abcdef = ById("e")->firstChild();
  Node* ab = abcdef->nextSibling()->nextSibling();
  EXPECT_EQ(Up(At(abcdef, 3), 30), "abcdef 0");
  // x = 50 lies over the text that is not editable; the nearest editable text is "ab".
  EXPECT_EQ(Down(At(abcdef, 5), 50), "ab 2");
  EXPECT_EQ(Up(At(ab, 1), 10), "abcdef 1");
  const DisplayPosition end = NextLineCaretPosition(At(ab, 1), Px(10), EditableType::kStyle);
  EXPECT_EQ(end, DisplayPosition::LastInNode(ById("e")));
  // Outside editable content the moves go by content that is not editable either: down from
  // above, the editable line is passed for the island on the next line.
  EXPECT_EQ(Down(At(ById("above")->firstChild(), 2), 30), "WXYZ 1");
}

// In a block scrolled sideways the remembered document x is taken back through the scroll
// offset, so the caret keeps its column in the block's text.
TEST_F(LineMovementTest, ScrolledBlockKeepsTheColumn) {
  ShowTextPage(
      "<div id=s style='overflow:hidden;width:30px;white-space:nowrap'>"
      "abcdefgh<br>abcdefgh</div>");
  Run("document.getElementById('s').scrollLeft = 20");
  Relayout();
  Node* first = ById("s")->firstChild();
  Node* second = ById("s")->lastChild();
  // Offset 4 stands at 40 in the block, 20 in the document once scrolled.
  const DisplayPosition caret = At(first, 4);
  EXPECT_EQ(Run("document.getElementById('s').scrollLeft"), "20");
  EXPECT_EQ(Down(caret, 20), "abcdefgh 4");
  EXPECT_EQ(Describe(NextLineCaretPosition(caret, Px(20), EditableType::kStyle)),
            Describe(At(second, 4)));
  EXPECT_EQ(Up(At(second, 4), 20), "abcdefgh 4");
  const LayoutNode* block = ById("s")->GetLayoutNode();
  const runtime_base::SubpixelPoint local =
      LineDirectionPointToLocalPoint(*block, block->line_boxes()->lines()[1], Px(20));
  EXPECT_EQ(local, runtime_base::SubpixelPoint::FromInt(40, 10));
}

// The walks remember the places they stood at and stop on coming back to one: the same anchor,
// kind and offset is a revisit, another offset or kind is not.
TEST_F(LineMovementTest, WalksStopOnARevisitedPlace) {
  ShowTextPage("<div id=d>abc<br>def</div>");
  Node* text = ById("d")->firstChild();
  Node* line_break = text->nextSibling();
  VisitedPlaces seen;
  EXPECT_TRUE(seen.Insert(Position::Make(text, 1)));
  EXPECT_TRUE(seen.Insert(Position::Make(text, 2)));
  EXPECT_TRUE(seen.Insert(Position(line_break, AnchorKind::Before)));
  EXPECT_TRUE(seen.Insert(Position(line_break, AnchorKind::After)));
  EXPECT_FALSE(seen.Insert(Position::Make(text, 1)));
  EXPECT_FALSE(seen.Insert(Position(line_break, AnchorKind::Before)));
}

// In vertical writing the remembered point is a y: the line's coordinate along it comes second in
// the local point, the block's first, and the moves keep the caret's place down the line.
TEST_F(LineMovementTest, VerticalLinesKeepTheRow) {
  ShowTextPage("<div id=v style='writing-mode:vertical-lr;height:100px'>abcdef<br>abcdef</div>");
  const LayoutNode* block = ById("v")->GetLayoutNode();
  ASSERT_TRUE(block->IsBox());
  ASSERT_FALSE(static_cast<const BoxLayoutNode*>(block)->IsHorizontal());
  const auto& lines = block->line_boxes()->lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(LineDirectionPointToLocalPoint(*block, lines[1], Px(40)),
            runtime_base::SubpixelPoint::FromInt(10, 40));
  Node* first = ById("v")->firstChild();
  EXPECT_EQ(Down(At(first, 1), 40), "abcdef 4");
  EXPECT_EQ(Up(At(ById("v")->lastChild(), 1), 20), "abcdef 2");
}

// Paragraph moves repeat line moves until the caret leaves its paragraph; from the last
// paragraph they stop at the last line reached.
TEST_F(LineMovementTest, ParagraphMovesRepeatLineMoves) {
  ShowTextPage(
      "<div id=p style='width:30px'>abc def ghi</div>"
      "<div id=q>jklmn</div>");
  Node* text = ById("p")->firstChild();
  Node* jkl = ById("q")->firstChild();
  EXPECT_EQ(Describe(NextParagraphCaretPosition(At(text, 1), Px(10))), "jklmn 1");
  EXPECT_EQ(Describe(PreviousParagraphCaretPosition(At(jkl, 2), Px(20))), "abc def ghi 10");
  // Up from the first paragraph: the line moves end at the document's first place.
  EXPECT_EQ(Describe(PreviousParagraphCaretPosition(At(text, 9), Px(10))), "abc def ghi 0");
  EXPECT_EQ(Describe(NextParagraphCaretPosition(At(jkl, 2), Px(20))), "jklmn 5");
  EXPECT_EQ(Describe(NextParagraphCaretPosition(DisplayPosition(), Px(0))), "null");
}

}  // namespace
}  // namespace engine
