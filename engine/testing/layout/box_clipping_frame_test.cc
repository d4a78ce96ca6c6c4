// The clip rectangles of laid-out boxes: the overflow clip area, the CSS clip rectangle of
// absolutely positioned boxes and what clips a box's contents, and whether a box shows in the
// viewport.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/testing/rect_text.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

using runtime_base::Length;
using runtime_base::SubpixelPoint;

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
  // Gives the box's style the clip rectangle (top, right, bottom, left; null: auto), as the
  // tests of the rectangle's arithmetic want it without a style change.
  static void SetClip(BoxLayoutNode* box, const float* sides) {
    runtime_base::ClipData* rect = box->style()->MutableRect();
    Length given[4];
    for (int side = 0; side < 4; ++side) {
      given[side] =
          sides != nullptr && sides[side] >= 0 ? Length::Fixed(sides[side]) : Length::Auto();
    }
    rect->clip = runtime_base::LengthEdges::Create(given[0], given[1], given[2], given[3]);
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
    EXPECT_EQ(RectText(abs->ClipRect(SubpixelPoint::FromInt(3, 4))), c.clip);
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
  EXPECT_EQ(RectText(Box("clipping")->OverflowClipArea(SubpixelPoint::FromInt(3, 4), 0)),
            "8,9 100x80");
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
    EXPECT_EQ(RectText(box->ClippingRect()), c.clipping);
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

TEST_F(BoxClippingFrameTest, TheClipPropertyParsesComputesAndSerializes) {
  Load(
      "<style>#sheet { clip: rect(2px 4px 6px 8px) } #child { clip: inherit }</style>"
      "<div id=abs style='position:absolute; width:100px; height:80px'></div>"
      "<div id=sheet style='position:absolute'><div id=child></div></div>");
  // From a style sheet, and inherited on request.
  EXPECT_EQ(Run("getComputedStyle(sheet).clip"), "rect(2px, 4px, 6px, 8px)");
  EXPECT_EQ(Run("getComputedStyle(child).clip"), "rect(2px, 4px, 6px, 8px)");
  EXPECT_EQ(Run("getComputedStyle(document.body).clip"), "auto");
  struct Case {
    const char* text;
    const char* specified;  // "" where the text is refused and the earlier value stays
    const char* computed;
  } cases[] = {
      {"rect(10px, 50px, 40px, 0)", "rect(10px, 50px, 40px, 0px)", "rect(10px, 50px, 40px, 0px)"},
      // Spaces separate the sides as well; auto keeps a side at the border box's edge.
      {"rect(1px 2em auto 3px)", "rect(1px, 2em, auto, 3px)", "rect(1px, 32px, auto, 3px)"},
      {"rect(auto,auto,auto,auto)", "rect(auto, auto, auto, auto)", "rect(auto, auto, auto, auto)"},
      {"rect(-5px, 50px, 40px, -1px)", "rect(-5px, 50px, 40px, -1px)",
       "rect(-5px, 50px, 40px, -1px)"},
      {"auto", "auto", "auto"},
      // Mixed separators, percentages, a missing or extra side and other functions are refused.
      {"rect(10px, 50px 40px, 0)", "", "auto"},
      {"rect(10px 50px, 40px 0)", "", "auto"},
      {"rect(10%, 50px, 40px, 0)", "", "auto"},
      {"rect(10px, 50px, 40px)", "", "auto"},
      {"rect(1px, 2px, 3px, 4px, 5px)", "", "auto"},
      {"rect(1px, 2px, 3px, 4px) x", "", "auto"},
      {"inset(1px)", "", "auto"},
      {"none", "", "auto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Run(std::string("abs.style.clip = 'auto'; abs.style.clip = '") + c.text +
                  "'; abs.style.clip"),
              *c.specified != 0 ? c.specified : "auto");
    EXPECT_EQ(Run("abs.style.font = '16px serif'; getComputedStyle(abs).clip"), c.computed);
  }
}

