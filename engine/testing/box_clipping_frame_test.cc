// The clip rectangles of laid-out boxes: the overflow clip area, the CSS clip rectangle of
// absolutely positioned boxes and what clips a box's contents, and whether a box shows in the
// viewport.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

using runtime_base::Length;
using runtime_base::SubpixelPoint;

std::string Text(const SubpixelRect& rect) {
  std::ostringstream out;
  out << rect.x().ToFloat() << "," << rect.y().ToFloat() << " " << rect.width().ToFloat() << "x"
      << rect.height().ToFloat();
  return out.str();
}

class BoxClippingFrameTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    ShowPage("<!doctype html><style>body { margin: 0 }</style>" + markup);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  BoxLayoutNode* Box(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    EXPECT_NE(element, nullptr) << id;
    return element != nullptr ? static_cast<BoxLayoutNode*>(element->GetLayoutBox()) : nullptr;
  }
  // Gives the box's style the clip rectangle (top, right, bottom, left; null: auto).
  // Note: style sheets do not reach the clip rectangle yet; the test sets it on the style.
  static void SetClip(BoxLayoutNode* box, const float* sides) {
    runtime_base::RectData* rect = box->style()->MutableRect();
    for (int side = 0; side < 4; ++side) {
      rect->clip[side] =
          sides != nullptr && sides[side] >= 0 ? Length::Fixed(sides[side]) : Length::Auto();
    }
    rect->flags = sides != nullptr ? rect->flags & ~1u : rect->flags | 1u;
  }
};

TEST_F(BoxClippingFrameTest, TheClipRectangleMovesTheSidesThatAreNotAuto) {
  Load(
      "<div id=abs style='position:absolute; left:7px; top:9px; width:100px; height:80px'>"
      "</div>");
  BoxLayoutNode* abs = Box("abs");
  ASSERT_NE(abs, nullptr);
  constexpr float kAuto = -1;
  struct Case {
    float sides[4];    // top, right, bottom, left
    const char* clip;  // at (3, 4)
  } cases[] = {
      // Right and bottom are measured from the left and top edges.
      {{kAuto, 30, kAuto, 10}, "13,4 20x80"},
      {{5, kAuto, 50, kAuto}, "3,9 100x45"},
      {{kAuto, kAuto, kAuto, kAuto}, "3,4 100x80"},
      {{10, 150, 20, 0}, "3,14 150x10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    SetClip(abs, c.sides);
    EXPECT_EQ(Text(abs->ClipRect(SubpixelPoint::FromInt(3, 4))), c.clip);
  }
  SetClip(abs, nullptr);
}

TEST_F(BoxClippingFrameTest, ContentsAreClippedByTheOverflowClipAndAnAbsoluteBoxsClip) {
  Load(
      "<div id=abs style='position:absolute; width:100px; height:80px; border:5px solid'>"
      "</div>"
      "<div id=clipping style='position:absolute; width:100px; height:80px; border:5px solid;"
      " overflow:hidden'></div>"
      "<div id=static style='width:100px; height:80px'></div>");
  const float kSides[4] = {10, 60, 50, 20};  // top, right, bottom, left
  // The overflow clip area is the padding box wherever the box is placed.
  EXPECT_EQ(Text(Box("clipping")->OverflowClipArea(SubpixelPoint::FromInt(3, 4), 0)), "8,9 100x80");
  struct Case {
    const char* id;
    bool with_clip;
    const char* clipping;
  } cases[] = {
      // Nothing clips a box that does not clip its overflow: the infinite rectangle.
      {"abs", false, "-1.67772e+07,-1.67772e+07 3.35544e+07x3.35544e+07"},
      {"abs", true, "20,10 40x40"},
      {"clipping", false, "5,5 100x80"},
      // Both clips together.
      {"clipping", true, "20,10 40x40"},
      // Only an absolutely positioned box is clipped by its clip rectangle.
      {"static", true, "-1.67772e+07,-1.67772e+07 3.35544e+07x3.35544e+07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.with_clip);
    BoxLayoutNode* box = Box(c.id);
    ASSERT_NE(box, nullptr);
    SetClip(box, c.with_clip ? kSides : nullptr);
    EXPECT_EQ(Text(box->ClippingRect()), c.clipping);
    SetClip(box, nullptr);
  }
  // The infinite rectangle reaches as far on either side of the origin.
  const SubpixelRect infinite = Box("static")->ClippingRect();
  EXPECT_EQ(infinite.x().Raw(), INT32_MIN / 2);
  EXPECT_EQ(infinite.width().Raw(), INT32_MAX);
  EXPECT_EQ(infinite.MaxX().Raw(), INT32_MAX / 2);
}

TEST_F(BoxClippingFrameTest, ABoxIntersectsTheViewportWhileItShowsThere) {
  Load(
      "<div id=near style='height:10px'></div>"
      "<div style='height:2000px'></div>"
      "<div id=far style='height:10px'></div>"
      "<div id=empty></div>"
      "<div style='height:500px'></div>");
  struct Case {
    int32_t scroll_top;
    bool near;
    bool far;
  } cases[] = {
      {0, true, false},
      {1500, false, true},
      // The far box starts at 2010: a viewport ending there only touches it.
      {1410, false, false},
      {1411, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scroll_top);
    view_->SetScrollOffset(0, static_cast<float>(c.scroll_top));
    EXPECT_EQ(Box("near")->IntersectsVisibleViewport(), c.near);
    EXPECT_EQ(Box("far")->IntersectsVisibleViewport(), c.far);
    // A box without an area shows nothing.
    EXPECT_FALSE(Box("empty")->IntersectsVisibleViewport());
  }
}

}  // namespace
}  // namespace engine
