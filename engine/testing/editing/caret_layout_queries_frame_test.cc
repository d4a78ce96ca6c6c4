// The caret's layout queries over laid-out pages: the caret place under a point, the layout node
// that shows an offset of a text whose first letter is styled apart, the last caret offsets and
// the children that render nothing.

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/layout/layout_node.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class CaretLayoutQueriesTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
};

TEST_F(CaretLayoutQueriesTest, CaretPlaceUnderAPoint) {
  ShowTextPage("<div id=d>abcd</div>");
  Node* text = ById("d")->firstChild();
  DisplayPosition place = CaretPlaceForContentsPoint({21, 5}, *frame_);
  ASSERT_FALSE(place.IsNull());
  EXPECT_EQ(place.position(), Position::Make(text, 2));
  // Outside the visible content nothing is hit; coordinates far out saturate, not wrap round.
  EXPECT_TRUE(CaretPlaceForContentsPoint({5000, 5000}, *frame_).IsNull());
  EXPECT_TRUE(CaretPlaceForContentsPoint({0x7FFFFFFF, 5}, *frame_).IsNull());
  EXPECT_TRUE(CaretPlaceForContentsPoint({-0x7FFFFFFF, 5}, *frame_).IsNull());
  EXPECT_FALSE(ById("d")->document()->IsLifecycleTransitionLocked());
}

// A point over a shadow root's own text: the text is what the hit test finds, and the host's box
// places the caret in it.
TEST_F(CaretLayoutQueriesTest, CaretPlaceInAShadowRootsText) {
  ShowTextPage(
      "<div id=host></div><script>"
      "host.attachShadow({mode: 'open'}).textContent = 'abcd';</script>");
  Node* text = ById("host")->FirstShadowRoot()->firstChild();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(NodeAt(21, 5), text);
  DisplayPosition place = CaretPlaceForContentsPoint({21, 5}, *frame_);
  ASSERT_FALSE(place.IsNull());
  EXPECT_EQ(place.position(), Position::Make(text, 2));
}

// The letter a first letter takes is shown by the letter's own text; the rest by the text's
// layout node.
TEST_F(CaretLayoutQueriesTest, FirstLetterOffsetsGoToTheLettersText) {
  ShowTextPage("<style>#d::first-letter{color:red}</style><div id=d>\"Hello</div>");
  Node* text = ById("d")->firstChild();
  const LayoutNode* own = text->GetLayoutNode();
  ASSERT_NE(own, nullptr);
  const LayoutNode* letter_box = own->PreviousSibling();
  ASSERT_NE(letter_box, nullptr);
  const LayoutNode* letter = letter_box->FirstChild();
  ASSERT_NE(letter, nullptr);
  EXPECT_EQ(LayoutNodeForPosition(text, 0), letter);
  EXPECT_EQ(LayoutNodeForPosition(text, 1), letter);
  EXPECT_EQ(LayoutNodeForPosition(text, 2), own);
  EXPECT_EQ(LayoutNodeForPosition(text, 6), own);
  EXPECT_EQ(CaretMaxOffsetOf(text), 6);
  EXPECT_EQ(LayoutNodeForPosition(nullptr, 0), nullptr);
}

// A first-letter box without its text is a broken layout tree: the query stops the process.
TEST_F(CaretLayoutQueriesTest, FirstLetterBoxWithoutItsTextTraps) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ShowTextPage("<style>#d::first-letter{color:red}</style><div id=d>Hello</div>");
  Node* text = ById("d")->firstChild();
  LayoutNode* letter_box = text->GetLayoutNode()->PreviousSibling();
  ASSERT_NE(letter_box, nullptr);
  EXPECT_DEATH(
      {
        LayoutNode::Destroy(letter_box->RemoveChild(letter_box->FirstChild()));
        LayoutNodeForPosition(text, 0);
      },
      "letter's text");
}

TEST_F(CaretLayoutQueriesTest, CaretMaxOffsetsAndChildrenThatRenderNothing) {
  ShowTextPage(
      "<div id=d>ab   </div><div id=p><b>x</b><i>y</i></div>"
      "<span id=h style='display:none'>hidden</span>"
      "<span id=e style='display:inline-block;width:10px;height:10px'></span>"
      "<div id=z><div style='height:0'></div><span id=n style='display:none'>q</span></div>");
  // Collapsed trailing spaces are no caret offsets; without layout the data length counts.
  EXPECT_EQ(CaretMaxOffsetOf(ById("d")->firstChild()), 2);
  EXPECT_EQ(CaretMaxOffsetOf(ById("h")->firstChild()), 6);
  EXPECT_EQ(CaretMaxOffsetOf(ById("p")), 2);
  EXPECT_TRUE(ChildrenRenderNothing(ById("e")->GetLayoutNode()));
  EXPECT_TRUE(ChildrenRenderNothing(ById("z")->GetLayoutNode()));
  EXPECT_FALSE(ChildrenRenderNothing(ById("p")->GetLayoutNode()));
  EXPECT_FALSE(ChildrenRenderNothing(ById("d")->GetLayoutNode()));
}

}  // namespace
}  // namespace engine
