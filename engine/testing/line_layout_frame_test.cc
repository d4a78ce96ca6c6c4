// Line layout of shown pages, read from the boxes it leaves: the font-relative units that take
// the face's own measures.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace engine
