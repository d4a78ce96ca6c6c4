// Node and element geometry in a laid-out frame: bounding boxes from a node's layout boxes and
// from the corners of its first and last boxes, the layout accessors and debug texts of nodes,
// and the offset, client and scroll values, scrolling and client rectangles that page scripts
// read and set.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/zoom_conversions.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/rendering/node_geometry.h"
#include "engine/dom/rendering/scroll_chain.h"
#include "engine/dom/rendering/scroll_state.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/frame_view.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/layout/test/test_font_families.h"

namespace engine {
namespace {

using runtime_base::SubpixelLength;
using runtime_base::SubpixelRect;

class GeometryFrameTest : public RenderedFrameTest {
 protected:
  // A frame showing `markup` at 800 x 600 with no body margin and 10px text on 10px lines,
  // laid out (`doctype` false: a quirks-mode document).
  void Load(const std::string& markup, bool doctype = true) {
    frame_ = NewFrame("https", "a.example");
    ShowPage(std::string(doctype ? "<!doctype html>" : "") +
             "<style>body { margin: 0; font-size: 10px; line-height: 10px }</style>" + markup);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  Element* ById(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    EXPECT_NE(element, nullptr) << id;
    return element;
  }
};

std::string Describe(const SubpixelRect& rect) {
  std::ostringstream out;
  out << rect.x().ToFloat() << "," << rect.y().ToFloat() << " " << rect.width().ToFloat() << "x"
      << rect.height().ToFloat();
  return out.str();
}

TEST_F(GeometryFrameTest, BoxesAndInlinesGiveTheirDocumentRectangles) {
  Load(
      "<div id=a style='margin-left:10px; width:100px; height:50px'></div>"
      "<div id=b style='padding-left:4px'>xx<span id=s>abc</span></div>");
  Element* a = ById("a");
  Element* span = ById("s");
  Node* text = span->firstChild();
  // Blocks are boxes; an inline is only a box model; text is neither.
  EXPECT_NE(a->GetLayoutBox(), nullptr);
  EXPECT_NE(a->GetLayoutBoxModel(), nullptr);
  EXPECT_EQ(span->GetLayoutBox(), nullptr);
  EXPECT_NE(span->GetLayoutBoxModel(), nullptr);
  EXPECT_EQ(text->GetLayoutBox(), nullptr);
  EXPECT_EQ(text->GetLayoutBoxModel(), nullptr);

  // A node laid out in one box gets that box's rectangle both ways.
  EXPECT_EQ(Describe(a->AbsoluteBoundingBox()), "10,0 100x50");
  EXPECT_EQ(Describe(a->BoundingBoxFromFirstAndLastBoxes()), "10,0 100x50");
  // The span's text follows "xx" on the second block's line (10px squares).
  EXPECT_EQ(Describe(span->AbsoluteBoundingBox()), "24,50 30x10");
  EXPECT_EQ(Describe(span->BoundingBoxFromFirstAndLastBoxes()), "24,50 30x10");
  EXPECT_EQ(Describe(text->BoundingBoxFromFirstAndLastBoxes()), "24,50 30x10");
}

// Lengths given as calculations lay out against their containing block; computed styles read
// the calculation as they read a percentage.
TEST_F(GeometryFrameTest, CalculatedLengthsLayOutAgainstTheirContainer) {
  Load(
      "<div id=a style='width: calc(50% + 10px); height: calc(2em + 3px);"
      " margin-left: calc(10% - 20px)'></div>"
      "<div id=b style='width: calc(100% - 2 * 100px); padding-left: calc(1px + 1px)'></div>");
  EXPECT_EQ(Describe(ById("a")->AbsoluteBoundingBox()), "60,0 410x23");
  EXPECT_EQ(Describe(ById("b")->AbsoluteBoundingBox()), "0,23 602x0");
  EXPECT_EQ(Run("[getComputedStyle(a).width, getComputedStyle(a).marginLeft,"
                " getComputedStyle(b).paddingLeft].join()"),
            "410px,60px,2px");
}

TEST_F(GeometryFrameTest, CornersThatMissOrCrossGiveNoNegativeSize) {
  Load(
      "<div style='width:50px'>xxx<span id=wrap>aa b</span></div>"
      "<div style='height:30px'><span id=empty></span></div>");
  // The span starts after "xxx" on the first line and ends after "b" on the second: its last
  // corner lies left of its first, so the width is 0 and only the height spans both lines.
  EXPECT_EQ(Describe(ById("wrap")->BoundingBoxFromFirstAndLastBoxes()), "30,0 0x20");
  // An empty inline shows no box: its first corner falls back to the bottom of the document's
  // content (the view's height), and with no last corner the rectangle is empty there.
  FloatPoint corner;
  EXPECT_FALSE(ById("empty")->GetLastBoxCorner(&corner));
  EXPECT_EQ(Describe(ById("empty")->BoundingBoxFromFirstAndLastBoxes()), "0,600 0x0");
  EXPECT_EQ(Describe(ById("empty")->AbsoluteBoundingBox()), "0,0 0x0");
}

TEST_F(GeometryFrameTest, NodesWithoutLayoutHaveNoGeometry) {
  Load("<div id=hidden style='display:none'><p>x</p></div>");
  Element* hidden = ById("hidden");
  QualifiedNameRef div = QualifiedNameRef::Adopt(HtmlTagName("div"));
  Element* detached = frame_->document()->CreateElement(div.get());
  for (Node* node : {static_cast<Node*>(hidden), static_cast<Node*>(detached)}) {
    FloatPoint corner;
    EXPECT_EQ(node->GetLayoutBox(), nullptr);
    EXPECT_FALSE(node->GetFirstBoxCorner(&corner));
    EXPECT_FALSE(node->GetLastBoxCorner(&corner));
    EXPECT_EQ(node->AbsoluteBoundingBox(), SubpixelRect());
    EXPECT_EQ(node->BoundingBoxFromFirstAndLastBoxes(), SubpixelRect());
  }
}

TEST(EnclosingIntRectTest, EdgesAreFlooredAndRaisedWithSaturation) {
  struct Case {
    int32_t x, y, width, height;  // 1/64 px
    gfx2d::IntRect expected;
  } cases[] = {
      {32, 32, 64, 64, {0, 0, 2, 2}},
      {-1, -65, 1, 1, {-1, -2, 1, 1}},
      {64, 128, 0, 0, {1, 2, 0, 0}},
      // The minimum length floors to -0x2000000; far edges saturate at 0x1FFFFFF.
      {INT32_MIN, 0, 64, INT32_MAX, {-0x2000000, 0, 1, 0x1FFFFFF}},
      {INT32_MAX - 10, INT32_MAX, 10, 10, {0x1FFFFFF, 0x1FFFFFF, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    SubpixelRect rect{{SubpixelLength::FromRaw(c.x), SubpixelLength::FromRaw(c.y)},
                      {SubpixelLength::FromRaw(c.width), SubpixelLength::FromRaw(c.height)}};
    gfx2d::IntRect r = EnclosingIntRect(rect);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
  }
}

TEST_F(GeometryFrameTest, DebugTextsNameTheNodeAndItsKeyAttributes) {
  Load("<div id=main class='  one   two ' style='color: red'>hi</div><p class=''></p>");
  Element* main = ById("main");
  EXPECT_EQ(main->DebugName(), "DIV id='main' class='one two'");
  EXPECT_EQ(frame_->document()->Body()->lastChild()->DebugName(), "P");
  std::ostringstream out;
  main->PrintToStream(out);
  EXPECT_EQ(out.str(), "DIV id=main class=  one   two  style=color: red");
  std::ostringstream text;
  main->firstChild()->PrintToStream(text);
  EXPECT_EQ(text.str(), "#text hi");
  std::ostringstream doctype;
  frame_->document()->firstChild()->PrintToStream(doctype);
  EXPECT_EQ(doctype.str(), "DOCTYPE html");
}

// A script function that joins its arguments with spaces.
constexpr char kValues[] = "function values(...list) { return list.join(' '); }";

TEST_F(GeometryFrameTest, OffsetAndClientValuesComeFromTheBoxes) {
  Load(
      "<div id=p style='position:relative; margin:5px; border:2px solid; padding:3px; "
      "width:200px'><div id=c style='margin-left:10px; width:50px; height:20px; "
      "border:4px solid; padding:1px'></div></div>"
      "<div id=none style='display:none'></div>");
  Run(kValues);
  Run("var p = document.getElementById('p'), c = document.getElementById('c')");
  // The child sits inside the positioned parent's padding edge; the parent's offsets are the
  // document's, its offset parent the body.
  EXPECT_EQ(Run("c.offsetParent === p && p.offsetParent === document.body"), "true");
  EXPECT_EQ(Run("values(c.offsetLeft, c.offsetTop, p.offsetLeft, p.offsetTop)"), "13 3 5 5");
  EXPECT_EQ(Run("values(c.clientLeft, c.clientTop, c.clientWidth, c.clientHeight)"), "4 4 52 22");
  EXPECT_EQ(Run("values(c.scrollWidth, c.scrollHeight, c.scrollTop, c.scrollLeft)"), "52 22 0 0");
  EXPECT_EQ(Run("values(document.body.offsetParent, document.documentElement.offsetParent)"), " ");
  // An element without a box has zero values and an empty rectangle; so has a detached one.
  for (const char* target : {"document.getElementById('none')", "document.createElement('div')"}) {
    SCOPED_TRACE(target);
    Run(std::string("var e = ") + target);
    EXPECT_EQ(Run("var r = e.getBoundingClientRect(); values(e.offsetParent, e.offsetLeft, "
                  "e.clientWidth, e.scrollHeight, e.scrollTop, r.x, r.y, r.width, r.height, "
                  "e.getClientRects().length)"),
              " 0 0 0 0 0 0 0 0 0");
  }
}

// The client sizes of the root and the body, the root a 300 x 100 box and the body 40px tall.
class RootScrollerFrameTest : public GeometryFrameTest {
 protected:
  std::string Sizes(bool doctype) {
    Load("<style>html { width: 300px; height: 100px }</style><body style='height: 40px'>", doctype);
    Run(kValues);
    return Run(
        "values(document.documentElement.clientWidth, document.documentElement.clientHeight, "
        "document.body.clientWidth, document.body.clientHeight)");
  }
};

TEST_F(RootScrollerFrameTest, TheRootElementReportsTheViewport) {
  EXPECT_EQ(Sizes(/*doctype=*/true), "800 600 300 40");
}

TEST_F(RootScrollerFrameTest, InQuirksModeTheBodyReportsTheViewport) {
  EXPECT_EQ(Sizes(/*doctype=*/false), "300 100 800 600");
}

// A 100 x 50 box keeps 15px for each scrollbar it has, inside its borders: overflow scroll keeps
// one always, auto only while the content overflows along that axis (a vertical bar that makes
// the content overflow sideways brings the horizontal one too). The client size and the content
// box (the width an auto-width child takes) shrink by it; the scroll size does not.
TEST_F(GeometryFrameTest, OverflowingBoxesLeaveRoomForTheirScrollbars) {
  struct Case {
    const char* overflow;
    const char* content;  // the size of the child that may overflow
    const char* sizes;    // clientWidth clientHeight scrollWidth scrollHeight, auto child's width
  } cases[] = {
      {"overflow: scroll", "width: 10px; height: 10px", "85 35 85 35 85"},
      {"overflow: auto", "height: 20px", "100 50 100 50 100"},
      {"overflow: auto", "height: 50px", "100 50 100 50 100"},
      {"overflow: auto", "height: 200px", "85 50 85 200 85"},
      {"overflow: auto", "width: 300px; height: 20px", "100 35 300 35 100"},
      {"overflow: auto", "width: 300px; height: 200px", "85 35 300 200 85"},
      {"overflow: auto", "width: 90px; height: 200px", "85 35 90 200 85"},
      {"overflow-x: scroll; overflow-y: hidden", "height: 200px", "100 35 100 200 100"},
      {"overflow-x: hidden; overflow-y: scroll", "width: 300px; height: 10px", "85 50 300 50 85"},
      {"overflow: hidden", "width: 300px; height: 200px", "100 50 300 200 100"},
  };
  // One page holds every case (box i, its auto-width child a<i>, its content c<i>), and a last
  // auto box whose content stops overflowing later.
  std::string markup;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    markup += "<div id=s" + n + " style='width: 100px; height: 50px; border: 2px solid; " +
              cases[i].overflow + "'><div id=a" + n + "></div><div style='" + cases[i].content +
              "'></div></div>";
  }
  markup += "<div id=last style='width: 100px; height: 50px; overflow: auto'>"
            "<div id=lc style='width: 300px; height: 200px'></div></div>"
            "<div id=rtl style='direction: rtl; width: 100px; height: 50px; overflow: auto'>"
            "<div id=rc style='width: 300px; height: 200px'></div></div>";
  Load(markup);
  Run(kValues);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.overflow) + " / " + c.content);
    const std::string n = std::to_string(i);
    Run("var s = document.getElementById('s" + n + "'), a = document.getElementById('a" + n + "')");
    EXPECT_EQ(Run("values(s.clientWidth, s.clientHeight, s.scrollWidth, s.scrollHeight, "
                  "a.offsetWidth)"),
              c.sizes);
  }
  // Right to left, the vertical bar sits on the left and the content beside it: the box starts
  // at its right end, and at its left end the content starts right of the bar.
  Run("var r = document.getElementById('rtl'), rc = document.getElementById('rc');"
      "function left() { return rc.getBoundingClientRect().left - r.getBoundingClientRect().left }");
  EXPECT_EQ(Run("values(r.clientWidth, r.scrollWidth, r.scrollLeft, left())"), "85 300 215 -200");
  EXPECT_EQ(Run("r.scrollLeft = 0; values(r.scrollLeft, left())"), "0 15");
  // An auto box whose content stops overflowing drops its bars at its next layout.
  Run("var s = document.getElementById('last')");
  EXPECT_EQ(Run("values(s.clientWidth, s.clientHeight)"), "85 35");
  Run("document.getElementById('lc').style.cssText = 'height: 10px'");
  EXPECT_EQ(Run("values(s.clientWidth, s.clientHeight)"), "100 50");
}

TEST_F(GeometryFrameTest, BoxesThatClipTheirOverflowScroll) {
  Load(
      "<div id=s style='overflow:hidden; width:100px; height:50px'>"
      "<div style='width:300px; height:200px'></div></div>"
      "<div id=v style='width:100px; height:50px'><div style='height:200px'></div></div>");
  Run(kValues);
  Run("var s = document.getElementById('s'), v = document.getElementById('v');"
      "function at() { return s.scrollLeft + ',' + s.scrollTop; }");
  EXPECT_EQ(Run("values(s.scrollWidth, s.scrollHeight, s.clientWidth, s.clientHeight)"),
            "300 200 100 50");
  struct Step {
    const char* script;
    const char* position;
  } steps[] = {
      {"s.scrollTop = 30", "0,30"},
      {"s.scrollTop = Infinity", "0,0"},
      {"s.scrollTop = 30; s.scrollTop = NaN", "0,0"},
      {"s.scrollTop = 1000; s.scrollLeft = 1e9", "200,150"},
      {"s.scrollTo(5, 6)", "5,6"},
      {"s.scrollBy({left: 10})", "15,6"},
      // A smooth scroll moves over the next animation frames: it has not moved yet; the
      // automatic one after it lands at once and ends it.
      {"s.scroll({top: 20, behavior: 'smooth'})", "15,6"},
      {"s.scroll({top: 20})", "15,20"},
      {"s.scrollBy(-100, -5)", "0,15"},
      {"s.scrollTo({left: -Infinity})", "0,15"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.script);
    Run(step.script);
    EXPECT_EQ(Run("at()"), step.position);
  }
  EXPECT_EQ(Run("try { s.scrollTo({behavior: 'fast'}); 'no' } catch (e) { e.name }"), "TypeError");
  EXPECT_EQ(Run("at()"), "0,15");
  // A box that shows its overflow has nothing to scroll.
  EXPECT_EQ(Run("v.scrollTop = 10; v.scrollBy(0, 10); values(v.scrollTop, v.scrollHeight)"),
            "0 200");
}

TEST(ZoomConversionsTest, LayoutLengthsBecomeUnzoomedScriptPixels) {
  struct Case {
    int32_t raw;  // 1/64 px
    float zoom;
    int32_t pixels;
  } lengths[] = {
      {100 * 64, 1, 100},
      {100 * 64 + 32, 1, 101},  // halves round up to a whole layout pixel first
      {101 * 64, 2, 51},        // 50.5 after the zoom rounds up again
      {-3 * 64 - 40, 1, -4},
      {INT32_MAX, 1, 0x1FFFFFF},  // saturates instead of wrapping
  };
  for (const Case& c : lengths) {
    SCOPED_TRACE(testing::Message() << c.raw << " at " << c.zoom);
    EXPECT_EQ(LayoutToScriptPixels(SubpixelLength::FromRaw(c.raw), c.zoom), c.pixels);
  }
  struct SizeCase {
    int32_t value;
    float zoom;
    int32_t adjusted;
  } sizes[] = {
      {401, 1, 401},   {402, 2, 201},   {401, 2, 201},  // the bias rounds 200.5 and up to 201
      {-401, 2, -201}, {50, 0.5f, 100}, {3, 4, 1},      // no bias below zoom 1
  };
  for (const SizeCase& c : sizes) {
    SCOPED_TRACE(testing::Message() << c.value << " at " << c.zoom);
    EXPECT_EQ(AdjustIntForZoom(c.value, c.zoom), c.adjusted);
  }
}

TEST_F(GeometryFrameTest, TheScrollingElementScrollsTheViewport) {
  Load("<div style='height:2000px'></div><div id=t style='height:10px'></div>");
  Run(kValues);
  Run("var root = document.documentElement, t = document.getElementById('t')");
  // The tall page's vertical scrollbar takes 15 px of the view's width.
  EXPECT_EQ(Run("values(root.scrollHeight, root.scrollWidth)"), "2010 785");
  EXPECT_EQ(Run("root.scrollTop = 100; values(root.scrollTop, t.getBoundingClientRect().y)"),
            "100 1900");
  EXPECT_EQ(Run("root.scrollBy({left: 10}); values(root.scrollLeft, root.scrollTop)"), "0 100");
  EXPECT_EQ(Run("root.scrollTop = Infinity; root.scrollTop"), "0");
  EXPECT_EQ(Run("root.scrollTo(0, 5000); root.scrollTop"), "1410");
  EXPECT_EQ(Run("t.getClientRects()[0].y"), "590");
  // Input and inspection read the same bounds in whole pixels, clipped to what the viewport
  // shows.
  Element* t = ById("t");
  EXPECT_EQ(t->BoundsInViewport(), (IntRect{0, 590, 785, 10}));
  EXPECT_EQ(t->VisibleBoundsInRootFrame(), (IntRect{0, 590, 785, 10}));
  Run("root.scrollTop = 1405");
  EXPECT_EQ(t->BoundsInViewport(), (IntRect{0, 595, 785, 10}));
  EXPECT_EQ(t->VisibleBoundsInRootFrame(), (IntRect{0, 595, 785, 5}));
  Run("root.scrollTop = 0");
  EXPECT_EQ(t->VisibleBoundsInRootFrame(), IntRect());
}

TEST_F(GeometryFrameTest, ScrollingIntoViewScrollsTheBoxesAndThenTheViewport) {
  Load(
      "<div id=s style='overflow:hidden; width:100px; height:50px'>"
      "<div style='height:100px'></div><div id=t style='height:10px'></div>"
      "<div style='height:100px'></div></div>"
      "<div style='height:2000px'></div><div id=far style='height:10px'></div>");
  Run(kValues);
  Run("var s = document.getElementById('s'), t = document.getElementById('t'),"
      "    far = document.getElementById('far'), root = document.documentElement;"
      "function at() { return values(s.scrollTop, root.scrollTop); }");
  struct Step {
    const char* script;
    const char* positions;  // the box's and the viewport's scrollTop
  } steps[] = {
      // To the top of the box, which then shows at the top of the viewport already.
      {"t.scrollIntoView()", "100 0"},
      // To the bottom of the viewport: the document's end.
      {"far.scrollIntoView(false)", "100 1460"},
      // Shown already: nothing moves.
      {"far.scrollIntoViewIfNeeded()", "100 1460"},
      // Centred in the box and then in the viewport (clamped at its start).
      {"s.scrollTop = 0; t.scrollIntoViewIfNeeded(true)", "80 0"},
      // To the box's nearer edge, its bottom; the viewport shows the box already.
      {"s.scrollTop = 0; t.scrollIntoViewIfNeeded(false)", "60 0"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.script);
    Run(step.script);
    EXPECT_EQ(Run("at()"), step.positions);
  }
  // Scrolling the box moves what it holds on screen.
  EXPECT_EQ(Run("t.getBoundingClientRect().y"), "40");
  // Only scrollIntoView moves the starting point of sequential focus navigation: the later
  // scrolls if needed left it at the last element scrolled into view.
  EXPECT_EQ(frame_->document()->SequentialFocusNavigationStartingPoint(kFocusTypeForward),
            ById("far"));
}

TEST_F(GeometryFrameTest, ClientRectanglesFollowTheLines) {
  Load("<div style='width:50px; margin-left:7px'>xxx<span id=s>aa b</span></div>");
  Run(kValues);
  Run("var s = document.getElementById('s')");
  EXPECT_EQ(Run("Array.from(s.getClientRects()).map(r => values(r.x, r.y, r.width, r.height))"
                ".join(' | ')"),
            "37 0 20 10 | 7 10 10 10");
  // A fixed list of its own, not an array.
  EXPECT_EQ(Run("var l = s.getClientRects(); [Array.isArray(l), l.length, l.item(1) === l[1],"
                " l.item(2), l[2], l === s.getClientRects()].join()"),
            "false,2,true,,,false");
  EXPECT_EQ(Run("var r = s.getBoundingClientRect(); values(r.x, r.y, r.width, r.height)"),
            "7 0 50 20");
}

std::string Describe(const std::vector<FloatRect>& rects) {
  std::ostringstream out;
  for (const FloatRect& r : rects) {
    out << (out.tellp() > 0 ? " | " : "") << r.x << " " << r.y << " " << r.width << " " << r.height;
  }
  return out.str();
}

std::string Describe(const FloatRect& r) { return Describe(std::vector<FloatRect>{r}); }

TEST_F(GeometryFrameTest, RangesGiveThePartsOfTheLinesTheyCover) {
  // "xxxaa" fills the 50px first line, "b" wraps; every character is 10px wide.
  Load(
      "<div id=d style='width:50px; margin-left:7px'>xxx<span id=s>aa b</span></div>"
      "<div style='height:2000px'></div>");
  Element* div = ById("d");
  Node* before = div->firstChild();
  Node* inside = ById("s")->firstChild();
  GcRootHandle<Range> range(Range::Create(frame_->document()));

  struct Case {
    const char* name;
    Node* start;
    int32_t start_offset;
    Node* end;
    int32_t end_offset;
    const char* rects;
    const char* bounds;
  };
  const Case cases[] = {
      // The span holds the end, so only its text's covered part counts.
      {"from one text into another", before, 1, inside, 1, "17 0 20 10 | 37 0 10 10", "17 0 30 10"},
      {"across the wrap", inside, 1, inside, 4, "47 0 10 10 | 7 10 10 10", "7 0 50 20"},
      // The span's boxes, then each text's lines.
      {"the block's contents", div, 0, div, 2,
       "7 0 30 10 | 37 0 20 10 | 7 10 10 10 | 37 0 20 10 | 7 10 10 10", "7 0 50 20"},
      // The space hangs at the end of the first line: a caret there stands after "aa".
      {"a caret", inside, 2, inside, 2, "57 0 0 10", "57 0 0 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    range->SetStart(c.start, c.start_offset);
    range->SetEnd(c.end, c.end_offset);
    EXPECT_EQ(Describe(range->GetClientRects()), c.rects);
    EXPECT_EQ(Describe(range->GetBoundingClientRect()), c.bounds);
  }
  std::vector<FloatQuad> text_quads;
  range->SetStart(div, 0);
  range->SetEnd(div, 2);
  range->CollectTextQuads(&text_quads);
  EXPECT_EQ(text_quads.size(), 3u);  // the span's own boxes are left out

  // Client coordinates move with the viewport's scroll.
  Run("document.documentElement.scrollTop = 5");
  range->SetStart(inside, 0);
  range->SetEnd(inside, 1);
  EXPECT_EQ(Describe(range->GetClientRects()), "37 -5 10 10");
}

TEST_F(GeometryFrameTest, PointsGiveThePositionOfTheNearestCharacterBoundary) {
  // Two blocks; the second's "aa bb" wraps at 30px into "aa" over "bb"; every character is 10px.
  Load(
      "<div id=a>xyz</div><div id=b style='width:30px; margin-left:5px'>aa bb</div>"
      "<div id=e style='height:10px'></div>");
  Node* xyz = ById("a")->firstChild();
  Node* wrapped = ById("b")->firstChild();
  auto* view = static_cast<BoxLayoutNode*>(frame_->document()->layout_view());
  struct Case {
    const char* name;
    int32_t x;
    int32_t y;
    Node* node;
    int32_t offset;
    Affinity affinity;
  };
  const Case cases[] = {
      {"before the first character", 1, 5, xyz, 0, Affinity::kDownstream},
      {"nearer the second boundary", 16, 5, xyz, 2, Affinity::kDownstream},
      {"past the end of the line", 500, 5, xyz, 3, Affinity::kDownstream},
      // The end of a wrapped line stays on it; the next line starts after the space.
      {"at the end of a wrapped line", 100, 12, wrapped, 2, Affinity::kUpstream},
      {"on the second line", 16, 25, wrapped, 4, Affinity::kDownstream},
      {"left of the block's lines", 0, 25, wrapped, 3, Affinity::kDownstream},
      // Below the last block with lines the last one answers; above everything the first.
      {"below the content", 12, 2000, ById("e"), 0, Affinity::kDownstream},
      {"above the content", 12, -50, xyz, 1, Affinity::kDownstream},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AffinityPosition p = view->PositionForPoint(runtime_base::SubpixelPoint::FromInt(c.x, c.y));
    EXPECT_EQ(p.node, c.node);
    EXPECT_EQ(p.offset, c.offset);
    EXPECT_EQ(p.affinity, c.affinity);
  }
}

// Scroll customisation. -------------------------------------------------------------------------

// Two nested boxes that clip their overflow in a tall document: the inner one can scroll 150px
// down, the outer one 250px and the viewport 1410px.
constexpr char kNestedScrollers[] =
    "<div id=outer style='overflow:hidden; width:100px; height:100px'>"
    "<div id=inner style='overflow:hidden; width:100px; height:50px'>"
    "<div id=target style='height:200px'></div></div>"
    "<div style='height:300px'></div></div>"
    "<div style='height:1910px'></div>";

class ScrollCustomizationFrameTest : public GeometryFrameTest {
 protected:
  void LoadNested() {
    Load(kNestedScrollers);
    Run(kValues);
    Run("var inner = document.getElementById('inner'), outer = document.getElementById('outer'),"
        "    root = document.documentElement, log = [];"
        "function at() { return values(inner.scrollTop, outer.scrollTop, root.scrollTop); }");
  }
  // Scrolls down by `delta` from the target, as one step of a scroll sequence.
  ScrollState* ScrollDown(double delta, bool direct_manipulation = false) {
    ScrollStateInit init;
    init.delta_y = delta;
    init.is_direct_manipulation = direct_manipulation;
    state_ = GcRootHandle<ScrollState>(ScrollState::Create(init));
    DistributeScrollFromElement(*ById("target"), *state_);
    return state_.Get();
  }
  uint32_t IdOf(const char* id) { return NodeIdRegistry::Get().IdForNode(ById(id)); }

  GcRootHandle<ScrollState> state_;
};

TEST_F(ScrollCustomizationFrameTest, TheDefaultDistributionFillsTheInnermostBoxFirst) {
  LoadNested();
  // The chain runs from the scrolling element down to the innermost box that scrolls.
  std::deque<int32_t> chain = BuildScrollChain(*ById("target"));
  uint32_t root_id = NodeIdRegistry::Get().IdForNode(frame_->document()->documentElement());
  std::deque<int32_t> expected = {static_cast<int32_t>(root_id),
                                  static_cast<int32_t>(IdOf("outer")),
                                  static_cast<int32_t>(IdOf("inner"))};
  EXPECT_EQ(chain, expected);

  ScrollState* state = ScrollDown(500);
  EXPECT_EQ(Run("at()"), "150 250 100");
  EXPECT_EQ(state->delta_y(), 0);
  EXPECT_TRUE(state->delta_consumed_for_scroll_sequence());
  // The last element to take a delta, the viewport, is the native scroller.
  EXPECT_EQ(state->current_native_scrolling_node_id(), root_id);

  // Scrolled to the end, the rest of a step stays with the state.
  state = ScrollDown(2000);
  EXPECT_EQ(Run("at()"), "150 250 1410");
  EXPECT_EQ(state->delta_y(), 2000 - 1310);
}

TEST_F(ScrollCustomizationFrameTest, AStepThatMustNotPropagateStaysWithTheNativeScroller) {
  LoadNested();
  ScrollStateInit init;
  init.delta_y = 500;
  init.should_propagate = false;
  GcRootHandle<ScrollState> state(ScrollState::Create(init));
  state->set_current_native_scrolling_node_id(IdOf("inner"));
  DistributeScrollFromElement(*ById("target"), *state);
  EXPECT_EQ(Run("at()"), "150 0 0");
  EXPECT_EQ(state->delta_y(), 350);
}

TEST_F(ScrollCustomizationFrameTest, TheBehaviourPlacesADistributeCallbackAroundTheNativeStep) {
  struct Case {
    const char* behavior;
    const char* log;        // what the callback saw: the inner box's scrollTop and deltaY
    const char* positions;  // inner, outer, viewport after the step
  } cases[] = {
      // An unknown behaviour sets no callback.
      {"sideways", "", "150 250 100"},
      {"perform-after-native-scroll", "150:350", "150 250 100"},
      {"perform-before-native-scroll", "0:500", "150 250 100"},
      // No native step for the inner box: it keeps nothing and the boxes around it take all.
      {"disable-native-scroll", "0:500", "0 250 250"},
  };
  LoadNested();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behavior);
    Run("log = []; inner.scrollTop = outer.scrollTop = root.scrollTop = 0");
    Run(std::string(
            "inner.setDistributeScroll(s => log.push(inner.scrollTop + ':' + s.deltaY), '") +
        c.behavior + "')");
    ScrollDown(500);
    EXPECT_EQ(Run("log.join(' ')"), c.log);
    EXPECT_EQ(Run("at()"), c.positions);
  }
}

