// LaidOutPageTest: a rendered frame test for layout, whose pages draw their text as 10px squares
// on 10px lines in a body without margins, with the questions layout tests ask of them: an
// element's border box in the document, the picture the view paints, and what a hit test finds.
//
//   TEST_F(LaidOutPageTest, Something) {
//     frame_ = NewFrame("https", "a.example");
//     ShowTextPage("<div id=a style='float:left'>ab</div>");
//     EXPECT_EQ(Rect("a"), "0,0 20x10");
//     PaintView();
//     EXPECT_EQ(Pixel(5, 5), 0xFF000000u);
//   }

#ifndef ENGINE_TESTING_LAID_OUT_PAGE_FIXTURE_H_
#define ENGINE_TESTING_LAID_OUT_PAGE_FIXTURE_H_

#include <stdint.h>

#include <string>

#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

class Element;
class Node;

class LaidOutPageTest : public RenderedFrameTest {
 protected:
  // Shows `markup` after the style of 10px text in a body without margins, and lays it out.
  void ShowTextPage(const std::string& markup);
  // Lays the page out again, as the next frame would.
  void Relayout();
  // Shows `markup`, then sets the text of the first child of the element `id` to `text` from
  // script (so any characters reach it), lays the page out again and answers that text node.
  Node* ShowText(const std::string& markup, const std::string& id, const std::string& text);
  // The element of `id` (a test failure when there is none).
  Element* ById(const std::string& id);
  // The element's border box in the document, "x,y wxh" in pixels ("none" without one).
  std::string Rect(const std::string& id);
  static std::string RectText(const runtime_base::SubpixelRect& rect);
  // Paints the view over green into `bitmap_`; Pixel reads it.
  void PaintView();
  uint32_t Pixel(int x, int y) { return bitmap_.GetRow32(y)[x]; }
  // The node a hit test finds at a point of the document.
  Node* NodeAt(int32_t x, int32_t y);
  // The same node named: an element by its id (its tag name without one), a text node as its
  // text and the element it sits in, `"ab" in p`; "none" when nothing is hit.
  std::string HitAt(int32_t x, int32_t y);
  static std::string NodeName(Node* node);

  gfx2d::Bitmap bitmap_;
};

}  // namespace engine

#endif  // ENGINE_TESTING_LAID_OUT_PAGE_FIXTURE_H_
