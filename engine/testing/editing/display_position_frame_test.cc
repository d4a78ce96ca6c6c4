// Display positions over laid-out pages: the canonical place each caret position names, the
// affinity kept only at a soft line wrap, the convenience constructors, and the document's
// lifecycle transition lock held while one is made.

#include <gtest/gtest.h>

#include <iterator>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class DisplayPositionTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  Document& document() { return *ById("d")->document(); }
};

TEST_F(DisplayPositionTest, NullInputGivesTheNullValueWhateverTheAffinity) {
  ShowTextPage("<div id=d>ab</div>");
  for (int32_t affinity : {0, 1, 7}) {
    DisplayPosition made = MakeDisplayPosition({Position(), static_cast<Affinity>(affinity)});
    EXPECT_TRUE(made.IsNull());
    EXPECT_EQ(made.position().StoredOffset(), 0);
    EXPECT_EQ(made.position().Kind(), AnchorKind::Offset);
    EXPECT_EQ(made.affinity(), Affinity::kDownstream);
    EXPECT_EQ(made, DisplayPosition());
  }
  EXPECT_FALSE(document().IsLifecycleTransitionLocked());
}

// At a soft wrap the upstream reading stays upstream (end of the first line), and any value
// other than downstream counts as upstream; in the middle of a line it becomes downstream.
TEST_F(DisplayPositionTest, UpstreamSurvivesOnlyAtASoftWrap) {
  ShowTextPage("<div id=d style='width:35px'>aaa bbb</div>");
  Node* text = ById("d")->firstChild();
  struct Case {
    int32_t offset;
    int32_t affinity;
    Affinity expected;
  } cases[] = {
      {4, 0, Affinity::kUpstream},   {4, 7, Affinity::kUpstream},   {4, 1, Affinity::kDownstream},
      {2, 0, Affinity::kDownstream}, {6, 7, Affinity::kDownstream},
  };
  for (const Case& c : cases) {
    DisplayPosition made =
        MakeDisplayPosition({Position::Make(text, c.offset), static_cast<Affinity>(c.affinity)});
    EXPECT_EQ(made.position(), Position::Make(text, c.offset)) << c.offset;
    EXPECT_EQ(made.affinity(), c.expected) << c.offset << " " << c.affinity;
  }
  EXPECT_FALSE(AreOnSameLine({Position::Make(text, 4), Affinity::kUpstream},
                             {Position::Make(text, 4), Affinity::kDownstream}));
  EXPECT_TRUE(AreOnSameLine({Position::Make(text, 1), Affinity::kUpstream},
                            {Position::Make(text, 3), Affinity::kDownstream}));
  EXPECT_FALSE(AreOnSameLine({Position(), Affinity::kDownstream},
                             {Position::Make(text, 3), Affinity::kDownstream}));
}

// The end of one text node and the start of the next show the caret at one place, and so do the
// places before and after an element that renders nothing.
TEST_F(DisplayPositionTest, EquivalentPositionsMakeOneDisplayPosition) {
  ShowTextPage("<div id=d>ab<span id=s></span>cd</div>");
  Element* div = ById("d");
  Node* first = div->firstChild();
  Node* second = div->lastChild();
  DisplayPosition end_of_first = MakeDisplayPosition({Position::Make(first, 2)});
  EXPECT_FALSE(end_of_first.IsNull());
  EXPECT_EQ(end_of_first, MakeDisplayPosition({Position::Make(second, 0)}));
  EXPECT_EQ(end_of_first, DisplayPosition::FirstInNode(ById("s")));
  EXPECT_EQ(end_of_first, DisplayPosition::AfterNodeInParent(first));
  EXPECT_EQ(end_of_first, DisplayPosition::BeforeNodeInParent(second));
  EXPECT_EQ(DisplayPosition::LastInNode(second).position(), Position::Make(second, 2));
  EXPECT_EQ(DisplayPosition::FromPosition(Position::Make(first, 1), Affinity::kUpstream).affinity(),
            Affinity::kDownstream);
  EXPECT_TRUE(DisplayPosition::BeforeNodeAnchor(nullptr).IsNull());
  // The canonical position is a fixed point.
  Position canonical = end_of_first.position();
  EXPECT_EQ(CanonicalCaretPosition(canonical), canonical);
}

// A position in a hidden element goes to the nearest candidate in the same editable element;
// when the only candidates lie in other editable elements there is none.
TEST_F(DisplayPositionTest, HiddenContentCanonicalisesWithinItsEditableElement) {
  ShowTextPage(
      "<div id=d contenteditable>ab<span id=h style='display:none'>x</span></div>"
      "<div id=o contenteditable>cd</div>"
      "<div id=x contenteditable=false><span id=h2 style='display:none'>y</span></div>");
  Element* div = ById("d");
  DisplayPosition in_hidden = DisplayPosition::FirstInNode(ById("h")->firstChild());
  EXPECT_EQ(in_hidden.position(), Position::Make(div->firstChild(), 2));
  Node* hidden_text = ById("h2")->firstChild();
  EXPECT_TRUE(MakeDisplayPosition({Position::Make(hidden_text, 0)}).IsNull());
}