TEST_F(ScrollCustomizationFrameTest, AnApplyCallbackThatConsumesTheDeltaStopsTheScroll) {
  LoadNested();
  Run("inner.setApplyScroll(s => { s.consumeDelta(0, s.deltaY); log.push(s.deltaY) },"
      "    'perform-before-native-scroll')");
  ScrollState* state = ScrollDown(500);
  EXPECT_EQ(Run("log.join(' ') + ' / ' + at()"), "0 / 0 0 0");
  EXPECT_EQ(state->delta_y(), 0);
  // Taking the delta made the inner box the native scroller.
  EXPECT_EQ(state->current_native_scrolling_node_id(), IdOf("inner"));
}

TEST_F(ScrollCustomizationFrameTest, CallbacksOutsideTheRunningSequenceCountOnlyForTouch) {
  LoadNested();
  Run("inner.setApplyScroll(s => log.push('apply'), 'disable-native-scroll')");
  // Applied directly, outside any sequence of the frame: the callback is passed over unless
  // the step is a direct manipulation.
  for (bool direct : {false, true}) {
    SCOPED_TRACE(direct);
    ScrollStateInit init;
    init.delta_y = 20;
    init.is_direct_manipulation = direct;
    GcRootHandle<ScrollState> state(ScrollState::Create(init));
    ById("inner")->RunApplyScrollCallback(*state);
  }
  EXPECT_EQ(Run("log.join(' ') + ' / ' + at()"), "apply / 20 0 0");
}

