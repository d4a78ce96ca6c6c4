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

}  // namespace
}  // namespace engine