TEST_F(BoxClippingFrameTest, AnAbsoluteBoxsClipHidesItAndWhatItHoldsFromHitTests) {
  Load(
      "<div id=abs style='position:absolute; left:10px; top:10px; width:100px; height:100px;"
      " clip: rect(10px, 50px, 40px, 0)'>"
      "<div id=inner style='height:100px'></div>"
      "<div id=pos style='position:absolute; left:60px; top:0; width:30px; height:30px'></div>"
      "<div id=near style='position:absolute; left:20px; top:15px; width:10px; height:10px'>"
      "</div></div>"
      "<div id=unclipped style='position:relative; left:200px; width:100px; height:100px;"
      " clip: rect(10px, 50px, 40px, 0)'></div>");
  struct Case {
    const char* point;  // in the viewport
    const char* id;     // "" for the root element
  } cases[] = {
      {"15, 25", "inner"},
      {"59, 49", "inner"},
      // Above the top side, below the bottom one, right of the right one.
      {"15, 15", ""},
      {"15, 50", ""},
      {"60, 25", ""},
      // A positioned box inside is clipped with it: hit inside the clip, not outside.
      {"75, 15", ""},
      {"35, 30", "near"},
      // The clip applies to absolutely positioned boxes only.
      {"205, 5", "unclipped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    EXPECT_EQ(Run(std::string("document.elementFromPoint(") + c.point + ").id"), c.id);
  }
  // The clip moves with the box; without it the whole box takes hits again.
  EXPECT_EQ(Run("abs.style.left = '110px'; document.elementFromPoint(115, 25).id"), "inner");
  EXPECT_EQ(Run("document.elementFromPoint(15, 25).id"), "");
  EXPECT_EQ(Run("abs.style.clip = 'auto'; document.elementFromPoint(175, 15).id"), "pos");
}

TEST_F(BoxClippingFrameTest, APointOutsideAClipPathMissesTheBoxAndWhatItHolds) {
  Load(
      "<div id=under style='position:absolute; left:0; top:0; width:10px; height:10px'></div>"
      "<div id=circle style='position:absolute; left:0; top:0; width:100px; height:100px;"
      " clip-path: circle(50px)'><div id=inner style='height:50px'></div>"
      "<div id=pos style='position:absolute; left:70px; top:70px; width:30px; height:30px'>"
      "</div></div>"
      "<div id=flow style='margin-top:120px; width:100px; height:40px;"
      " clip-path: inset(10px 20px) padding-box'></div>"
      "<div id=wide style='margin:20px; width:100px; height:40px;"
      " clip-path: inset(10px) margin-box'></div>");
  struct Case {
    const char* point;  // in the viewport
    const char* id;     // "" for the root element
  } cases[] = {
      {"50, 50", "circle"},
      {"50, 10", "inner"},
      // The corners of the box lie outside the circle: what is under it takes the point.
      {"3, 3", "under"},
      {"95, 5", ""},
      // A positioned box inside is cut by the circle too.
      {"80, 80", "pos"},
      {"97, 97", ""},
      // An in-flow box clipped to an inset of its padding box.
      {"50, 145", "flow"},
      {"50, 125", ""},
      {"15, 145", ""},
      // An inset of the margin box: 20px margins, so the clip lies 10px outside the border box
      // and the box takes hits out to its edges.
      {"22, 182", "wide"},
      {"117, 217", "wide"},
      {"50, 175", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    EXPECT_EQ(Run(std::string("document.elementFromPoint(") + c.point + ").id"), c.id);
  }
  // Without the clip path the whole box takes hits again.
  EXPECT_EQ(Run("circle.style.clipPath = 'none'; document.elementFromPoint(95, 5).id"), "inner");
}

// A box's own rectangles: its padding and content boxes, its bounding and outline rectangles
// (an empty box adds none to the non-empty list), what it paints (nothing while hidden, its
// shadow included otherwise), its content box in the document, and how much of it shows.
TEST_F(BoxClippingFrameTest, ABoxListsItsPaddingContentOutlineAndVisualRectangles) {
  Load(
      "<div style='height:30px'></div>"
      "<div id=box style='margin-left:11px; width:50px; height:20px; border:2px solid;"
      " padding:3px 4px; box-shadow: 10px 0 0 red'></div>"
      "<div id=hidden style='visibility:hidden; width:10px; height:10px'></div>"
      "<div id=empty style='width:10px'></div>"
      "<div id=scroller style='overflow:scroll; width:60px; height:40px; border:1px solid'>"
      "</div>");
  BoxLayoutNode* box = Box("box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(RectText(box->PaddingBoxRect()), "2,2 58x26");
  EXPECT_EQ(RectText(box->ContentBoxRect()), "6,5 50x20");
  const gfx2d::FloatRect bounds = box->LocalBoundingBox();
  EXPECT_EQ(bounds.x, 0);
  EXPECT_EQ(bounds.width, 62);
  EXPECT_EQ(bounds.height, 30);
  std::vector<SubpixelRect> rects;
  box->CollectOutlineRects(&rects, SubpixelPoint::FromInt(5, 6));
  Box("empty")->CollectOutlineRects(&rects, SubpixelPoint(), true);
  Box("empty")->CollectOutlineRects(&rects, SubpixelPoint());
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(RectText(rects[0]), "5,6 62x30");
  EXPECT_EQ(RectText(rects[1]), "0,0 10x0");
  // The shadow reaches 10px to the right of the border box.
  EXPECT_EQ(RectText(box->OwnVisualRect()), "0,0 72x30");
  EXPECT_TRUE(Box("hidden")->OwnVisualRect().IsEmpty());
  const gfx2d::IntRect content = box->ContentBoxInDocument();
  EXPECT_EQ(content.x, 11 + 6);
  EXPECT_EQ(content.y, 30 + 5);
  EXPECT_EQ(content.width, 50);
  EXPECT_EQ(content.height, 20);
  int32_t area = -1;
  EXPECT_TRUE(box->VisibleAreaInContentBox(&area));
  EXPECT_EQ(area, 50 * 20);
  EXPECT_FALSE(Box("hidden")->VisibleAreaInContentBox(&area));
  EXPECT_EQ(area, 0);
  // A box that always shows its bars gives them room out of its padding box; the layout view
  // clips through its frame view, not as a box.
  BoxLayoutNode* scroller = Box("scroller");
  EXPECT_EQ(scroller->ScrollbarWidthForPolicy(0), 15);
  EXPECT_EQ(scroller->ScrollbarHeightForPolicy(1), 15);
  EXPECT_EQ(RectText(scroller->OverflowClipArea(SubpixelPoint(), 0)), "1,1 45x25");
  EXPECT_TRUE(scroller->ShouldClipOverflow());
  EXPECT_FALSE(box->ShouldClipOverflow());
  EXPECT_FALSE(
      static_cast<BoxLayoutNode*>(frame_->document()->layout_view())->ShouldClipOverflow());
  EXPECT_FALSE(box->ClipsToControl());
}

// A point is outside a box's border box as its radii round it: the corner a radius cuts off
// is outside, the middle of an edge inside; a box without radii has square corners.
TEST_F(BoxClippingFrameTest, ACornerTheRadiiCutOffIsOutsideTheRoundedBorder) {
  Load(
      "<div id=round style='margin:10px 0 0 20px; width:100px; height:60px;"
      " border-radius:30px'></div>"
      "<div id=square style='width:100px; height:60px'></div>");
  struct Case {
    const char* id;
    int32_t x, y;  // in the body's space
    bool outside;
  } cases[] = {
      {"round", 21, 11, true},    // the top-left corner, cut off
      {"round", 50, 11, false},   // the top edge past the radius
      {"round", 70, 40, false},   // the middle
      {"round", 119, 69, true},   // the bottom-right corner
      {"round", 19, 40, true},    // left of the box
      {"square", 0, 70, false},   // its top-left corner is square
      {"square", 100, 70, true},  // just past its right edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(Box(c.id)->IsOutsideRoundedBorder(SubpixelPoint::FromInt(c.x, c.y), SubpixelPoint()),
              c.outside);
  }
}

}  // namespace
}  // namespace engine
