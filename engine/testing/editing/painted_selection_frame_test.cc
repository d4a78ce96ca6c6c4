// The painted selection over laid-out pages: the selection states a commit writes, what it
// invalidates when the selection moves, its bounds, and the highlight the view paints.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/selection/painted_selection.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/layout/layout_node.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class PaintedSelectionTest : public LaidOutPageTest {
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
  PaintedSelection& Painted() { return Owner().painted_selection(); }
  LayoutNode* View() { return frame_->document()->layout_view(); }
  Node* TextOf(const char* id) { return ById(id)->firstChild(); }
  void Select(Node* base, int32_t base_offset, Node* extent, int32_t extent_offset) {
    SelectionEndpoints endpoints;
    endpoints.base = Position::Make(base, base_offset);
    endpoints.extent = Position::Make(extent, extent_offset);
    Owner().SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  // Selects and commits as the next paint would.
  void SelectAndCommit(Node* base, int32_t base_offset, Node* extent, int32_t extent_offset) {
    Select(base, base_offset, extent, extent_offset);
    Relayout();
    Painted().Commit(View());
  }
  // Every layout object with a nonzero state, as "name:state" in tree order, for a node's first
  // text "#text(ab)".
  std::string States() {
    std::string out;
    for (LayoutNode* at = View(); at != nullptr; at = at->NextInPreOrder()) {
      if (at->selection_state() == 0) continue;
      if (!out.empty()) out += " ";
      out += Label(at) + ":" + std::to_string(at->selection_state());
    }
    return out;
  }
  // The objects whose paint the selection invalidated since the marks were last cleared.
  std::string Invalidated() {
    std::string out;
    for (LayoutNode* at = View(); at != nullptr; at = at->NextInPreOrder()) {
      if (at->full_paint_invalidation_reason() != kPaintInvalidationForSelection) continue;
      if (!out.empty()) out += " ";
      out += Label(at);
    }
    return out;
  }
  void ClearPaintMarks() {
    for (LayoutNode* at = View(); at != nullptr; at = at->NextInPreOrder()) at->ClearPaintMarks();
  }
  static std::string Label(LayoutNode* node) {
    Node* dom = node->GetNode();
    if (dom == nullptr) return "anonymous";
    if (dom->IsTextNode()) return "#text(" + RefStringToUtf8(dom->TextContent()) + ")";
    return NodeName(dom);
  }
};

// A selection inside one text node gives that node the start-and-end state and nothing else any
// state; across nodes the start, the inside leaves and the end get theirs.
TEST_F(PaintedSelectionTest, StatesFollowTheSelectedObjects) {
  ShowTextPage("<p id=p>alpha <b id=b>bravo</b> <i id=i>charlie</i> delta</p>");
  SelectAndCommit(TextOf("p"), 1, TextOf("p"), 4);
  EXPECT_EQ(States(), "#text(alpha ):4");
  EXPECT_EQ(Painted().start_offset(), 1);
  EXPECT_EQ(Painted().end_offset(), 4);
  SelectAndCommit(TextOf("b"), 2, TextOf("i"), 3);
  EXPECT_EQ(States(), "#text(bravo):1 #text( ):2 #text(charlie):3");
  SelectAndCommit(TextOf("p"), 2, ById("p")->lastChild(), 3);
  EXPECT_EQ(States(), "#text(alpha ):1 #text(bravo):2 #text( ):2 #text(charlie):2 #text( delta):3");
}

