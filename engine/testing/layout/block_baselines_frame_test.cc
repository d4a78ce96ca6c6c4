// Baselines and preferred widths of blocks in a laid-out page, as scripts see them: an inline
// block sits on its line's baseline with its last line's baseline (or its bottom margin edge, or
// the empty line an editing host keeps), and a float shrinks to its child's preferred width,
// where a max-width below a min-width wins. Text is 10px squares on 10px lines (ascent 8).

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class BlockBaselinesFrameTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  BlockContainerBox* BlockOf(const std::string& id) {
    Element* element = ById(id);
    if (element == nullptr || element->GetLayoutBox() == nullptr ||
        !element->GetLayoutBox()->IsBlockContainer()) {
      return nullptr;
    }
    return static_cast<BlockContainerBox*>(element->GetLayoutBox());
  }
};

// Each inline block shares a line with the text "r"; the line's baseline lies 8px below the
// text's top, and the case says how far below the inline block's border-box top it lies.
TEST_F(BlockBaselinesFrameTest, InlineBlocksSitOnTheLinesBaseline) {
  struct Case {
    const char* style;
    const char* contents;
    int baseline_below_top;
  } cases[] = {
      // One 20px line: 5px of half leading, then the ascent.
      {"margin-top:5px;line-height:20px", "x", 13},
      // The last of two 20px lines.
      {"line-height:20px", "x<br>y", 33},
      // Clipping its overflow: the bottom margin edge.
      {"overflow:hidden;height:20px;margin-bottom:3px", "z", 23},
      // Layout containment: the bottom margin edge too.
      {"contain:layout;height:20px", "z", 20},
      // Empty: no line, so the bottom margin edge.
      {"width:10px;height:6px;margin-bottom:2px", "", 8},
      // The last block child's last line.
      {"", "<div>a</div><div style='padding-top:3px'>b</div>", 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    ShowTextPage(std::string("<div>r<span id=ib style='display:inline-block;") + c.style + "'>" +
                 c.contents + "</span><span id=ref>r</span></div>");
    EXPECT_EQ(Run("ref.getBoundingClientRect().top + 8 - ib.getBoundingClientRect().top"),
              std::to_string(c.baseline_below_top));
  }
}

// Whether an empty block keeps a line is asked of its editability by style: a host made editable
// by its style keeps one like a contenteditable one; an editable block inside a host, or a host
// turned read-only by its style, keeps none.
TEST_F(BlockBaselinesFrameTest, EmptyBlocksKeepALineWhenTheirStyleMakesThemHosts) {
  struct Case {
    const char* markup;
    bool keeps;
  };
  const Case cases[] = {
      {"<div id=t contenteditable></div>", true},
      {"<div id=t style='-webkit-user-modify:read-write'></div>", true},
      {"<div id=t style='-webkit-user-modify:read-write-plaintext-only'></div>", true},
      {"<div id=t contenteditable style='-webkit-user-modify:read-only'></div>", false},
      {"<div contenteditable><div id=t></div></div>", false},
      {"<div id=t></div>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    ShowTextPage(c.markup);
    BlockContainerBox* block = BlockOf("t");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->KeepsLineWhenEmpty(), c.keeps);
  }
}

// An empty editing host keeps a line for its caret, so its baseline is that line's: the ascent
// below its top padding. An empty block that is not editable has none.
TEST_F(BlockBaselinesFrameTest, AnEmptyEditingHostHasTheBaselineOfAnEmptyLine) {
  ShowTextPage(
      "<div>r<span id=host contenteditable style='display:inline-block;width:10px;"
      "padding-top:4px'></span><span id=plain style='display:inline-block;width:10px;"
      "padding-top:4px'></span></div>");
  BlockContainerBox* host = BlockOf("host");
  BlockContainerBox* plain = BlockOf("plain");
  ASSERT_TRUE(host != nullptr && plain != nullptr);
  EXPECT_TRUE(host->KeepsLineWhenEmpty());
  EXPECT_FALSE(plain->KeepsLineWhenEmpty());
  const auto kHorizontal = BoxLayoutNode::kHorizontalLines;
  EXPECT_EQ(host->InlineLevelBaseline(kHorizontal), 4 + 8);
  EXPECT_EQ(plain->InlineLevelBaseline(kHorizontal), -1);
  EXPECT_EQ(Run("host.getBoundingClientRect().top + 12 ==="
                " plain.getBoundingClientRect().top + plain.offsetHeight"),
            "true");
}

TEST_F(BlockBaselinesFrameTest, FirstLineBaselinesComeFromTheFirstLineInFlow) {
  ShowTextPage(
      "<div id=outer><div style='float:left'>f</div><div id=inner style='padding-top:6px;"
      "line-height:20px'>a<br>b</div></div><div id=empty></div>"
      "<div id=across style='writing-mode:vertical-lr'>v</div>");
  BlockContainerBox* outer = BlockOf("outer");
  BlockContainerBox* inner = BlockOf("inner");
  ASSERT_TRUE(outer != nullptr && inner != nullptr);
  // 6px of padding, 5px of half leading and the ascent.
  EXPECT_EQ(inner->FirstLineBaselineOffset(), 6 + 5 + 8);
  EXPECT_EQ(outer->FirstLineBaselineOffset(), 6 + 5 + 8);
  EXPECT_EQ(BlockOf("empty")->FirstLineBaselineOffset(), -1);
  // Lines across the parent's give it no baseline.
  ASSERT_NE(BlockOf("across"), nullptr);
  EXPECT_EQ(BlockOf("across")->FirstLineBaselineOffset(), -1);
}

// Whole pixels throughout: a line height of 15px puts half the 5px of leading (2.5px) above
// the text and truncates the baseline.
TEST_F(BlockBaselinesFrameTest, BlockBaselinesAreWholePixels) {
  ShowTextPage("<div id=b style='line-height:15px'>x</div>");
  BlockContainerBox* block = BlockOf("b");
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->BaselineForLine(BoxLayoutNode::kAlphabeticBaseline, false,
                                   BoxLayoutNode::kHorizontalLines,
                                   BoxLayoutNode::kPositionOfInteriorLineBoxes),
            10);
}

