// The rectangles of one intersection measurement in a laid-out page of 800 x 600: which pairs can
// be measured, the root margin's arithmetic, edge-inclusive intersection, and a page whose
// observer with a percentage margin sees a target inside a scrolled box after the scroll.

#include "engine/dom/observers/intersection_rects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

using runtime_base::Length;
using runtime_base::LengthType;
using runtime_base::SubpixelRect;

class IntersectionRectsTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    ShowPage("<!doctype html><style>body { margin: 0 }</style><script>var log = [];</script>" +
             markup);
    Update();
  }
  void Update() {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
    runner_->RunUntilIdle();
  }
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
};

std::string EdgesText(const SubpixelRect& rect) {
  return std::to_string(rect.x().ToFloat()) + "," + std::to_string(rect.y().ToFloat()) + "," +
         std::to_string(rect.width().ToFloat()) + "x" + std::to_string(rect.height().ToFloat());
}

TEST(IntersectionRootMarginTest, MarginsGrowTheRootSideBySide) {
  using runtime_base::SubpixelLength;
  const SubpixelRect root = SubpixelRect::FromInt(0, 0, 100, 200);
  // 100.5 x 200.5 pixels.
  const SubpixelRect odd{{},
                         {SubpixelLength::FromFloat(100.5f), SubpixelLength::FromFloat(200.5f)}};
  struct Case {
    const char* name;
    SubpixelRect root;
    std::vector<Length> margin;
    SubpixelRect expected;
  } cases[] = {
      {"none", root, {}, root},
      // 10 % of the 200-pixel height above and below, of the 100-pixel width at the sides.
      {"10% all round",
       root,
       {Length(10, LengthType::kPercent)},
       SubpixelRect::FromInt(-10, -20, 120, 240)},
      // 15 % of 100.5 is 15.075 and of 200.5 is 30.075: whole pixels, truncated.
      {"percentages truncate",
       odd,
       {Length(15, LengthType::kPercent)},
       SubpixelRect{{SubpixelLength::FromInt(-15), SubpixelLength::FromInt(-30)},
                    {SubpixelLength::FromFloat(130.5f), SubpixelLength::FromFloat(260.5f)}}},
      {"fixed, negative, one per side",
       root,
       {Length(1, LengthType::kFixed), Length(2, LengthType::kFixed), Length(3, LengthType::kFixed),
        Length(-4, LengthType::kFixed)},
       SubpixelRect::FromInt(4, -1, 98, 204)},
      {"saturates",
       root,
       {Length(1e9f, LengthType::kFixed)},
       SubpixelRect{{SubpixelLength::FromRaw(-SubpixelLength::kMax),
                     SubpixelLength::FromRaw(-SubpixelLength::kMax)},
                    {SubpixelLength::Max(), SubpixelLength::Max()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EdgesText(IntersectionRects::ApplyRootMargin(c.root, c.margin)),
              EdgesText(c.expected));
  }
}

TEST_F(IntersectionRectsTest, WhichPairsCanBeMeasured) {
  Load(
      "<div id=root style='position:relative; height:100px; overflow:hidden'>"
      "<div id=in style='height:10px'></div><span id=inline>text</span>"
      "<div id=none style='display:none'></div>"
      "<div style='position:static'><div id=held style='position:absolute'></div></div></div>"
      "<div id=other style='height:10px'><div id=escapes style='position:fixed'></div></div>"
      "<span id=inline_root><b id=bold>b</b></span>");
  Element* detached = frame_->document()->CreateElement(InternedString("div").string(), nullptr);
  struct Case {
    const char* root;
    Element* target;
    bool can_compute;
  } cases[] = {
      {nullptr, ById("in"), true},
      {nullptr, ById("inline"), true},
      {"root", ById("in"), true},
      {"root", ById("inline"), true},
      {"root", ById("held"), true},
      {nullptr, ById("none"), false},
      {nullptr, detached, false},
      {"root", ById("other"), false},
      // Laid out against the viewport, it escapes the root's containing-block chain.
      {"other", ById("escapes"), false},
      // A root that is not a box.
      {"inline_root", ById("bold"), false},
      {"none", ById("in"), false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.root != nullptr ? c.root : "implicit") + " / case " +
                 std::to_string(index++));
    Element* root = c.root != nullptr ? ById(c.root) : nullptr;
    IntersectionRects rects(root, c.target, {}, true);
    EXPECT_EQ(IntersectionRects::CheckComputable(root, c.target), c.can_compute);
    EXPECT_EQ(rects.can_compute(), c.can_compute);
    if (!c.can_compute) {
      rects.Run();
      EXPECT_EQ(EdgesText(rects.target_rect()), EdgesText({}));
      EXPECT_EQ(EdgesText(rects.intersection_rect()), EdgesText({}));
      EXPECT_EQ(EdgesText(rects.root_rect()), EdgesText({}));
      EXPECT_FALSE(rects.does_intersect());
    }
  }
}

TEST_F(IntersectionRectsTest, EdgesThatTouchIntersectWithNoArea) {
  Load(
      "<div id=root style='height:100px; overflow:hidden'>"
      "<div style='height:100px'></div><div id=below style='height:10px'></div></div>"
      "<div style='height:500px'></div><div id=fold style='height:10px'></div>");
  IntersectionRects below(ById("root"), ById("below"), {}, true);
  below.Run();
  // The root clips its contents at its bottom edge, where the target starts. The boxes stand
  // beside the page's vertical scrollbar (15 px).
  EXPECT_TRUE(below.does_intersect());
  EXPECT_EQ(EdgesText(below.intersection_rect()), EdgesText(SubpixelRect::FromInt(0, 100, 785, 0)));
  IntersectionRects fold(nullptr, ById("fold"), {}, true);
  fold.Run();
  EXPECT_TRUE(fold.does_intersect());
  EXPECT_EQ(EdgesText(fold.intersection_rect()), EdgesText(SubpixelRect::FromInt(0, 600, 785, 0)));
  EXPECT_EQ(EdgesText(fold.root_rect()), EdgesText(SubpixelRect::FromInt(0, 0, 800, 600)));
  // Moved one pixel further, it does not.
  Run("document.getElementById('fold').style.marginTop = '1px'");
  Update();
  IntersectionRects past(nullptr, ById("fold"), {}, true);
  past.Run();
  EXPECT_FALSE(past.does_intersect());
  EXPECT_EQ(EdgesText(past.intersection_rect()), EdgesText({}));
}

// A page's observer with a 10 % margin on a root of 200 x 200 (inside its scrollbars) sees 20
// pixels beyond each edge;
// after the root scrolls, the target inside it comes within that margin.
TEST_F(IntersectionRectsTest, APercentageMarginMeetsATargetInAScrolledBox) {
  Load(
      "<div id=root style='width:215px; height:215px; overflow:scroll'>"
      "<div style='height:400px'></div><div id=t style='height:50px'></div></div>");
  Run("function r(b) { return b.x + ',' + b.y + ',' + b.width + 'x' + b.height; }"
      "var io = new IntersectionObserver(list => log.push(list.map(e =>"
      "    e.intersectionRatio.toFixed(2) + (e.isIntersecting ? ' in' : ' out') +"
      "    ' target=' + r(e.boundingClientRect) + ' hit=' + r(e.intersectionRect) +"
      "    ' root=' + r(e.rootBounds)).join()),"
      "    {root: document.getElementById('root'), rootMargin: '10%', threshold: [0, 0.2, 1]});"
      "io.observe(document.getElementById('t'))");
  Update();
  EXPECT_EQ(Run("log.splice(0).join(' | ')"),
            "0.00 out target=0,400,200x50 hit=0,0,0x0 root=-20,-20,240x240");
  // Scrolled by 190 the target's top is at 210: 10 of its 50 rows lie inside the margin.
  Run("document.getElementById('root').scrollTop = 190");
  Update();
  EXPECT_EQ(Run("log.splice(0).join(' | ')"),
            "0.20 in target=0,210,200x50 hit=0,210,200x10 root=-20,-20,240x240");
}

}  // namespace
}  // namespace engine
