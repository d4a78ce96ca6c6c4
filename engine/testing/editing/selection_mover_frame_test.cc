// The selection mover over laid-out pages (text is 10px squares on 10px lines): collapsing a range
// by a character move, visual moves in right-to-left text, word extensions that stop at the base,
// vertical moves that keep their column, page moves bounded by their distance, extensions into
// user-select-all elements, and the unmoved-caret setting.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/selection/selection_mover.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class SelectionMoverTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
  }
  SelectionOwner& Owner() { return *SelectionOwner::Of(*frame_); }
  Node* TextOf(const char* id) { return ById(id)->firstChild(); }
  void Select(Node* base, int32_t base_offset, Node* extent, int32_t extent_offset) {
    SelectionEndpoints endpoints;
    endpoints.base = Position::Make(base, base_offset);
    endpoints.extent = Position::Make(extent, extent_offset);
    Owner().SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  // A mover over the current selection.
  SelectionMover Mover() { return SelectionMover(frame_, Owner().DisplaySelectionAfterUpdate()); }
  static std::string At(const Position& p) {
    if (p.IsNull()) return "null";
    return NodeName(p.AnchorNode()) + "@" + std::to_string(p.OffsetInContainer());
  }
  // Kind, base and extent of a selection.
  static std::string Ends(const DisplaySelection& s) {
    return std::to_string(s.kind()) + " " + At(s.base()) + " " + At(s.extent());
  }
};

// A character move from a range collapses it without stepping: forward to its end, backward to
// its start; right and left follow the text's direction, so in right-to-left text right is the
// start.
TEST_F(SelectionMoverTest, CharacterMovesCollapseARange) {
  ShowTextPage(
      "<p id=l contenteditable>abcdef</p><p id=r dir=rtl contenteditable>"
      "&#x5d0;&#x5d1;&#x5d2;&#x5d3;&#x5d4;&#x5d5;</p>");
  struct Case {
    const char* id;
    int32_t direction;
    int32_t offset;
  } cases[] = {
      {"l", kMoveForward, 4}, {"l", kMoveBackward, 2}, {"l", kMoveRight, 4},
      {"l", kMoveLeft, 2},    {"r", kMoveForward, 4},  {"r", kMoveRight, 2},
      {"r", kMoveLeft, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.direction));
    Node* text = TextOf(c.id);
    Select(text, 2, text, 4);
    SelectionMover mover = Mover();
    ASSERT_TRUE(mover.Modify(kSelectionAlterMove, c.direction, kCharacterGranularity));
    EXPECT_EQ(Ends(mover.selection()), "1 " + At(Position::Make(text, c.offset)) + " " +
                                           At(Position::Make(text, c.offset)));
  }
}

// Under kind 0 a word extension of a directional selection that crosses the base stops at the
// base; a caret extends freely.
TEST_F(SelectionMoverTest, WordExtensionStopsAtTheBase) {
  ShowTextPage("<p id=p contenteditable>one two three</p>");
  Node* text = TextOf("p");
  // Base 9 (in "three"), extent 5: extending forward by a word reaches 7, then the base.
  SelectionEndpoints backward;
  backward.base = Position::Make(text, 9);
  backward.extent = Position::Make(text, 5);
  backward.directional = 1;
  Owner().SetSelection(backward, SelectionOptions::Programmatic, 0, 0);
  SelectionMover mover = Mover();
  ASSERT_TRUE(mover.Modify(kSelectionAlterExtend, kMoveForward, kWordGranularity));
  EXPECT_EQ(Ends(mover.selection()), "2 \"one two three\" in p@9 \"one two three\" in p@7");
  ASSERT_TRUE(mover.Modify(kSelectionAlterExtend, kMoveForward, kWordGranularity));
  EXPECT_EQ(At(mover.selection().extent()), At(Position::Make(text, 9)));
  // A caret's word extension goes to the word's end.
  Select(text, 4, text, 4);
  SelectionMover caret = Mover();
  ASSERT_TRUE(caret.Modify(kSelectionAlterExtend, kMoveForward, kWordGranularity));
  EXPECT_EQ(Ends(caret.selection()), "2 \"one two three\" in p@4 \"one two three\" in p@7");
}

