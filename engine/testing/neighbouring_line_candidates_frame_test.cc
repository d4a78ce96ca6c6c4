// Candidates on neighbouring lines and logical text boxes over laid-out pages: the caret place
// on the line above or below found by walking leaves of the same editability, never outside the
// editable root; the text box before or after another in reading order across lines and blocks;
// the word boundary tests on a word breaker. Text is 10px squares on 10px lines.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/neighbouring_line_candidates.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/layout/layout_node.h"
#include "engine/testing/laid_out_page_fixture.h"
#include "runtime_base/text/text_segment_breakers.h"

namespace engine {
namespace {

using runtime_base::TextBox;

class NeighbouringLinesTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  static DisplayPosition At(Node* node, int32_t offset) {
    return MakeDisplayPosition({Position::Make(node, offset), Affinity::kDownstream});
  }
  static std::string Describe(const Position& position) {
    if (position.IsNull()) return "null";
    Node* node = position.AnchorNode();
    std::string name = node->IsTextNode()
                           ? RefStringToUtf8(static_cast<CharacterData*>(node)->data())
                           : RefStringToUtf8(node->nodeName());
    if (position.Kind() == AnchorKind::Before) return "before " + name;
    if (position.Kind() == AnchorKind::After) return "after " + name;
    return name + " " + std::to_string(position.StoredOffset());
  }
  // The text of a text box's node that the box shows.
  static std::string BoxText(const TextBox* box) {
    if (box == nullptr) return "none";
    Node* node = static_cast<const LayoutNode*>(box->node)->GetNode();
    if (node == nullptr || !node->IsTextNode()) return "?";
    const std::string data = RefStringToUtf8(static_cast<CharacterData*>(node)->data());
    const int32_t start = TextBoxCaretMinOffset(*box);
    return data.substr(start, TextBoxCaretMaxOffset(*box) - start);
  }
  static const TextBox* BoxOf(Node* text, int32_t offset) {
    return InlineBoxForCaret(Position::Make(text, offset), Affinity::kDownstream, 1).box;
  }
};

// The line above: a line break there gives the place before it, a text its last caret offset;
// from an editable element's first line nothing outside the element is found.
TEST_F(NeighbouringLinesTest, PreviousLineCandidateStaysInTheEditableRoot) {
  ShowTextPage(
      "<p>out</p><div id=d contenteditable>ab<br>cd</div>"
      "<div id=e contenteditable><div>xy</div><div>zw</div></div>");
  Node* ab = ById("d")->firstChild();
  Node* cd = ById("d")->lastChild();
  for (EditableType type : {EditableType::kStyle, EditableType::kWithObserverCache}) {
    SCOPED_TRACE(static_cast<int>(type));
    EXPECT_EQ(Describe(PreviousLineRootCandidate(cd, At(cd, 1), type)), "before BR");
    EXPECT_EQ(Describe(PreviousLineRootCandidate(ab, At(ab, 1), type)), "null");
    Node* xy = ById("e")->firstChild()->firstChild();
    Node* zw = ById("e")->lastChild()->firstChild();
    EXPECT_EQ(Describe(PreviousLineRootCandidate(zw, At(zw, 0), type)), "xy 2");
    EXPECT_EQ(Describe(NextLineRootCandidate(xy, At(xy, 1), type)), "zw 0");
    EXPECT_EQ(Describe(NextLineRootCandidate(zw, At(zw, 1), type)), "null");
  }
  EXPECT_EQ(EditingRootOfPositionForType(Position::Make(ab, 1)), ById("d"));
  EXPECT_TRUE(IsEditableForTypeOne(ab));
  EXPECT_FALSE(IsEditableForType(ById("d")->previousSibling(), EditableType::kWithObserverCache));
}

// The cache holds one line's leaves in reading order; a box from another line finds nothing
// before it and starts the search after it at the second leaf.
TEST_F(NeighbouringLinesTest, LeafCacheSearchesOneLine) {
  ShowTextPage("<div id=d>ab<b>cd</b>ef</div><div id=e>xy</div>");
  Node* ab = ById("d")->firstChild();
  Node* ef = ById("d")->lastChild();
  const TextBox* first = BoxOf(ab, 1);
  const TextBox* last = BoxOf(ef, 1);
  const TextBox* other = BoxOf(ById("e")->firstChild(), 1);
  CaretBox caret = InlineBoxForCaret(Position::Make(ab, 1), Affinity::kDownstream, 1);
  LogicalLeafBoxCache cache;
  EXPECT_EQ(cache.CollectBoxes(caret.line).size(), 3u);
  EXPECT_EQ(BoxText(cache.PreviousTextBox(caret.line, last)), "cd");
  EXPECT_EQ(BoxText(cache.PreviousTextBox(caret.line, nullptr)), "ef");
  EXPECT_EQ(BoxText(cache.PreviousTextBox(caret.line, first)), "none");
  EXPECT_EQ(BoxText(cache.PreviousTextBox(caret.line, other)), "none");
  EXPECT_EQ(BoxText(cache.NextTextBox(caret.line, first)), "cd");
  EXPECT_EQ(BoxText(cache.NextTextBox(caret.line, nullptr)), "ab");
  EXPECT_EQ(BoxText(cache.NextTextBox(caret.line, other)), "cd");
  EXPECT_EQ(cache.PreviousTextBox(nullptr, first), nullptr);
}

// Before the first box of a line: the last box of the line above in the same block, without the
// flag; before the first box of a block: the last box of the block above, with it.
TEST_F(NeighbouringLinesTest, LogicallyPreviousBoxCrossesLinesAndBlocks) {
  ShowTextPage("<div id=d>xy</div><div id=e style='width:35px'>aaa bbb</div>");
  Node* text = ById("e")->firstChild();
  LogicalLeafBoxCache cache;
  bool other_block = false;
  const TextBox* second_line = BoxOf(text, 5);
  EXPECT_EQ(BoxText(LogicallyPreviousTextBox(At(text, 5), second_line, &other_block, &cache))
                .substr(0, 3),
            "aaa");
  EXPECT_FALSE(other_block);
  const TextBox* first_line = BoxOf(text, 1);
  EXPECT_EQ(BoxText(LogicallyPreviousTextBox(At(text, 1), first_line, &other_block, &cache)), "xy");
  EXPECT_TRUE(other_block);
  other_block = false;
  Node* xy = ById("d")->firstChild();
  EXPECT_EQ(
      BoxText(LogicallyNextTextBox(At(xy, 1), BoxOf(xy, 1), &other_block, &cache)).substr(0, 3),
      "aaa");
  EXPECT_TRUE(other_block);
  EXPECT_EQ(LogicallyPreviousTextBox(At(xy, 1), BoxOf(xy, 1), &other_block, &cache), nullptr);
}

// Word starts and ends on a word breaker; a hard start counts the offset as a boundary.
TEST_F(NeighbouringLinesTest, WordStartsAndEnds) {
  const std::u16string text = u"ab, cd";
  runtime_base::TextSegmentBreaker* breaker =
      runtime_base::AcquireWordBreaker(text.data(), static_cast<int32_t>(text.size()));
  ASSERT_NE(breaker, nullptr);
  EXPECT_TRUE(IsLogicalWordStart(breaker, 0, false));
  EXPECT_FALSE(IsLogicalWordStart(breaker, 1, false));
  EXPECT_TRUE(IsLogicalWordStart(breaker, 1, true));
  EXPECT_FALSE(IsLogicalWordStart(breaker, 2, false));
  EXPECT_TRUE(IsLogicalWordStart(breaker, 4, false));
  EXPECT_TRUE(IsLogicalWordEnd(breaker, 2, false));
  EXPECT_FALSE(IsLogicalWordEnd(breaker, 3, false));
  EXPECT_TRUE(IsLogicalWordEnd(breaker, 6, false));
}

}  // namespace
}  // namespace engine
