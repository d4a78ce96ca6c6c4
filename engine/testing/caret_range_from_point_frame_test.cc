// The caret range under a point (the document's caretRangeFromPoint) in a laid-out page: layout
// answers the place under the point, a character boundary in the text of the line the point is on,
// the last child a point below every child falls in, and the nearest child (by squared distance,
// the earlier of two equally near) when no child has a height to fall in. Text is 10px squares on
// 10px lines.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/layout/box_layout_node.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class CaretRangeFromPointFrameTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  // The caret place under (x, y) as "text offset" (the container's text, or its tag name).
  std::string CaretAt(int x, int y) {
    Range* range = frame_->document()->CaretRangeFromPoint(x, y);
    if (range == nullptr) return "none";
    Node* container = range->start().container();
    std::string name;
    if (container->IsTextNode()) {
      name = RefStringToUtf8(static_cast<CharacterData*>(container)->data());
    } else {
      name = RefStringToUtf8(container->nodeName());
    }
    return name + " " + std::to_string(range->start().Offset()) +
           (range->IsCollapsed() ? "" : " not collapsed");
  }
};

TEST_F(CaretRangeFromPointFrameTest, ThePlaceUnderAPointIsACharacterBoundaryOnItsLine) {
  ShowTextPage("<p style='margin:0'>abcd</p><p style='margin:0'>efgh</p>");
  EXPECT_EQ(CaretAt(21, 5), "abcd 2");
  EXPECT_EQ(CaretAt(2, 15), "efgh 0");
  EXPECT_EQ(CaretAt(38, 15), "efgh 4");
  // Below the last block: its last line.
  EXPECT_EQ(CaretAt(12, 300), "efgh 1");
}

TEST_F(CaretRangeFromPointFrameTest, WithoutAChildToFallInTheNearestChildTakesThePoint) {
  // Both children are 0px high, so no child holds a point; their text overflows them.
  ShowTextPage(
      "<div style='height:50px'><div style='height:0;width:20px'>ab</div>"
      "<div style='height:0;width:20px;margin-left:60px'>cd</div></div>");
  struct Case {
    int x, y;
    const char* place;
  } cases[] = {
      // 25px from the first child, 15px from the second.
      {45, 30, "cd 0"},
      // 20px from each: the earlier child.
      {40, 30, "ab 2"},
      {3, 5, "ab 0"},
      {78, 40, "cd 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(CaretAt(c.x, c.y), c.place);
  }
}

// A point below an editing host's children falls in its last child; when that child is not
// editable the caret does not enter it but goes before it (over its left half) or after it.
TEST_F(CaretRangeFromPointFrameTest, ContentOfOtherEditabilityIsNotEntered) {
  ShowTextPage(
      "<div id=host contenteditable style='height:50px'><div>ab</div>"
      "<div contenteditable=false style='width:40px;height:20px'>xy</div></div>"
      "<div style='height:50px'><div>ab</div><div style='width:40px;height:20px'>xy</div></div>");
  EXPECT_EQ(CaretAt(10, 40), "DIV 1");
  EXPECT_EQ(CaretAt(30, 40), "DIV 2");
  EXPECT_EQ(frame_->document()->CaretRangeFromPoint(30, 40)->start().container(),
            static_cast<Node*>(ById("host")));
  // Where both are editable alike, the child's own text takes the point.
  EXPECT_EQ(CaretAt(12, 90), "xy 1");
}

// Editability is read from style, so a region made editable by -webkit-user-modify alone keeps
// the caret out of read-only content inside it just as contenteditable does.
TEST_F(CaretRangeFromPointFrameTest, EditabilityByStyleAloneKeepsTheCaretOutOfReadOnlyContent) {
  ShowTextPage(
      "<div id=host style='-webkit-user-modify:read-write;height:50px'><div>ab</div>"
      "<div style='-webkit-user-modify:read-only;width:40px;height:20px'>xy</div></div>");
  EXPECT_EQ(CaretAt(10, 40), "DIV 1");
  EXPECT_EQ(CaretAt(30, 40), "DIV 2");
  EXPECT_EQ(frame_->document()->CaretRangeFromPoint(30, 40)->start().container(),
            static_cast<Node*>(ById("host")));
}

// A point outside an atomic inline block gives the place before it or after it: past its end the
// offset is the node's last editing offset (1 for an empty read-only box in editable content, the
// place after it), never the place before it.
TEST_F(CaretRangeFromPointFrameTest, PointsOutsideAnAtomicInlineBlockGiveItsEdges) {
  ShowTextPage(
      "<div contenteditable>a<span id=box contenteditable=false style='display:inline-block;"
      "width:20px;height:10px'></span>b<span id=full style='display:inline-block;width:20px'>"
      "cd</span></div>");
  struct Case {
    const char* id;
    int x, y;
    int32_t offset;  // -1: no edge answer
  } cases[] = {
      {"box", -3, 5, 0}, {"box", 25, 5, 1}, {"box", 5, 12, 1}, {"box", 5, -1, 0},
      // An inline block that holds content: its child count; inside it no edge answers.
      {"full", 25, 5, 1}, {"full", 5, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.x << "," << c.y);
    Element* element = ById(c.id);
    ASSERT_NE(element->GetLayoutBox(), nullptr);
    ASSERT_TRUE(element->GetLayoutBox()->IsBox());
    const auto* box = static_cast<const BoxLayoutNode*>(element->GetLayoutBox());
    AffinityPosition p = box->EdgePositionOutsideAtomic(
        runtime_base::SubpixelPoint::FromInt(c.x, c.y));
    if (c.offset < 0) {
      EXPECT_TRUE(p.IsNull());
      continue;
    }
    EXPECT_EQ(p.node, static_cast<Node*>(element));
    EXPECT_EQ(p.offset, c.offset);
  }
}

}  // namespace
}  // namespace engine