TEST_F(DisplayPositionTest, AfterNodeInParentOfAShadowRootIsNull) {
  ShowTextPage("<div id=d>a</div><div id=host></div>");
  Run("host.attachShadow({mode: 'open'}).innerHTML = 'in'");
  Relayout();
  ShadowRoot* root = ById("host")->OpenOrClosedShadowRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(DisplayPosition::AfterNodeInParent(root).IsNull());
  EXPECT_TRUE(DisplayPosition::BeforeNodeInParent(root).IsNull());
  Element* div = ById("d");
  // "a" with two earlier siblings names offset 3 of its parent before canonicalisation.
  Run("d.insertBefore(document.createElement('b'), d.firstChild);"
      "d.insertBefore(document.createElement('i'), d.firstChild);");
  Relayout();
  EXPECT_EQ(Position::AfterNodeInParent(div->lastChild()), Position::Make(div, 3));
}

// The lock is raised while the position is made and back at its earlier count afterwards, on
// the null-canonical path as on the ordinary one.
TEST_F(DisplayPositionTest, LifecycleTransitionLockIsRestoredOnEveryPath) {
  ShowTextPage(
      "<div id=d>ab</div><div contenteditable=false><span id=h style='display:none'>y</span>"
      "</div>");
  Node* text = ById("d")->firstChild();
  Node* hidden = ById("h")->firstChild();
  for (bool outer : {false, true}) {
    if (outer) document().RaiseLifecycleTransitionLock();
    EXPECT_FALSE(MakeDisplayPosition({Position::Make(text, 1)}).IsNull());
    EXPECT_EQ(document().IsLifecycleTransitionLocked(), outer);
    MakeDisplayPosition({Position::Make(hidden, 0), Affinity::kUpstream});
    EXPECT_EQ(document().IsLifecycleTransitionLocked(), outer);
    MakeDisplayPositionInFlatTree({ToFlatPosition(Position::Make(text, 1))});
    EXPECT_EQ(document().IsLifecycleTransitionLocked(), outer);
    if (outer) {
      document().LowerLifecycleTransitionLock();
      EXPECT_FALSE(document().IsLifecycleTransitionLocked());
    }
  }
}

// A line that ends with a line break: every place before the break, the place right before it
// included, is on the line; the place after it starts the next line.
TEST_F(DisplayPositionTest, PlacesBeforeALineEndingBreakShareTheLine) {
  ShowTextPage("<div id=d contenteditable>ab<br>cd</div>");
  Element* div = ById("d");
  Node* ab = div->firstChild();
  Node* cd = div->lastChild();
  const PositionWithAffinity start{Position::Make(ab, 0), Affinity::kDownstream};
  struct Case {
    const char* what;
    Position position;
    bool same;
  } cases[] = {
      {"inside the text", Position::Make(ab, 1), true},
      {"at the text's end", Position::Make(ab, 2), true},
      {"before the break", Position::Make(div, 1), true},
      {"before the break, at the break", Position(ab->nextSibling(), AnchorKind::Before), true},
      {"after the break", Position::Make(div, 2), false},
      {"on the next line", Position::Make(cd, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (Affinity affinity : {Affinity::kDownstream, Affinity::kUpstream}) {
      EXPECT_EQ(AreOnSameLine(start, {c.position, affinity}), c.same);
    }
  }
}

// A float between the text and the line break of one line: the place before the float is the
// end of the text and the place before the break is the break's own; stepping in document order
// goes through the float's text between them, and every step moves the caret on the screen.
TEST_F(DisplayPositionTest, AFloatBeforeALineBreakKeepsOnePositionForEachPlace) {
  ShowTextPage("<div id=d contenteditable>ab<span id=f style='float:left'>F</span><br>cd</div>");
  Element* div = ById("d");
  Node* ab = div->firstChild();
  Node* f = ById("f")->firstChild();
  Node* br = ById("f")->nextSibling();
  Node* cd = div->lastChild();
  EXPECT_EQ(MakeDisplayPosition({Position::Make(div, 1)}).position(), Position::Make(ab, 2));
  EXPECT_EQ(MakeDisplayPosition({Position::Make(div, 2)}).position(),
            Position(br, AnchorKind::Before));
  const Position steps[] = {Position::Make(ab, 0), Position::Make(ab, 1),
                            Position::Make(ab, 2), Position::Make(f, 0),
                            Position::Make(f, 1),  Position(br, AnchorKind::Before),
                            Position::Make(cd, 0), Position::Make(cd, 1),
                            Position::Make(cd, 2)};
  DisplayPosition at = MakeDisplayPosition({steps[0]});
  for (size_t i = 1; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    DisplayPosition next = NextCaretPlace(at, BoundaryCrossing::Never);
    ASSERT_FALSE(next.IsNull());
    EXPECT_EQ(next.position(), steps[i]);
    EXPECT_NE(CaretBoundsInDocument(next), CaretBoundsInDocument(at));
    EXPECT_EQ(PreviousCaretPlace(next, BoundaryCrossing::Never), at);
    at = next;
  }
  EXPECT_TRUE(NextCaretPlace(at, BoundaryCrossing::Never).IsNull());
}

}  // namespace
}  // namespace engine
