// Finding text in laid-out pages: matches that a Range can hold (those across a shadow tree's
// boundary are skipped, and the search ends where it cannot move on), find from the selection
// forwards and backwards with the wrap-around, start-in-selection and case options selecting and
// revealing the match, and find in page scrolling to the next match without touching the
// selection, its match marked as the active one.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/find_text.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/iterators/locate_string.h"
#include "engine/editing/iterators/plain_text_search.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/editing/markers/editing_record.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/frame_view.h"
#include "engine/heap/test/test_strings.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class FindTextTest : public LaidOutPageTest {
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
  Node* Body() { return frame_->document()->Body(); }
  PositionRange BodyRange() {
    return PositionRange::Make(Position::FirstInNode(Body()), Position::LastInNode(Body()));
  }
  // "(node text)@start-(node text)@end" of a range, "null" for none.
  static std::string Where(Range* range) {
    if (range == nullptr) return "null";
    return Data(range->start().container()) + "@" + std::to_string(range->start().Offset()) + "-" +
           Data(range->end().container()) + "@" + std::to_string(range->end().Offset());
  }
  static std::string Data(Node* node) {
    if (node == nullptr || !node->IsCharacterDataNode()) return NodeName(node);
    const RefString& data = static_cast<CharacterData*>(node)->data();
    std::string out;
    for (uint32_t i = 0; i < data.Length(); ++i) out += static_cast<char>(data[i]);
    return out;
  }
  std::string Selected() {
    const SelectionEndpoints& e = SelectionOwner::Of(*frame_)->endpoints();
    if (e.base.IsNull()) return "none";
    return std::to_string(e.base.OffsetInContainer()) + "-" +
           std::to_string(e.extent.OffsetInContainer());
  }
};

// The plain-text search under the finds: the first or last match, case folded on request, a
// match across two text nodes, and where a search without a match ends.
TEST_F(FindTextTest, PlainTextSearchEnds) {
  ShowTextPage("<p id=p>Ab<b>c</b> ab</p>");
  Node* p = ById("p")->firstChild();
  PositionRange body = BodyRange();
  PositionRange first = FindTextInRange(body, Str("abc"), kFindIgnoreCase);
  EXPECT_EQ(first.start, Position::Make(p, 0));
  EXPECT_EQ(first.end.ContainerNode(), ById("p")->firstChild()->nextSibling()->firstChild());
  EXPECT_TRUE(FindTextInRange(body, Str("abc"), 0).IsCollapsed());
  EXPECT_EQ(FindTextInRange(body, Str("abc"), 0).start, body.end);
  EXPECT_EQ(FindTextInRange(body, Str("zz"), kFindBackwards).start, body.start);
  PositionRange last = FindTextInRange(body, Str("ab"), kFindBackwards | kFindIgnoreCase);
  EXPECT_EQ(last.start.ContainerNode(), ById("p")->lastChild());
  // A search range whose start is not in the document gives the null range.
  Node* loose = frame_->document()->CreateTextNode(Str("ab"));
  PositionRange outside = FindTextInRange(
      PositionRange::Make(Position::Make(loose, 0), Position::Make(loose, 2)), Str("ab"), 0);
  EXPECT_TRUE(outside.start.IsNull());
  EXPECT_TRUE(outside.end.IsNull());
}

// The light text "ab", a host whose shadow tree holds "xy", then "cd bx": "bx" first occurs
// across the shadow boundary, which a Range cannot hold.
TEST_F(FindTextTest, MatchesAcrossShadowBoundariesAreSkipped) {
  ShowTextPage("<p id=p>ab<span id=host></span>cd bx</p>");
  Run("host.attachShadow({mode: 'open'}).textContent = 'xy'");
  Relayout();
  EXPECT_EQ(Where(LocateString(BodyRange(), Str("zz"), 0)), "null");
  EXPECT_EQ(Where(LocateString(BodyRange(), Str("bx"), 0)), "cd bx@3-cd bx@5");
  EXPECT_EQ(Where(LocateString(BodyRange(), Str("xy"), 0)), "xy@0-xy@2");
  // Backwards the last match comes first; here it is a light one.
  EXPECT_EQ(Where(LocateString(BodyRange(), Str("bx"), kFindBackwards)), "cd bx@3-cd bx@5");
  // Every match spans the boundary: nothing, after one search per match.
  EXPECT_EQ(Where(LocateString(BodyRange(), Str("bxy"), 0)), "null");
  EXPECT_EQ(Where(LocateString(BodyRange(), Str("ycd"), kFindBackwards)), "null");
  // The flat tree reads the same text; its matches are node-tree ranges.
  FlatPositionRange flat{FlatPosition::FirstInNode(Body()), FlatPosition::LastInNode(Body())};
  EXPECT_EQ(Where(LocateStringInFlatTree(flat, Str("bx"), 0)), "cd bx@3-cd bx@5");
  EXPECT_EQ(Where(LocateStringInFlatTree(flat, Str("bx"), kFindBackwards)), "cd bx@3-cd bx@5");
}

