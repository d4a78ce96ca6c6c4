// Scrolling into view in a laid-out frame: the rectangle's walk up the containing blocks, the
// viewport and the frames around, scroll deltas passed up to the scroller that takes them, and
// the autoscroll of selection drags. Text is 10px squares on 10px lines.

#include <gtest/gtest.h>

#include <stdio.h>

#include <memory>
#include <string>

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/page.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_view.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

using runtime_base::SubpixelPoint;
using runtime_base::SubpixelRect;

class ScrollIntoViewFrameTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    ShowPage(
        "<!doctype html><style>body { margin: 0; font-size: 10px; line-height: 10px }"
        "</style>" +
        markup);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  Element* ById(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    EXPECT_NE(element, nullptr) << id;
    return element;
  }
  BoxLayoutNode* Box(const char* id) {
    Element* element = ById(id);
    return element != nullptr ? static_cast<BoxLayoutNode*>(element->GetLayoutBox()) : nullptr;
  }
  // The scrollTop of each element named, then the viewport's, joined by spaces.
  std::string ScrollTops(const std::string& ids) {
    return Run("[" + ids + "].map(e => e.scrollTop).concat([document.documentElement.scrollTop])" +
               ".join(' ')");
  }
  AutoscrollController& Autoscroll() { return frame_->page()->autoscroll_controller(); }
};

TEST_F(ScrollIntoViewFrameTest, TheRectangleScrollsEveryScrollerUpItsContainingBlocks) {
  Load(
      "<div style='height:1000px'></div>"
      "<div id=outer style='overflow:auto; width:200px; height:100px'>"
      "<div style='height:300px'></div>"
      "<div id=inner style='overflow:auto; width:100px; height:50px'>"
      "<div style='height:200px'></div><div id=t style='height:10px'></div>"
      "<div style='height:100px'></div></div>"
      "<div style='height:300px'></div></div>"
      "<div style='height:2000px'></div>");
  // The target goes to the top of the inner box, the inner box to the top of the outer one and
  // the outer box to the top of the viewport.
  EXPECT_EQ(ScrollTops("inner, outer"), "0 0 0");
  Run("t.scrollIntoView()");
  EXPECT_EQ(ScrollTops("inner, outer"), "200 300 1000");
  // To the bottom: each scroller shows it at its bottom edge.
  Run("inner.scrollTop = outer.scrollTop = document.documentElement.scrollTop = 0");
  Run("t.scrollIntoView(false)");
  EXPECT_EQ(ScrollTops("inner, outer"), "160 250 500");
}