// In quirks mode a line of nothing but an image may be as short as the image; in no-quirks
// mode it is at least the line height.
TEST_F(BlockBaselinesFrameTest, ReplacedLinesAreAtLeastTheLineHeightInNoQuirksMode) {
  const SubpixelLength image = SubpixelLength::FromInt(4);
  ShowTextPage("<div id=b style='line-height:18px'></div>");
  ASSERT_NE(BlockOf("b"), nullptr);
  EXPECT_EQ(BlockOf("b")->ReplacedLineHeightFloor(false, image), SubpixelLength::FromInt(18));
  EXPECT_EQ(BlockOf("b")->ReplacedLineHeightFloor(false, SubpixelLength()),
            SubpixelLength::FromInt(18));
  ShowPage("<div id=b style='line-height:18px'></div>");
  Relayout();
  ASSERT_NE(frame_->document()->compatibility_mode(), kNoQuirksMode);
  ASSERT_NE(BlockOf("b"), nullptr);
  EXPECT_EQ(BlockOf("b")->ReplacedLineHeightFloor(false, image), image);
  EXPECT_EQ(BlockOf("b")->ReplacedLineHeightFloor(false, SubpixelLength()),
            SubpixelLength::FromInt(18));
}

// For preferred widths the max-width comes after the min-width, so a float around a block with
// min-width 200px and max-width 100px shrinks to 100px, while the block itself, whose used width
// takes the min-width last, is 200px wide.
TEST_F(BlockBaselinesFrameTest, MaxWidthBeatsMinWidthForPreferredWidths) {
  ShowTextPage(
      "<div id=f style='float:left'><div id=c style='min-width:200px;max-width:100px'>x</div>"
      "</div><div id=g style='float:left;clear:left'><div style='contain:size;height:5px'>"
      "abcdef</div></div>");
  EXPECT_EQ(Run("f.offsetWidth"), "100");
  EXPECT_EQ(Run("c.offsetWidth"), "200");
  // Size containment: the content counts nothing.
  EXPECT_EQ(Run("g.offsetWidth"), "0");
}

// Caret rectangles in a box's own space: an empty block shows the caret where its line would
// start (the right edge from right to left); a box smaller than its font gets a caret as tall as
// the font.
TEST_F(BlockBaselinesFrameTest, CaretRectanglesSitAtTheStartEdgeAndAreAtLeastTheFontsHeight) {
  ShowTextPage(
      "<div id=rtl dir=rtl style='width:100px;padding:3px 5px'></div>"
      "<div id=ltr style='width:100px;padding:3px 5px;text-indent:7px'></div>"
      "<div style='font-size:16px'><span id=small style='display:inline-block;width:10px;"
      "height:10px'></span></div>");
  SubpixelLength extra;
  EXPECT_EQ(RectText(BlockOf("rtl")->CaretRectInBox(nullptr, 0, &extra)), "104,3 1x10");
  EXPECT_EQ(extra, SubpixelLength::FromInt(5));
  EXPECT_EQ(RectText(BlockOf("ltr")->CaretRectInBox(nullptr, 0, nullptr)), "12,3 1x10");
  BlockContainerBox* small = BlockOf("small");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(RectText(small->CaretRectInBox(nullptr, 0, nullptr)), "0,0 1x16");
  // After its content the caret sits at its right edge.
  EXPECT_EQ(RectText(small->CaretRectInBox(nullptr, 1, &extra)), "9,0 1x16");
  EXPECT_EQ(extra, SubpixelLength());
}

}  // namespace
}  // namespace engine
