// The structure questions that need display positions, on laid-out pages: the first and last
// places of links, tables and floats, the table right after or before a place, the display
// positions just inside a node, and whether two lists can be merged.

#include <gtest/gtest.h>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/structure_display_queries.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class StructureDisplayQueriesTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  static DisplayPosition Shown(const Position& position) {
    return MakeDisplayPosition(PositionWithAffinity{position, Affinity::kDownstream});
  }
};

TEST_F(StructureDisplayQueriesTest, CaretAtEdgesOfLinkAndFloat) {
  ShowTextPage(
      "<div contenteditable>x<a id=a href='#'>link</a>y<span id=f style='float:left'>fl</span>"
      "<span id=s>plain</span></div>");
  Node* link_text = ById("a")->firstChild();
  EXPECT_EQ(FirstInSpecialElement(Position::Make(link_text, 0)), ById("a"));
  EXPECT_EQ(LastInSpecialElement(Position::Make(link_text, 0)), nullptr);
  EXPECT_EQ(LastInSpecialElement(Position::Make(link_text, 4)), ById("a"));
  EXPECT_EQ(FirstInSpecialElement(Position::Make(link_text, 2)), nullptr);
  Node* float_text = ById("f")->firstChild();
  EXPECT_EQ(FirstInSpecialElement(Position::Make(float_text, 0)), ById("f"));
  EXPECT_EQ(LastInSpecialElement(Position::Make(float_text, 2)), ById("f"));
  // A plain span is not special.
  EXPECT_EQ(FirstInSpecialElement(Position::Make(ById("s")->firstChild(), 0)), nullptr);
  EXPECT_EQ(FirstInSpecialElement(Position()), nullptr);
}

// The first place inside the first cell counts as the first place of the table.
TEST_F(StructureDisplayQueriesTest, CaretInFirstAndLastCellIsAtTableEdge) {
  ShowTextPage(
      "<div contenteditable><table id=t><tr><td id=c1>ab</td><td id=c2>cd</td></tr></table>"
      "</div>");
  EXPECT_EQ(FirstInSpecialElement(Position::Make(ById("c1")->firstChild(), 0)), ById("t"));
  EXPECT_EQ(LastInSpecialElement(Position::Make(ById("c2")->firstChild(), 2)), ById("t"));
  EXPECT_EQ(FirstInSpecialElement(Position::Make(ById("c2")->firstChild(), 0)), nullptr);
  EXPECT_EQ(LastInSpecialElement(Position::Make(ById("c1")->firstChild(), 2)), nullptr);
}

TEST_F(StructureDisplayQueriesTest, TableRightAfterAndBefore) {
  ShowTextPage(
      "<div id=d contenteditable>ab<table id=t><tr><td>x</td></tr></table>cd</div>"
      "<div contenteditable><table id=l><tr><td>y</td></tr></table></div>");
  Element* table = ById("t");
  // The places in the parent right before and after the table, as asked for.
  Element* lone = ById("l");
  EXPECT_EQ(TableRightAfter(DisplayPosition::BeforeNodeInParent(lone)), lone);
  EXPECT_EQ(TableRightBefore(DisplayPosition::AfterNodeInParent(lone)), lone);
  EXPECT_EQ(TableRightBefore(FlatDisplayPosition::FromPosition(
                FlatPosition::AfterNodeInParent(lone), Affinity::kDownstream)),
            lone);
  EXPECT_EQ(TableRightBefore(FlatDisplayPosition::FromPosition(
                FlatPosition::Make(ById("d")->firstChild(), 1), Affinity::kDownstream)),
            nullptr);
  // The caret shows those places in the text beside the table, which is not right at it.
  EXPECT_EQ(TableRightAfter(Shown(Position::BeforeNodeInParent(table))), nullptr);
  Node* ab = ById("d")->firstChild();
  EXPECT_EQ(TableRightAfter(Shown(Position::Make(ab, 1))), nullptr);
  EXPECT_EQ(TableRightBefore(Shown(Position::Make(ab, 1))), nullptr);
  EXPECT_EQ(TableRightAfter(DisplayPosition()), nullptr);
}

TEST_F(StructureDisplayQueriesTest, DisplayPositionsJustInsideNode) {
  ShowTextPage("<div id=d contenteditable>ab<img id=i style='width:5px;height:5px'>cd</div>");
  Element* div = ById("d");
  EXPECT_EQ(DisplayPositionBeforeNode(div), Shown(Position::StartOfNode(div)));
  EXPECT_EQ(DisplayPositionAfterNode(div), Shown(Position::EndOfNode(div)));
  EXPECT_EQ(DisplayPositionBeforeNode(ById("i")), DisplayPosition::BeforeNodeInParent(ById("i")));
  EXPECT_EQ(DisplayPositionAfterNode(ById("i")), DisplayPosition::AfterNodeInParent(ById("i")));
  EXPECT_TRUE(DisplayPositionBeforeNode(nullptr).IsNull());
}

TEST_F(StructureDisplayQueriesTest, ListsMergeable) {
  ShowTextPage(
      "<div contenteditable><ul id=a><li>1</li></ul><ul id=b><li>2</li></ul>text"
      "<ul id=c><li>3</li></ul><ol id=o><li>4</li></ol></div>"
      "<ul id=r><li>5</li></ul>");
  EXPECT_TRUE(ListsMergeable(ById("a"), ById("b")));
  // A visible line of text between them.
  EXPECT_FALSE(ListsMergeable(ById("b"), ById("c")));
  // Different tags.
  EXPECT_FALSE(ListsMergeable(ById("c"), ById("o")));
  // Not editable.
  EXPECT_FALSE(ListsMergeable(ById("o"), ById("r")));
  EXPECT_FALSE(ListsMergeable(ById("a"), nullptr));
}

}  // namespace
}  // namespace engine
