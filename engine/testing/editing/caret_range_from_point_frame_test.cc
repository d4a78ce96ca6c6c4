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
#include "engine/html/forms/test/recording_selection_owner.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/inline_layout_box.h"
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
  // The lock held while positions are read from layout is down again.
  EXPECT_FALSE(frame_->document()->IsLifecycleTransitionLocked());
  // Below the last block: its last line.
  EXPECT_EQ(CaretAt(12, 300), "efgh 1");
}

// A first letter drawn on a box of its own is the front of its text: a point over it gives an
// offset in the text node, and a point past it one after the letter.
TEST_F(CaretRangeFromPointFrameTest, APointOverAFirstLetterIsInItsText) {
  ShowTextPage(
      "<style>p::first-letter { font-size: 20px }</style>"
      "<p style='margin:0'>abcd</p>");
  // The letter is 20px wide, the rest 10px squares after it.
  EXPECT_EQ(CaretAt(4, 10), "abcd 0");
  EXPECT_EQ(CaretAt(16, 10), "abcd 1");
  EXPECT_EQ(CaretAt(26, 10), "abcd 2");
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

// A relatively positioned block is searched where its contents are shown, not where the flow
// placed it, whether the point hits it or falls below every block.
TEST_F(CaretRangeFromPointFrameTest, ARelativelyPositionedBlockAnswersWhereItIsShown) {
  ShowTextPage(
      "<div style='position:relative;left:50px;top:5px;width:40px'>abcd</div>"
      "<div style='position:relative;left:-20px;width:60px'>efghij</div>");
  EXPECT_EQ(CaretAt(62, 8), "abcd 1");
  EXPECT_EQ(CaretAt(52, 12), "abcd 0");
  EXPECT_EQ(CaretAt(9, 25), "efghij 3");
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
      {"box", -3, 5, 0},
      {"box", 25, 5, 1},
      {"box", 5, 12, 1},
      {"box", 5, -1, 0},
      // An inline block that holds content: its child count; inside it no edge answers.
      {"full", 25, 5, 1},
      {"full", 5, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.x << "," << c.y);
    Element* element = ById(c.id);
    ASSERT_NE(element->GetLayoutBox(), nullptr);
    ASSERT_TRUE(element->GetLayoutBox()->IsBox());
    const auto* box = static_cast<const BoxLayoutNode*>(element->GetLayoutBox());
    AffinityPosition p =
        box->EdgePositionOutsideAtomic(runtime_base::SubpixelPoint::FromInt(c.x, c.y));
    if (c.offset < 0) {
      EXPECT_TRUE(p.IsNull());
      continue;
    }
    EXPECT_EQ(p.node, static_cast<Node*>(element));
    EXPECT_EQ(p.offset, c.offset);
  }
}

// A block that clips its overflow answers for its scrolled contents: scrolled down two lines, its
// top line shows the third line's text.
TEST_F(CaretRangeFromPointFrameTest, AScrolledBlockAnswersForTheContentsItShows) {
  ShowTextPage(
      "<div id=s style='overflow:hidden;height:20px;width:50px'>aa<br>bb<br>cc<br>dd</div>");
  EXPECT_EQ(CaretAt(12, 5), "aa 1");
  ById("s")->SetScrollTop(20);
  EXPECT_EQ(CaretAt(12, 5), "cc 1");
  EXPECT_EQ(CaretAt(21, 15), "dd 2");
}