// Extending a selection by one character inside the same end node invalidates that node alone:
// its end offset changed, the start and the inside leaves kept their states.
TEST_F(PaintedSelectionTest, ExtendingByOneCharacterInvalidatesOnlyTheEndNode) {
  ShowTextPage("<p id=p>alpha <b id=b>bravo</b> <i id=i>charlie</i></p>");
  SelectAndCommit(TextOf("b"), 1, TextOf("i"), 2);
  ClearPaintMarks();
  SelectAndCommit(TextOf("b"), 1, TextOf("i"), 3);
  EXPECT_EQ(Invalidated(), "#text(charlie)");
  EXPECT_EQ(States(), "#text(bravo):1 #text( ):2 #text(charlie):3");
  // Within one node the same holds.
  SelectAndCommit(TextOf("p"), 0, TextOf("p"), 2);
  ClearPaintMarks();
  SelectAndCommit(TextOf("p"), 0, TextOf("p"), 3);
  EXPECT_EQ(Invalidated(), "#text(alpha )");
  // Moving the start over to another node repaints what lost and what gained a state.
  ClearPaintMarks();
  SelectAndCommit(TextOf("b"), 0, TextOf("p"), 3);
  SelectAndCommit(TextOf("b"), 0, TextOf("b"), 3);
  EXPECT_EQ(States(), "#text(bravo):4");
}

// A selection that collapses to a caret clears every state; one in text out of the document
// keeps the painting until a valid selection is committed.
TEST_F(PaintedSelectionTest, CollapsingClearsAndARemovedNodeKeepsThePainting) {
  ShowTextPage("<p id=p>alpha <b id=b>bravo</b></p>");
  SelectAndCommit(TextOf("p"), 1, TextOf("b"), 2);
  ASSERT_EQ(States(), "#text(alpha ):1 #text(bravo):3");
  SelectAndCommit(TextOf("p"), 2, TextOf("p"), 2);
  EXPECT_EQ(States(), "");
  EXPECT_EQ(Painted().start_object(), nullptr);

  SelectAndCommit(TextOf("p"), 1, TextOf("p"), 3);
  ASSERT_EQ(States(), "#text(alpha ):4");
  // A stored selection in text taken out of the document leaves the painting as it was.
  Node* bravo = TextOf("b");
  Run("document.getElementById('b').remove()");
  SelectionEndpoints removed;
  removed.base = Position::Make(bravo, 1);
  removed.extent = Position::Make(bravo, 4);
  Owner().cache().SetSelection(removed);
  Painted().set_needs_update(true);
  Painted().Commit(View());
  EXPECT_EQ(States(), "#text(alpha ):4");
  SelectAndCommit(TextOf("p"), 0, TextOf("p"), 5);
  EXPECT_EQ(States(), "#text(alpha ):4");
  EXPECT_EQ(Painted().end_offset(), 5);
}

// A selection made by words (a double click) paints its own ends: the commit does not widen
// them to words again, which would take the space after the word in.
TEST_F(PaintedSelectionTest, AWordSelectionPaintsTheWordAlone) {
  ShowTextPage("<p id=p>alpha bravo charlie</p>");
  SelectionEndpoints endpoints;
  endpoints.base = Position::Make(TextOf("p"), 7);
  endpoints.extent = Position::Make(TextOf("p"), 10);
  endpoints.granularity = kWordGranularity;
  Owner().SetSelection(endpoints, SelectionOptions::User, 0, kWordGranularity);
  Relayout();
  ASSERT_EQ(Owner().DisplaySelectionAfterUpdate().start().OffsetInContainer(), 6);
  ASSERT_EQ(Owner().DisplaySelectionAfterUpdate().end().OffsetInContainer(), 11);
  Painted().Commit(View());
  EXPECT_EQ(States(), "#text(alpha bravo charlie):4");
  EXPECT_EQ(Painted().start_offset(), 6);
  EXPECT_EQ(Painted().end_offset(), 11);
}