// Matches that begin in a shadow tree and end in the light text after its host. After "ab<br>"
// the newline of the line break lies between the root's last two places; the step past its start
// reaches the root's last place, from where the walk reports the same match again, and a root
// has no parent to step out to: the search range stops shrinking, and the search ends there
// rather than finding that match forever. Forwards past the empty block the walk from inside the
// shadow tree meets the host's own newline, a match in one scope.
TEST_F(FindTextTest, ARetryThatCannotMoveEnds) {
  struct Case {
    const char* shadow;
    const char* target;
    uint32_t options;
    const char* found;
    const char* found_in_flat_tree;
  };
  const Case cases[] = {
      {"<div></div>", "\ncd", 0, "body@1-cd@2", "body@1-cd@2"},
      {"<div></div>", "\ncd", kFindBackwards, "null", "body@1-cd@2"},
      {"ab<br>", "\ncd", 0, "null", "null"},
      {"ab<br>", "b\ncd", kFindBackwards, "null", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shadow) + " options " + std::to_string(c.options));
    ShowTextPage("x<div id=host></div>cd");
    Run(std::string("host.attachShadow({mode: 'open'}).innerHTML = '") + c.shadow + "'");
    Relayout();
    EXPECT_EQ(Where(LocateString(BodyRange(), Str(c.target), c.options)), c.found);
    FlatPositionRange flat{FlatPosition::FirstInNode(Body()), FlatPosition::LastInNode(Body())};
    EXPECT_EQ(Where(LocateStringInFlatTree(flat, Str(c.target), c.options)), c.found_in_flat_tree);
  }
}

TEST_F(FindTextTest, FindSelectsTheNextMatchWithTheWrapAndCaseOptions) {
  ShowTextPage("<p id=p>one two one two</p>");
  EXPECT_EQ(Selected(), "none");
  EXPECT_TRUE(FindText(*frame_, Str("two"), 0));
  EXPECT_EQ(Selected(), "4-7");
  EXPECT_TRUE(FindText(*frame_, Str("two"), 0));
  EXPECT_EQ(Selected(), "12-15");
  // Past the last one: nothing, the selection stays; with wrap-around the first one again.
  EXPECT_FALSE(FindText(*frame_, Str("two"), 0));
  EXPECT_EQ(Selected(), "12-15");
  EXPECT_TRUE(FindText(*frame_, Str("two"), kFindWrapAround));
  EXPECT_EQ(Selected(), "4-7");
  // Backwards from "two" at 4: the search ends before the reference's start.
  EXPECT_TRUE(FindText(*frame_, Str("one"), kFindBackwards));
  EXPECT_EQ(Selected(), "0-3");
  EXPECT_FALSE(FindText(*frame_, Str("one"), kFindBackwards));
  EXPECT_TRUE(FindText(*frame_, Str("one"), kFindBackwards | kFindWrapAround));
  EXPECT_EQ(Selected(), "8-11");
  // Case: only with the ignore-case option.
  EXPECT_FALSE(FindText(*frame_, Str("TWO"), kFindWrapAround));
  EXPECT_TRUE(FindText(*frame_, Str("TWO"), kFindIgnoreCase));
  EXPECT_EQ(Selected(), "12-15");
  // An empty target never matches and leaves the selection.
  EXPECT_FALSE(FindText(*frame_, Str(""), kFindWrapAround));
  EXPECT_EQ(Selected(), "12-15");
}

TEST_F(FindTextTest, StartInSelectionSkipsTheSelectionItself) {
  ShowTextPage("<p id=p>one two one two</p>");
  ASSERT_TRUE(FindText(*frame_, Str("two"), 0));
  ASSERT_EQ(Selected(), "4-7");
  EXPECT_TRUE(FindText(*frame_, Str("two"), kFindStartInSelection));
  EXPECT_EQ(Selected(), "12-15");
  // A match that begins inside the selection counts.
  ASSERT_TRUE(FindText(*frame_, Str("one two"), kFindWrapAround));
  ASSERT_EQ(Selected(), "0-7");
  EXPECT_TRUE(FindText(*frame_, Str("two"), kFindStartInSelection));
  EXPECT_EQ(Selected(), "4-7");
}