// The edges of the text boxes on a block's lines in DOM offsets (collapsed spaces counted), and
// the first line that shows an inline box or text inside it.
TEST_F(CaretRangeFromPointFrameTest, LineQueriesAnswerInDomOffsets) {
  ShowTextPage("<div id=b style='width:30px'>  aa   bb <span id=s>c<b id=n>c</b></span></div>");
  LayoutNode* block_node = ById("b")->GetLayoutBox();
  ASSERT_TRUE(block_node != nullptr && block_node->IsBlockContainer());
  auto* block = static_cast<BlockContainerBox*>(block_node);
  ASSERT_NE(block->line_boxes(), nullptr);
  const std::vector<runtime_base::RootLineBox>& lines = block->line_boxes()->lines();
  ASSERT_EQ(lines.size(), 3u);
  Node* text = ById("b")->firstChild();
  struct Case {
    size_t line;
    bool start;
    int32_t offset;
  } cases[] = {{0, true, 2}, {0, false, 4}, {1, true, 7}, {1, false, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line << " " << c.start);
    ASSERT_FALSE(lines[c.line].text_boxes.empty());
    AffinityPosition p = block->PositionAtInlineBoxEdge(&lines[c.line].text_boxes.front(), c.start);
    EXPECT_EQ(p.node, text);
    EXPECT_EQ(p.offset, c.offset);
  }
  EXPECT_TRUE(block->PositionAtInlineBoxEdge(nullptr, true).IsNull());

  LayoutNode* span_node = ById("s")->GetLayoutNode();
  LayoutNode* bold_node = ById("n")->GetLayoutNode();
  ASSERT_TRUE(span_node != nullptr && span_node->IsInlineBox() && bold_node != nullptr &&
              bold_node->IsInlineBox());
  auto* span = static_cast<InlineLayoutBox*>(span_node);
  auto* bold = static_cast<InlineLayoutBox*>(bold_node);
  EXPECT_EQ(span->FirstLineBoxIncludingCulled(), &lines[2]);
  EXPECT_EQ(bold->FirstLineBoxIncludingCulled(), &lines[2]);
}

// Under an editing behaviour that moves the caret to a boundary, a point above a block's first
// line takes the line's start and one below its last line the end of that line; otherwise the
// nearest line's character boundary under the point answers.
TEST_F(CaretRangeFromPointFrameTest, AnEditingBehaviourThatMovesToBoundariesTakesLineEdges) {
  ShowTextPage(
      "<div style='height:20px'></div><div id=b style='width:30px;height:60px'>aa bb</div>");
  struct Case {
    int32_t behavior;
    int x, y;
    const char* place;
  } cases[] = {
      {0, 12, 25, "aa bb 1"}, {0, 12, 55, "aa bb 4"}, {1, 12, 25, "aa bb 1"},
      {3, 12, 55, "aa bb 5"}, {2, 12, 55, "aa bb 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.behavior << " " << c.x << "," << c.y);
    RecordingEditingHooks editing;
    editing.editing_behavior = c.behavior;
    EXPECT_EQ(CaretAt(c.x, c.y), c.place);
  }
  // Above the first line of the block itself (its box asked directly).
  RecordingEditingHooks editing;
  editing.editing_behavior = 1;
  auto* block = static_cast<BoxLayoutNode*>(ById("b")->GetLayoutBox());
  AffinityPosition p = block->PositionForPoint(runtime_base::SubpixelPoint::FromInt(12, -4));
  EXPECT_EQ(p.node, ById("b")->firstChild());
  EXPECT_EQ(p.offset, 0);
  editing.editing_behavior = 0;
  p = block->PositionForPoint(runtime_base::SubpixelPoint::FromInt(12, -4));
  EXPECT_EQ(p.offset, 1);
}

TEST_F(CaretRangeFromPointFrameTest, TheFramesRangeForAPointIsTheCharacterUnderIt) {
  ShowTextPage("<p style='margin:0'>abcd</p><p style='margin:0'>efgh</p><div>x<b></b></div>");
  struct Case {
    int x, y;
    const char* text;  // the range's text, or "none"
  } cases[] = {
      {21, 5, "c"},       // the caret falls before c, whose box holds the point
      {2, 15, "e"},       // the start of a line: the character after
      {38, 15, "h"},      // the end of a line: the character before
      {19, 5, "none"},    // the caret falls before c, but the point lies in b's box
      {12, 300, "none"},  // below every line: the place is on the last line, the point is not
      {-5, 5, "none"},    // left of the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    Range* range = frame_->RangeForPoint({c.x, c.y});
    EXPECT_EQ(range == nullptr ? std::string("none") : RefStringToUtf8(range->ToString()), c.text);
  }
}

}  // namespace
}  // namespace engine