TEST_F(ScrollCustomizationFrameTest, PageScriptsMakeAndConsumeScrollStates) {
  Load("<div id=a></div>");
  Run(kValues);
  Run("var s = new ScrollState({deltaX: 10, deltaY: -4, positionX: 3, isBeginning: true,"
      "    shouldPropagate: false, velocityY: 2.5, deltaGranularity: 1})");
  struct Step {
    const char* script;
    const char* result;
  } steps[] = {
      {"values(s.deltaX, s.deltaY, s.positionX, s.positionY, s.velocityY, s.deltaGranularity)",
       "10 -4 3 0 2.5 1"},
      {"values(s.isBeginning, s.isEnding, s.inInertialPhase, s.shouldPropagate,"
       "    s.isDirectManipulation, s.fromUserInput, s.deltaConsumedForScrollSequence)",
       "true false false false false false false"},
      {"var d = new ScrollState(); values(d.deltaX, d.shouldPropagate, d.isBeginning)",
       "0 true false"},
      {"s.consumeDelta(4, -1); values(s.deltaX, s.deltaY, s.deltaConsumedForScrollSequence)",
       "6 -3 true"},
      // A delta never grows or crosses 0, and a refused call takes nothing.
      {"try { s.consumeDelta(7, 0); 'no' } catch (e) { e.name + ' ' + s.deltaX }", "SyntaxError 6"},
      {"try { s.consumeDelta(0, 1); 'no' } catch (e) { e.name + ' ' + s.deltaY }",
       "SyntaxError -3"},
      {"try { new ScrollState({deltaX: NaN}); 'no' } catch (e) { e.name }", "TypeError"},
      {"try { new ScrollState(5); 'no' } catch (e) { e.name }", "TypeError"},
      {"try { ScrollState(); 'no' } catch (e) { e.name }", "TypeError"},
      // With no chain ahead, handing the state on does nothing.
      {"s.distributeToScrollChainDescendant(); s.deltaX", "6"},
      {"var a = document.getElementById('a');"
       "try { a.setApplyScroll(1, 'disable-native-scroll'); 'no' } catch (e) { e.name }",
       "TypeError"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.script);
    EXPECT_EQ(Run(step.script), step.result);
  }
}

}  // namespace
}  // namespace engine