// Layout objects made again under an unchanged selection (an inline box made an inline block)
// get their states at the next commit.
TEST_F(PaintedSelectionTest, RemadeLayoutObjectsAreSelectedAgain) {
  ShowTextPage("<p id=p>alpha <b id=b>bravo</b></p>");
  SelectAndCommit(TextOf("p"), 1, TextOf("b"), 2);
  ASSERT_EQ(States(), "#text(alpha ):1 #text(bravo):3");
  Run("document.getElementById('b').style.display = 'inline-block'");
  Relayout();
  Painted().set_needs_update(true);
  Painted().Commit(View());
  // The inline block is a leaf painted as selected now, inside the selection.
  EXPECT_EQ(States(), "#text(alpha ):1 b:2 #text(bravo):3");
}

// The walk's stop: the end object's child at the end offset, else what follows its subtree.
TEST_F(PaintedSelectionTest, ObjectAfterOffsetStopsTheWalk) {
  ShowTextPage("<div id=d><p id=a>a</p><p id=b>b</p></div><p id=c>c</p>");
  LayoutNode* d = ById("d")->GetLayoutNode();
  EXPECT_EQ(ObjectAfterOffset(d, 0), ById("a")->GetLayoutNode());
  EXPECT_EQ(ObjectAfterOffset(d, 1), ById("b")->GetLayoutNode());
  EXPECT_EQ(ObjectAfterOffset(d, 2), ById("c")->GetLayoutNode());
  EXPECT_EQ(ObjectAfterOffset(ById("b")->GetLayoutNode(), 5), ById("c")->GetLayoutNode());
  EXPECT_EQ(ObjectAfterOffset(nullptr, 0), nullptr);
}

// The bounds cover the selected characters only: one more character widens them, a caret has
// none.
TEST_F(PaintedSelectionTest, AbsoluteBoundsCoverTheSelectedText) {
  ShowTextPage("<p id=p style='font:10px monospace;margin:0'>abcdef</p>");
  Select(TextOf("p"), 1, TextOf("p"), 3);
  const gfx2d::IntRect two = Painted().AbsoluteBounds();
  EXPECT_GT(two.width, 0);
  EXPECT_GT(two.height, 0);
  Select(TextOf("p"), 1, TextOf("p"), 4);
  const gfx2d::IntRect three = Painted().AbsoluteBounds();
  EXPECT_EQ(three.x, two.x);
  EXPECT_GT(three.width, two.width);
  Select(TextOf("p"), 2, TextOf("p"), 2);
  const gfx2d::IntRect none = Painted().AbsoluteBounds();
  EXPECT_EQ(none.width, 0);
}

// The painted view lays the highlight under the selected characters and nowhere else on the
// line.
TEST_F(PaintedSelectionTest, TheViewPaintsTheHighlightUnderTheSelection) {
  ShowTextPage(
      "<p id=p style='font:20px monospace;margin:0;color:#000;line-height:30px'>"
      "aaaa bbbb cccc</p>");
  Select(TextOf("p"), 5, TextOf("p"), 9);
  PaintView();
  const uint32_t active = kActiveSelectionColor;
  const uint32_t inactive = kInactiveSelectionColor;
  auto highlighted = [&](int x, int y) {
    const uint32_t pixel = Pixel(x, y);
    return pixel == active || pixel == inactive;
  };
  // The line's top rows hold no glyph: only the highlight shows there.
  int first = -1;
  int last = -1;
  for (int x = 0; x < 300; ++x) {
    if (!highlighted(x, 1)) continue;
    if (first < 0) first = x;
    last = x;
  }
  ASSERT_GE(first, 0);
  // "bbbb" starts after five characters and spans four.
  const gfx2d::IntRect bounds = Painted().AbsoluteBounds();
  EXPECT_NEAR(first, bounds.x, 1);
  EXPECT_NEAR(last + 1, bounds.x + bounds.width, 1);
  EXPECT_FALSE(highlighted(first - 3, 1));
  EXPECT_FALSE(highlighted(last + 3, 1));
  // Collapsing the selection takes the highlight away.
  Select(TextOf("p"), 5, TextOf("p"), 5);
  PaintView();
  EXPECT_FALSE(highlighted(first + 2, 1));
}

}  // namespace
}  // namespace engine
