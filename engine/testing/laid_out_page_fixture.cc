/*
 * Loads test pages, brings their layout up to date and turns boxes, pixels and hit-test results
 * into values a test can compare. The queries do not ask for layout themselves: ShowTextPage and
 * ShowText end in Relayout, and after a later change by script a test calls Relayout before it
 * asks again. Each helper works on the frame and view the base fixture holds, so a test sets
 * `frame_` first.
 */
#include "engine/testing/laid_out_page_fixture.h"

#include <sstream>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/heap/ref_string_utf8.h"
#include "gfx2d/raster_canvas.h"

namespace engine {

void LaidOutPageTest::ShowTextPage(const std::string& markup) {
  ShowPage(
      "<!doctype html><style>body { margin: 0; font-size: 10px; line-height: 10px }"
      "</style>" +
      markup);
  Relayout();
}

void LaidOutPageTest::Relayout() {
  // The state goes back to pending first, so the full run starts from an out-of-date document even
  // when nothing else marked it.
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
}

Node* LaidOutPageTest::ShowText(const std::string& markup, const std::string& id,
                                const std::string& text) {
  ShowTextPage(markup);
  // The text lands inside a single-quoted script string, so script escapes in it are decoded and a
  // bare quote or backslash must come escaped. The markup must already give the element a first
  // child.
  Run("document.getElementById('" + id + "').firstChild.data = '" + text + "'");
  Relayout();
  return ById(id)->firstChild();
}

Element* LaidOutPageTest::ById(const std::string& id) {
  Element* element = frame_->document()->GetElementById(InternedString(id.c_str()));
  EXPECT_NE(element, nullptr) << id;
  return element;
}

std::string LaidOutPageTest::RectText(const runtime_base::SubpixelRect& rect) {
  // Whole lengths print without a fraction and others with one, as in "0,0 20x10" or "2.5,0
  // 20x10".
  std::ostringstream out;
  out << rect.x().ToFloat() << "," << rect.y().ToFloat() << " " << rect.width().ToFloat() << "x"
      << rect.height().ToFloat();
  return out.str();
}

std::string LaidOutPageTest::Rect(const std::string& id) {
  Element* element = ById(id);
  return element != nullptr ? RectText(element->AbsoluteBoundingBox()) : "none";
}

void LaidOutPageTest::PaintView() {
  base::RefPtr<gfx2d::DisplayList> list = PaintFrameViewContents(view_.get());
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(bitmap_.Allocate(gfx2d::ImageInfo::MakeN32Premul(800, 600)));
  gfx2d::RasterCanvas canvas(&bitmap_);
  // Opaque green stays wherever the display list draws nothing, so a pixel reading 0xFF00FF00 was
  // left unpainted.
  canvas.Clear(0xFF00FF00);
  list->Play(&canvas, nullptr);
}

Node* LaidOutPageTest::NodeAt(int32_t x, int32_t y) {
  HitTestResult result = HitTestFrameAtContentPoint(
      *frame_, {runtime_base::SubpixelLength::FromInt(x), runtime_base::SubpixelLength::FromInt(y)},
      0x2);
  return result.inner_node();
}

std::string LaidOutPageTest::NodeName(Node* node) {
  if (node == nullptr) return "none";
  if (node->IsTextNode()) {
    return "\"" + RefStringToUtf8(static_cast<CharacterData*>(node)->data()) + "\" in " +
           NodeName(node->parentNode());
  }
  if (!node->IsElementNode()) return "node";
  auto* element = static_cast<Element*>(node);
  const RefString id = element->GetStoredAttribute(AttributeName("id"));
  // An empty id counts as none, and the tag name is used.
  if (!id.IsNull() && !id.IsEmpty()) return RefStringToUtf8(id);
  return RefStringToUtf8(element->localName().string());
}

std::string LaidOutPageTest::HitAt(int32_t x, int32_t y) { return NodeName(NodeAt(x, y)); }

}  // namespace engine