// The selected match is scrolled into view; find in page scrolls too and leaves the selection,
// and the page's find marks take the match as the active one.
TEST_F(FindTextTest, FindInPageRevealsTheMatch) {
  ShowTextPage(
      "<p id=a>target at the top</p><div style='height:3000px'></div>"
      "<p id=b>far target</p>");
  EXPECT_EQ(Run("document.documentElement.scrollTop"), "0");
  Range* first = FindTextAndReveal(*frame_, Str("target"), nullptr, 0);
  EXPECT_EQ(Where(first), "target at the top@0-target at the top@6");
  Range* next = FindTextAndReveal(*frame_, Str("target"), first, 0);
  EXPECT_EQ(Where(next), "far target@4-far target@10");
  // Starting inside the previous match, the match that is the previous one itself is passed over.
  EXPECT_EQ(Where(FindTextAndReveal(*frame_, Str("target"), first, kFindStartInSelection)),
            "far target@4-far target@10");
  EXPECT_EQ(Where(FindTextAndReveal(*frame_, Str("target"), next, kFindBackwards)),
            "target at the top@0-target at the top@6");
  EXPECT_EQ(Where(FindTextAndReveal(*frame_, Str("target"), next, 0)), "null");
  next = FindTextAndReveal(*frame_, Str("target"), first, 0);
  EXPECT_NE(Run("document.documentElement.scrollTop"), "0");
  EXPECT_EQ(Selected(), "none");
  // The match's first node is where sequential focus navigation starts now.
  EXPECT_NE(frame_->document()->SequentialFocusNavigationStartingPoint(0), nullptr);
  // Past the last match with wrap-around: back to the first, scrolled up again.
  Range* again = FrameEditor::Of(*frame_)->FindTextAndReveal(Str("target"), next, kFindWrapAround);
  EXPECT_EQ(Where(again), "target at the top@0-target at the top@6");
  EXPECT_EQ(Run("document.documentElement.scrollTop"), "0");

  DocumentMarkers& markers = *DocumentMarkers::Of(*frame_->document());
  markers.MarkFoundText(PositionRange::FromRange(first), false);
  markers.MarkFoundText(PositionRange::FromRange(next), false);
  EXPECT_TRUE(markers.ActivateTextMatchMarkers(PositionRange::FromRange(next), true));
  std::vector<TextMarker*> all = markers.AllMarkers();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->active() + all[1]->active(), 1);
  EXPECT_EQ(markers.TextMatchRects().size(), 2u);

  // The frame editor's script find selects and reveals.
  FrameEditor* editor = FrameEditor::Of(*frame_);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->FindText(Str("far"), 0));
  EXPECT_EQ(Selected(), "0-3");
  EXPECT_NE(Run("document.documentElement.scrollTop"), "0");
}

// Find in page reads the values of text fields and text areas as the page shows them, and
// the match lies in the field's own text; script find reaches them too.
TEST_F(FindTextTest, FindInPageFindsTextInFieldValues) {
  ShowTextPage(
      "<p>before</p><input id=i value='in a needle field'><textarea id=t>a needle "
      "area</textarea><p style='text-transform:uppercase'>shouting</p>");
  Range* first = FindTextAndReveal(*frame_, Str("needle"), nullptr, 0);
  EXPECT_EQ(Where(first), "in a needle field@5-in a needle field@11");
  Range* second = FindTextAndReveal(*frame_, Str("needle"), first, 0);
  EXPECT_EQ(Where(second), "a needle area@2-a needle area@8");
  EXPECT_EQ(Where(FindTextAndReveal(*frame_, Str("needle"), second, 0)), "null");
  // Text is found as it is shown.
  EXPECT_EQ(Where(FindTextAndReveal(*frame_, Str("SHOUT"), nullptr, 0)), "shouting@0-shouting@5");
  EXPECT_EQ(Where(FindTextAndReveal(*frame_, Str("shout"), nullptr, 0)), "null");
  ASSERT_TRUE(FindText(*frame_, Str("needle"), 0));
  EXPECT_EQ(Selected(), "5-11");
}

}  // namespace
}  // namespace engine
