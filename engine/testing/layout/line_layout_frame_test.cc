// Line layout of shown pages, read from the boxes it leaves: the font-relative units that take
// the face's own measures, and atomic boxes aligned with the line's top and bottom.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/fonts/font.h"

namespace engine {
namespace {

class LineLayoutFrameTest : public RenderedFrameTest {
 protected:
  void Show(const std::string& body) {
    ShowPage("<!doctype html><style>body{margin:0;font-size:10px}</style>" + body);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  BoxLayoutNode* BoxOf(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    EXPECT_NE(element, nullptr) << id;
    return element != nullptr ? static_cast<BoxLayoutNode*>(element->GetLayoutBox()) : nullptr;
  }
  float Width(const char* id) {
    BoxLayoutNode* box = BoxOf(id);
    return box != nullptr ? box->FrameRect().width().ToFloat() : -1;
  }
};

TEST_F(LineLayoutFrameTest, ExAndChTakeTheFacesXHeightAndZeroWidth) {
  runtime_base::FontDescription description;
  description.families = {"Kiln Test Squares"};
  description.size = 20;
  std::shared_ptr<const runtime_base::Font> font = runtime_base::Font::ForDescription(description);
  ASSERT_NE(font, nullptr);
  const runtime_base::FontMetrics& metrics = font->metrics();
  ASSERT_GT(metrics.zero_advance, 0);
  Show(
      "<div style='font:20px \"Kiln Test Squares\"'>"
      "<div id=ex style='width:3ex;height:1px'></div>"
      "<div id=ch style='width:3ch;height:1px'></div></div>");
  // A face without an x-height of its own counts half an em.
  const float x_height = metrics.x_height > 0 ? metrics.x_height : 10;
  EXPECT_NEAR(Width("ex"), 3 * x_height, 1.0f / 64);
  EXPECT_NEAR(Width("ch"), 3 * metrics.zero_advance, 1.0f / 64);
}

TEST_F(LineLayoutFrameTest, AnInlineBlocksBaselineIsItsLastLinesElseItsBottomMarginEdge) {
  Show(
      "<div>a <span id=text style='display:inline-block;margin-top:5px;line-height:18px'>x"
      "<br>y</span> <span id=clipped style='display:inline-block;margin:5px 0 3px;"
      "overflow:hidden;height:20px'>z</span> <span id=empty style='display:inline-block;"
      "width:10px;height:6px;margin-bottom:2px'></span></div>");
  BoxLayoutNode* text = BoxOf("text");
  BoxLayoutNode* clipped = BoxOf("clipped");
  BoxLayoutNode* empty = BoxOf("empty");
  ASSERT_TRUE(text != nullptr && clipped != nullptr && empty != nullptr);
  auto baseline = [](const BoxLayoutNode& box) {
    return box.BaselineForLine(BoxLayoutNode::kAlphabeticBaseline, false,
                               BoxLayoutNode::kHorizontalLines,
                               BoxLayoutNode::kPositionOnContainingLine);
  };
  // The last of its two lines (18 px each), the test font's 8 px ascent and 4 px of half
  // leading below its top: 18 + 12, with the 5 px margin above it.
  ASSERT_NE(text->line_boxes(), nullptr);
  ASSERT_EQ(text->line_boxes()->lines().size(), 2u);
  EXPECT_EQ(baseline(*text), 18 + 12 + 5);
  // A box that clips its overflow, and one without lines, sit on their bottom margin edge.
  EXPECT_EQ(baseline(*clipped), 5 + 20 + 3);
  EXPECT_EQ(baseline(*empty), 6 + 2);
  // On the line they share, the three baselines are one.
  const float line_baseline = text->FrameRect().y().ToFloat() - 5 + 35;
  EXPECT_EQ(clipped->FrameRect().y().ToFloat() - 5 + 28, line_baseline);
  EXPECT_EQ(empty->FrameRect().y().ToFloat() + 8, line_baseline);
}

// Atomic boxes with vertical-align top or bottom go to the line's edges once the baseline-aligned
// content has its height, and the line grows only as far as holds them: no descent below them.
// The text is 10px on 10px lines, 8px above its baseline and 2px below.
TEST_F(LineLayoutFrameTest, BoxesAlignedWithTheLinesEdgesAddNoDescent) {
  struct Case {
    const char* content;  // of a 100px block; the box measured has id b
    float block_height;
    float box_top;  // the box's border box, from the block's top
  } cases[] = {
      {"<img id=b width=50 height=50 style='vertical-align:top'>", 50, 0},
      {"<img id=b width=50 height=50 style='vertical-align:bottom'>", 50, 0},
      {"<span id=b style='display:inline-block;vertical-align:top;width:50px;height:50px'></span>",
       50, 0},
      {"<span id=b style='display:inline-block;vertical-align:bottom;width:50px;height:50px'>"
       "</span>",
       50, 0},
      {"<span id=b style='display:inline-table;vertical-align:top;width:50px;height:50px'></span>",
       50, 0},
      // Beside taller baseline-aligned content (40px above the baseline, 2px below): at the
      // line's top or bottom, not on the baseline (which would put it at 35).
      {"<span style='display:inline-block;width:10px;height:40px'></span><span id=b "
       "style='display:inline-block;vertical-align:top;width:10px;height:5px'></span>x",
       42, 0},
      {"<span style='display:inline-block;width:10px;height:40px'></span><span id=b "
       "style='display:inline-block;vertical-align:bottom;width:10px;height:5px'></span>x",
       42, 37},
      // A box at the top and a taller one at the bottom: the line is as tall as the taller.
      {"<span style='display:inline-block;vertical-align:top;width:10px;height:30px'></span>"
       "<span id=b style='display:inline-block;vertical-align:bottom;width:10px;height:50px;"
       "margin-bottom:4px'></span>x",
       54, 0},
      // Its margins count: the margin box touches the line's top.
      {"<span id=b style='display:inline-block;vertical-align:top;width:10px;height:20px;"
       "margin-top:6px'></span>x",
       26, 6},
  };
  std::string markup;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string content = cases[i].content;
    content.replace(content.find("id=b"), 4, "id=b" + std::to_string(i));
    markup += "<div id=c" + std::to_string(i) + " style='width:100px;line-height:10px'>" + content +
              "</div>";
  }
  Show(markup);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].content);
    BoxLayoutNode* block = BoxOf(("c" + std::to_string(i)).c_str());
    BoxLayoutNode* box = BoxOf(("b" + std::to_string(i)).c_str());
    ASSERT_TRUE(block != nullptr && box != nullptr);
    EXPECT_EQ(block->FrameRect().height().ToFloat(), cases[i].block_height);
    // The border box's top, in the block's space.
    EXPECT_EQ(box->FrameRect().y().ToFloat(), cases[i].box_top);
  }
}

}  // namespace
}  // namespace engine
