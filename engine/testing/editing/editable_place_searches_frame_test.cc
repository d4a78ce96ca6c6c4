// The searches for the nearest editable place inside a root on laid-out pages: over a
// non-editable island, from before or after the root, and in a root with no editable place.

#include <gtest/gtest.h>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/editable_place_searches.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class EditablePlaceSearchesTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
};

TEST_F(EditablePlaceSearchesTest, StepsOverNonEditableIsland) {
  ShowTextPage(
      "<div id=r contenteditable>ab<span id=n contenteditable=false>xy</span>cd</div>");
  Element* root = ById("r");
  Node* island_text = ById("n")->firstChild();
  Position after = FirstEditablePlaceAfterInRoot(Position::Make(island_text, 1), root);
  Position before = LastEditablePlaceBeforeInRoot(Position::Make(island_text, 1), root);
  // The first place in the text after the island, and the last in the text before it.
  EXPECT_TRUE(Position::Equals(after, Position::Make(root->lastChild(), 0)));
  EXPECT_TRUE(Position::Equals(before, Position::Make(root->firstChild(), 2)));
  // An editable place is its own answer.
  Position inside = Position::Make(root->firstChild(), 1);
  EXPECT_TRUE(Position::Equals(FirstEditablePlaceAfterInRoot(inside, root), inside));
  EXPECT_TRUE(Position::Equals(LastEditablePlaceBeforeInRoot(inside, root), inside));
}

TEST_F(EditablePlaceSearchesTest, PositionsOutsideTheRoot) {
  ShowTextPage("<p id=p>before</p><div id=r contenteditable>ab</div><p id=q>after</p>");
  Element* root = ById("r");
  EXPECT_TRUE(Position::Equals(
      FirstEditablePlaceAfterInRoot(Position::Make(ById("p")->firstChild(), 0), root),
      Position::FirstInNode(root)));
  EXPECT_TRUE(Position::Equals(
      LastEditablePlaceBeforeInRoot(Position::Make(ById("q")->firstChild(), 0), root),
      Position::LastInNode(root)));
  EXPECT_TRUE(FirstEditablePlaceAfterInRoot(Position(), root).IsNull());
}

// Nothing in the root is editable: the search runs out instead of looping.
TEST_F(EditablePlaceSearchesTest, RootWithoutEditablePlace) {
  ShowTextPage("<div id=r>ab<span id=s>cd</span>ef</div>");
  Element* root = ById("r");
  Position start = Position::Make(ById("s")->firstChild(), 1);
  Position after = FirstEditablePlaceAfterInRoot(start, root);
  Position before = LastEditablePlaceBeforeInRoot(start, root);
  EXPECT_FALSE(IsEditablePosition(after));
  EXPECT_FALSE(IsEditablePosition(before));
}

// The flat-tree form walks through the host's shadow tree into the slotted light content, which
// is editable, and stops there; a place that is already editable is its own answer.
TEST_F(EditablePlaceSearchesTest, FlatTreeFormsCrossIntoSlottedContent) {
  ShowTextPage(
      "<div id=r contenteditable><span id=n contenteditable=false>xy</span>"
      "<div id=host><b id=light>L</b></div></div>");
  Run("host.attachShadow({mode: 'open'}).innerHTML = '<slot></slot>'");
  Relayout();
  Element* root = ById("r");
  Node* light_text = ById("light")->firstChild();
  FlatPosition island = FlatPosition::Make(ById("n")->firstChild(), 1);
  EXPECT_EQ(FirstEditablePlaceAfterInRoot(island, root), FlatPosition::Make(light_text, 0));
  FlatPosition inside = FlatPosition::Make(light_text, 1);
  EXPECT_EQ(FirstEditablePlaceAfterInRoot(inside, root), inside);
  EXPECT_EQ(LastEditablePlaceBeforeInRoot(inside, root), inside);
  // From outside the root, the root's first and last places.
  EXPECT_EQ(LastEditablePlaceBeforeInRoot(FlatPosition(root, AnchorKind::After), root),
            FlatPosition::LastInNode(root));
  EXPECT_TRUE(FirstEditablePlaceAfterInRoot(FlatPosition(), root).IsNull());
}

}  // namespace
}  // namespace engine