// Down, down, up through lines of different lengths comes back to the starting column, the
// owner keeping the inline position between the moves.
TEST_F(SelectionMoverTest, VerticalMovesKeepTheColumn) {
  ShowTextPage(
      "<div id=e contenteditable style='width:100px'><div id=a>abcdef</div><div id=b>ab</div>"
      "<div id=c>abcdefgh</div></div>");
  Select(TextOf("a"), 5, TextOf("a"), 5);
  ASSERT_TRUE(Owner().Modify(kSelectionAlterMove, kMoveForward, kLineGranularity, 1));
  EXPECT_EQ(At(Owner().DisplaySelectionAfterUpdate().extent()), At(Position::Make(TextOf("b"), 2)));
  ASSERT_TRUE(Owner().Modify(kSelectionAlterMove, kMoveForward, kLineGranularity, 1));
  EXPECT_EQ(At(Owner().DisplaySelectionAfterUpdate().extent()), At(Position::Make(TextOf("c"), 5)));
  ASSERT_TRUE(Owner().Modify(kSelectionAlterMove, kMoveBackward, kLineGranularity, 1));
  ASSERT_TRUE(Owner().Modify(kSelectionAlterMove, kMoveBackward, kLineGranularity, 1));
  EXPECT_EQ(At(Owner().DisplaySelectionAfterUpdate().extent()), At(Position::Make(TextOf("a"), 5)));
  // The caret's inline position is in layout units of the document.
  EXPECT_EQ(SelectionMover::CaretInlinePosition(Owner().DisplaySelectionAfterUpdate().DisplayExtent()),
            50 * SelectionMover::kLayoutUnitsPerPixel);
}

// A page move goes as many lines as fit in the distance and never farther; a distance shorter
// than a line moves nothing.
TEST_F(SelectionMoverTest, PageMovesStayWithinTheDistance) {
  ShowTextPage(
      "<div id=e contenteditable><div id=l0>a</div><div>b</div><div>c</div><div>d</div>"
      "<div id=l4>e</div></div>");
  struct Case {
    int32_t distance;
    bool moves;
    int32_t line;
  } cases[] = {{5, false, 0}, {10, true, 1}, {25, true, 2}, {30, true, 3}, {1000, true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    Select(TextOf("l0"), 0, TextOf("l0"), 0);
    SelectionMover mover = Mover();
    ASSERT_EQ(mover.ModifyByDistance(kSelectionAlterMove, c.distance, kVerticalDown), c.moves);
    if (!c.moves) continue;
    Node* line_text = ById("e")->firstChild();
    for (int32_t i = 0; i < c.line; ++i) line_text = line_text->nextSibling();
    EXPECT_EQ(At(mover.selection().extent()), At(Position::Make(line_text->firstChild(), 0)));
  }
}

// Extending into a user-select-all element takes the element whole, from either side.
TEST_F(SelectionMoverTest, ExtensionTakesAUserSelectAllElementWhole) {
  ShowTextPage(
      "<p id=p>ab<span id=s style='user-select:all'>cde</span>fg</p>");
  auto selected = [&] {
    RefString text = Owner().SelectedText(RangeTextWalkerFlags());
    std::string out;
    for (uint32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i]);
    return out;
  };
  Node* before = TextOf("p");
  Select(before, 2, before, 2);
  ASSERT_TRUE(Owner().Modify(kSelectionAlterExtend, kMoveForward, kCharacterGranularity, 0));
  EXPECT_EQ(selected(), "cde");
  Node* after = ById("s")->nextSibling();
  Select(after, 0, after, 0);
  ASSERT_TRUE(Owner().Modify(kSelectionAlterExtend, kMoveBackward, kCharacterGranularity, 0));
  EXPECT_EQ(selected(), "cde");
}

// With the unmoved-caret setting a move that leaves the caret in place fails; without it the
// mover answers true with the selection unchanged. Moving backward at the start always fails
// (nothing to move to).
TEST_F(SelectionMoverTest, UnmovedCaretFailsOnlyUnderItsSetting) {
  ShowTextPage("<p id=p contenteditable>ab</p>");
  Node* text = TextOf("p");
  Select(text, 2, text, 2);
  SelectionMoverSettings fails;
  fails.has_settings = true;
  fails.unmoved_caret_move_fails = true;
  SelectionMover strict = Mover();
  strict.set_settings(fails);
  EXPECT_FALSE(strict.Modify(kSelectionAlterMove, kMoveForward, kLineBoundary));
  SelectionMover lenient = Mover();
  EXPECT_TRUE(lenient.Modify(kSelectionAlterMove, kMoveForward, kLineBoundary));
  EXPECT_EQ(Ends(lenient.selection()), "1 \"ab\" in p@2 \"ab\" in p@2");
  Select(text, 0, text, 0);
  EXPECT_FALSE(Mover().Modify(kSelectionAlterMove, kMoveBackward, kCharacterGranularity));
}

// Moving right to the line's end from a range starts from its start under kind 0 (the same line
// here), moving forward from its end; a directional kind moves from the extent.
TEST_F(SelectionMoverTest, LineBoundaryMovesChooseTheirReference) {
  ShowTextPage("<div id=e contenteditable style='width:40px'>ab cd ef</div>");
  Node* text = TextOf("e");
  Select(text, 1, text, 4);
  SelectionMover right = Mover();
  ASSERT_TRUE(right.Modify(kSelectionAlterMove, kMoveRight, kLineBoundary));
  SelectionMover forward = Mover();
  ASSERT_TRUE(forward.Modify(kSelectionAlterMove, kMoveForward, kLineBoundary));
  EXPECT_LT(right.selection().extent().OffsetInContainer(),
            forward.selection().extent().OffsetInContainer());
}

}  // namespace
}  // namespace engine