TEST_F(ScrollIntoViewFrameTest, AScrollerScrolledIntoViewKeepsItsOwnOffset) {
  Load(
      "<div style='height:1000px'></div>"
      "<div id=s style='overflow:auto; width:100px; height:50px; border:7px solid'>"
      "<div style='height:300px'></div></div>"
      "<div style='height:2000px'></div>");
  struct Case {
    const char* script;
    const char* scroll_tops;  // the scroller's and the viewport's
  } cases[] = {
      {"s.scrollIntoView()", "40 1000"},
      {"s.scrollIntoView(false)", "40 464"},
      {"s.scrollIntoViewIfNeeded(true)", "40 732"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Run("s.scrollTop = 40; document.documentElement.scrollTop = 0");
    Run(c.script);
    EXPECT_EQ(ScrollTops("s"), c.scroll_tops);
  }
}

TEST_F(ScrollIntoViewFrameTest, AnEmptyRectangleCountsAsOnePixel) {
  Load(
      "<div id=s style='overflow:auto; width:100px; height:50px'>"
      "<div style='height:300px'></div></div>");
  BoxLayoutNode* scroller = Box("s");
  ASSERT_NE(scroller, nullptr);
  struct Case {
    int32_t width_raw;  // in 1/64 px
    int32_t height_raw;
    int32_t scroll_top_raw;  // after bringing (10, 100) to the nearer edge
  } cases[] = {
      {0, 0, 51 * 64},           // a collapsed caret: one pixel high
      {-64, -640, 51 * 64},      // negative sides too
      {0, 640, 60 * 64},         // a 10px-high caret keeps its height
      {6400, 32, 50 * 64 + 32},  // half a pixel is not empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width_raw << "x" << c.height_raw);
    scroller->ScrollTo({});
    const SubpixelRect rect{
        SubpixelPoint::FromInt(10, 100),
        {SubpixelLength::FromRaw(c.width_raw), SubpixelLength::FromRaw(c.height_raw)}};
    scroller->ScrollRectIntoView(rect, ScrollAlignment::kToEdgeIfNeeded,
                                 ScrollAlignment::kToEdgeIfNeeded, kProgrammaticScroll, false);
    EXPECT_EQ(scroller->ScrollOffset().y().Raw(), c.scroll_top_raw);
  }
}

TEST_F(ScrollIntoViewFrameTest, ABoxInsideALineClampLeavesTheScrollingToTheClampingBlock) {
  Load(
      "<div id=clamp style='overflow:auto; width:100px; height:50px'>"
      "<div id=inner style='overflow:hidden; height:300px'>"
      "<div style='height:200px'></div><div id=t style='height:10px'></div>"
      "<div style='height:300px'></div></div></div>");
  BoxLayoutNode* clamp = Box("clamp");
  BoxLayoutNode* inner = Box("inner");
  ASSERT_NE(clamp, nullptr);
  ASSERT_NE(inner, nullptr);
  struct Case {
    int32_t line_clamp;
    const char* scroll_tops;  // inner's, the clamping block's, the viewport's
  } cases[] = {
      // Without a clamp the inner box brings the target to its top, where the outer one shows
      // it already.
      {-1, "200 0 0"},
      // With one the inner box stays and the clamping block takes the rectangle as it lies.
      {2, "0 200 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line_clamp);
    // Note: style sheets do not reach the clamp yet; the test sets it on the box's style.
    clamp->style()->MutableExtra()->line_clamp = c.line_clamp;
    Run("inner.scrollTop = clamp.scrollTop = 0");
    inner->ScrollRectIntoView(SubpixelRect::FromInt(0, 200, 100, 10),
                              ScrollAlignment::kToEdgeIfNeeded, ScrollAlignment::kTopAlways,
                              kProgrammaticScroll, false);
    EXPECT_EQ(ScrollTops("inner, clamp"), c.scroll_tops);
  }
  clamp->style()->MutableExtra()->line_clamp = -1;
}

TEST_F(ScrollIntoViewFrameTest, AFixedBoxScrollsItselfButNotTheViewport) {
  const char* const kScroller =
      "left:0; width:100px; height:50px; overflow:auto'><div style='height:100px'></div>"
      "<div id=%s style='height:10px'></div><div style='height:100px'></div></div>";
  auto scroller = [kScroller](const char* id, const char* position, const char* target) {
    char buffer[512];
    snprintf(buffer, sizeof buffer, kScroller, target);
    return std::string("<div id=") + id + " style='position:" + position + "; top:650px; " + buffer;
  };
  Load("<div style='height:3000px'></div>" + scroller("fixed", "fixed", "ft") +
       scroller("abs", "absolute", "at"));
  // The fixed box shows where it is whatever the viewport's offset: only it scrolls.
  Run("ft.scrollIntoView()");
  EXPECT_EQ(ScrollTops("fixed, abs"), "100 0 0");
  // The absolutely positioned one scrolls, and so does the viewport to bring it to the top.
  Run("fixed.scrollTop = 0; at.scrollIntoView()");
  EXPECT_EQ(ScrollTops("fixed, abs"), "0 100 650");
}

TEST_F(ScrollIntoViewFrameTest, ASelectionAutoscrollGoesToTheScrollersAroundTheBox) {
  // The absolutely positioned box is placed against the viewport, but it sits inside `sc`.
  Load(
      "<div id=sc style='overflow:auto; width:100px; height:50px'>"
      "<div style='height:100px'></div>"
      "<div id=abs style='position:absolute; top:700px; width:50px; height:20px'></div></div>"
      "<div style='height:2000px'></div>");
  BoxLayoutNode* abs = Box("abs");
  ASSERT_NE(abs, nullptr);
  struct Case {
    bool autoscroll;
    const char* viewport_top;
  } cases[] = {
      // Up the containing blocks: the viewport brings the box to its top.
      {false, "700"},
      // Up the scrollers around it: the viewport is not among them.
      {true, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.autoscroll);
    Run("document.documentElement.scrollTop = 0");
    if (c.autoscroll) Autoscroll().BeginSelectionAutoscroll();
    abs->ScrollRectIntoView(SubpixelRect::FromInt(0, 0, 10, 10), ScrollAlignment::kToEdgeIfNeeded,
                            ScrollAlignment::kTopAlways, kUserScroll, false);
    Autoscroll().Stop();
    EXPECT_EQ(Run("document.documentElement.scrollTop"), c.viewport_top);
  }
}

TEST_F(ScrollIntoViewFrameTest, ScrollDeltasGoUpToTheScrollerThatCanTakeThem) {
  Load(
      "<div id=outer style='overflow:auto; width:200px; height:100px'>"
      "<div id=inner style='overflow:auto; width:100px; height:50px'>"
      "<div style='height:200px'></div></div>"
      "<div id=plain style='height:400px'></div></div>"
      "<div style='height:2000px'></div>");
  BoxLayoutNode* inner = Box("inner");
  BoxLayoutNode* plain = Box("plain");
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(plain, nullptr);
  struct Case {
    const char* name;
    const char* before;  // a script setting the offsets
    BoxLayoutNode* box;
    float dy;
    const char* scroll_tops;  // inner's, outer's, the viewport's
  } cases[] = {
      {"absorbed whole", "", inner, 30, "30 0 0"},
      {"the rest goes up", "inner.scrollTop = 140", inner, 30, "150 20 0"},
      {"back up past the start", "inner.scrollTop = 10; outer.scrollTop = 50", inner, -30,
       "0 30 0"},
      {"nothing", "inner.scrollTop = 10", inner, 0, "10 0 0"},
      // A box without a scrollable area scrolls the viewport.
      {"a plain box", "", plain, 40, "0 0 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run("inner.scrollTop = outer.scrollTop = document.documentElement.scrollTop = 0");
    Run(c.before);
    c.box->ScrollByThroughAncestors({0, c.dy});
    EXPECT_EQ(ScrollTops("inner, outer"), c.scroll_tops);
  }
  // A selection autoscroll hears when a scroll went past the box.
  Autoscroll().BeginSelectionAutoscroll();
  Run("inner.scrollTop = 150; outer.scrollTop = 0");
  inner->ScrollByThroughAncestors({0, 10});
  inner->ScrollByThroughAncestors({0, 0});
  EXPECT_EQ(Autoscroll().target_update_requests(), 1);
  Autoscroll().Stop();
}

TEST_F(ScrollIntoViewFrameTest, AutoscrollWorksInRootFramePixels) {
  Load(
      "<div style='height:300px'></div>"
      "<div id=s style='overflow:auto; width:100px; height:50px; margin-left:20px'>"
      "<div style='height:300px'></div></div>"
      "<div style='height:2000px'></div>");
  BoxLayoutNode* scroller = Box("s");
  ASSERT_NE(scroller, nullptr);
  // With the viewport scrolled by 200, the box's top lies at 100 in the root frame.
  Run("document.documentElement.scrollTop = 200");
  struct Belt {
    int32_t x, y;
    int32_t dx, dy;
  } belts[] = {
      {25, 125, -20, 0},  // 5px inside the left edge
      {125, 125, 20, 0},  // 5px outside the right edge
      {70, 105, 0, -20},  // 5px inside the top edge
      {70, 125, 0, 0},   {70, 145, 0, 20},
  };
  for (const Belt& b : belts) {
    SCOPED_TRACE(testing::Message() << b.x << "," << b.y);
    const SubpixelPoint delta = scroller->AutoscrollDelta(SubpixelPoint::FromInt(b.x, b.y));
    EXPECT_EQ(delta, SubpixelPoint::FromInt(b.dx, b.dy));
  }
  // A pointer 10px below the box scrolls it so that the pixel there shows at its bottom edge;
  // the viewport shows that already.
  scroller->AutoscrollToPoint({70, 160});
  EXPECT_EQ(ScrollTops("s"), "11 200");
}

TEST_F(ScrollIntoViewFrameTest, TheNearestAutoscrollableBoxHasSomethingToScroll) {
  Load(
      "<div id=full style='overflow:auto; height:50px'><div id=a style='height:100px'></div>"
      "</div>"
      "<div id=fits style='overflow:auto; height:50px'><div id=b style='height:10px'></div>"
      "</div>"
      "<div style='position:fixed; top:0'><div id=c style='height:10px'></div></div>");
  LayoutView* layout_view = static_cast<LayoutView*>(frame_->document()->layout_view());
  // The document fits its viewport: nothing above a box without overflow scrolls.
  EXPECT_EQ(BoxLayoutNode::NearestAutoscrollable(Box("a")), Box("full"));
  EXPECT_EQ(BoxLayoutNode::NearestAutoscrollable(Box("b")), nullptr);
  EXPECT_EQ(BoxLayoutNode::NearestAutoscrollable(Box("c")), nullptr);
  EXPECT_EQ(BoxLayoutNode::NearestAutoscrollable(nullptr), nullptr);
  // A document taller than its viewport scrolls.
  Run("document.body.appendChild(document.createElement('div')).style.height = '2000px'");
  view_->RunFullLifecycle();
  EXPECT_EQ(BoxLayoutNode::NearestAutoscrollable(Box("b")), layout_view);
  // What is fixed to the viewport does not move with it.
  EXPECT_EQ(BoxLayoutNode::NearestAutoscrollable(Box("c")), nullptr);
  EXPECT_EQ(BoxLayoutNode::NearestAutoscrollable(Box("a")), Box("full"));
}

TEST_F(ScrollIntoViewFrameTest, AChildViewLiesInTheRootFrameWhereItsParentShowsIt) {
  Load("<div style='height:2000px'></div>");
  InProcessFrame* child = NewFrame("https", "a.example", frame_);
  ASSERT_NE(child->document(), nullptr);
  FrameView child_view(child, child->document());
  child_view.SetParentView(view_.get());
  child_view.SetFrameRect({30, 140, 200, 100});
  DomFrameHooks& frames = *DomServices::Current().frame;
  struct Case {
    float parent_scroll_y;
    float x, y;
  } cases[] = {{0, 30, 140}, {100, 30, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parent_scroll_y);
    view_->SetScrollOffset(0, c.parent_scroll_y);
    float x = -1;
    float y = -1;
    frames.ViewOriginInRootFrame(&child_view, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    frames.ViewOriginInRootFrame(view_.get(), &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
  }
  // A frame without an owner element in its parent has no parent document to scroll.
  EXPECT_FALSE(frames.ScrollsPropagateToParent(&child_view));
  EXPECT_FALSE(frames.ScrollsPropagateToParent(view_.get()));
  child_view.SetParentView(nullptr);
}

}  // namespace
}  // namespace engine
