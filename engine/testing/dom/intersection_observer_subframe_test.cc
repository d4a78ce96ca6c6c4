// Intersection observers in a running page's subframes: the implicit root is the viewport of the
// top frame, so a target in an iframe is clipped by the iframe's viewport and measured where the
// top frame shows it, its entries' rectangles in its own document's coordinates; removing the
// iframe lets its frame go.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/observers/intersection_rects.h"
#include "engine/frame/frame_owner_element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "gfx2d/bitmap.h"

namespace engine {
namespace {

class IntersectionObserverSubframeTest : public EnginePageTest {
 protected:
  // One frame of the page: its update through paint, then the tasks it posted (the deliveries).
  void NextFrame() {
    gfx2d::Bitmap bitmap;
    ASSERT_TRUE(PaintIntoBitmap(&bitmap));
    runner_->RunUntilIdle();
  }
  std::string Run(const std::string& script) { return RunInFrame(MainInProcessFrame(), script); }
  std::string Log() { return Run("log.splice(0).join(' | ')"); }
};

// Each entry as "id ratio in|out target=x,y,WxH hit=x,y,WxH root=...".
constexpr char kSubframeLogEntries[] =
    "var log = [];"
    "function r(b) { return b ? b.x + ',' + b.y + ',' + b.width + 'x' + b.height : 'null'; }"
    "function entries(list) {"
    "  return list.map(e => e.target.id + ' ' + e.intersectionRatio +"
    "      (e.isIntersecting ? ' in' : ' out') + ' target=' + r(e.boundingClientRect) +"
    "      ' hit=' + r(e.intersectionRect) + ' root=' + r(e.rootBounds)).join(', ');"
    "}";

TEST_F(IntersectionObserverSubframeTest, ASubframeTargetIsMeasuredAgainstTheTopViewport) {
  Commit(
      "<!doctype html><style>body { margin: 0 }"
      " iframe { display: block; border: 0; width: 300px; height: 200px; margin-top: 100px }"
      "</style>"
      "<iframe id=f srcdoc=\"<!doctype html><style>body { margin: 0 }</style>"
      "<div style='height: 150px'></div><div id=t style='height: 100px'></div>\"></iframe>"
      "<div style='height: 2000px'></div>");
  ASSERT_EQ(main_.children.size(), 1u);
  NextFrame();
  Run(kSubframeLogEntries);
  // The observer is the subframe's: its implicit root is the top frame's viewport all the same.
  Run("var io = new frames[0].IntersectionObserver(list => log.push(entries(list)),"
      "    {threshold: [0, 1]});"
      "io.observe(frames[0].document.getElementById('t'))");
  NextFrame();
  // Half the target shows in the iframe's viewport, 100 px down the page; the rectangles are
  // the subframe's, the root's the top frame's viewport.
  EXPECT_EQ(Log(), "t 0.5 in target=0,150,285x100 hit=0,150,285x50 root=0,0,800x600");
  // The page scrolled until the iframe is above the viewport: the target is out of sight.
  main_.frame->SetScrollOffset(0, 400);
  NextFrame();
  EXPECT_EQ(Log(), "t 0 out target=0,150,285x100 hit=0,0,0x0 root=0,0,800x600");
  // Scrolled inside the iframe instead, the whole target shows.
  main_.frame->SetScrollOffset(0, 0);
  Run("frames[0].scrollTo(0, 50)");
  NextFrame();
  EXPECT_EQ(Log(), "t 1 in target=0,100,285x100 hit=0,100,285x100 root=0,0,800x600");
}

// A subframe of another origin sees where its targets show, but not the top frame's viewport:
// its entries carry no root rectangle, and the root margin does not grow that viewport.
TEST_F(IntersectionObserverSubframeTest, ACrossOriginSubframeGetsNoRootBounds) {
  Commit(
      "<!doctype html><style>body { margin: 0 }"
      " iframe { display: block; border: 0; width: 300px; height: 100px }</style>"
      "<iframe sandbox=allow-scripts srcdoc=\"<!doctype html><style>body { margin: 0 }</style>"
      "<div id=t style='height: 10px'></div><script>var log = [];"
      "new IntersectionObserver(list => log.push(list.map(e => [e.isIntersecting,"
      " e.intersectionRatio, e.rootBounds].join(' ')).join()), {rootMargin: '-50%'})"
      ".observe(document.getElementById('t'));</script>\"></iframe>");
  ASSERT_EQ(main_.children.size(), 1u);
  InProcessFrame* child =
      static_cast<EnginePageFrame*>(main_.children[0]->frame)->in_process_frame();
  ASSERT_EQ(RunInFrame(child, "typeof log"), "object");
  NextFrame();
  EXPECT_EQ(RunInFrame(child, "log.join(' | ')"), "true 1 ");
}

// Rectangles map between the subframe's document and the top one: the iframe's place in the top
// view and both documents' scrolls count; the same document maps to itself.
TEST_F(IntersectionObserverSubframeTest, RectanglesMapBetweenASubframesDocumentAndTheTopOne) {
  using runtime_base::SubpixelLength;
  using runtime_base::SubpixelRect;
  Commit(
      "<!doctype html><style>body { margin: 0 }"
      " iframe { display: block; border: 0; width: 300px; height: 200px; margin: 100px 0 0 20px }"
      "</style>"
      "<iframe id=f srcdoc=\"<!doctype html><style>body { margin: 0 }</style>"
      "<div style='height: 150px'></div><div id=t style='height: 1000px'></div>\"></iframe>"
      "<div style='height: 2000px'></div>");
  ASSERT_EQ(main_.children.size(), 1u);
  NextFrame();
  Document* top = MainInProcessFrame()->document();
  auto* owner = static_cast<FrameOwnerElement*>(top->GetElementById(InternedString("f")));
  ASSERT_NE(owner, nullptr);
  Document* inner = owner->ContentDocument();
  ASSERT_NE(inner, nullptr);
  Element* target = inner->GetElementById(InternedString("t"));
  ASSERT_NE(target, nullptr);
  auto rect = [](int x, int y) {
    return SubpixelRect{{SubpixelLength::FromInt(x), SubpixelLength::FromInt(y)},
                        {SubpixelLength::FromInt(10), SubpixelLength::FromInt(10)}};
  };
  struct Case {
    int top_scroll;
    int inner_scroll;
    int up_x, up_y;  // (0, 150) of the subframe in the top document
  } cases[] = {
      {0, 0, 20, 250},
      // The top document's scroll moves the iframe and the top document's coordinates alike.
      {30, 0, 20, 250},
      // Scrolled inside, the subframe's point shows higher up.
      {0, 50, 20, 200},
      {30, 50, 20, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.top_scroll) + " " + std::to_string(c.inner_scroll));
    main_.frame->SetScrollOffset(0, c.top_scroll);
    Run("frames[0].scrollTo(0, " + std::to_string(c.inner_scroll) + ")");
    NextFrame();
    SubpixelRect up = rect(0, 150);
    RectUpToDocument(&up, target, top);
    EXPECT_EQ(up, rect(c.up_x, c.up_y));
    SubpixelRect down = up;
    RectDownToDocument(&down, inner);
    EXPECT_EQ(down, rect(0, 150));
    // Within one document nothing moves.
    SubpixelRect same = rect(0, 150);
    RectUpToDocument(&same, target, inner);
    EXPECT_EQ(same, rect(0, 150));
    RectDownToDocument(&same, top);
    EXPECT_EQ(same, rect(0, 150));
  }
}

}  // namespace
}  // namespace engine
