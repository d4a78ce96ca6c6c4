// Layout beyond normal flow in a laid-out frame: absolutely and fixed positioned boxes placed
// against their containing blocks, relative offsets, floats with the lines and blocks that flow
// around them, clearance, shrink-to-fit and intrinsic widths. Text is 10px squares on 10px lines.

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/bindings/support/test/trace_reader.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/rendering/node_geometry.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_dom_hooks.h"
#include "engine/layout/layout_statistics.h"
#include "engine/layout/layout_view.h"
#include "engine/testing/laid_out_page_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/raster_canvas.h"

namespace engine {
namespace {

using runtime_base::SubpixelRect;

class PositionedLayoutFrameTest : public LaidOutPageTest {
 protected:
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    ShowTextPage(markup);
  }
};

TEST_F(PositionedLayoutFrameTest, AnAbsoluteChildReportsItsOffsetsFromARelativeParent) {
  Load(
      "<div style='height:50px'></div>"
      "<div id=parent style='position:relative; margin-left:30px; height:100px'>"
      "<div style='height:15px'></div>"
      "<div id=child style='position:absolute; left:20px; top:10px; width:5px; height:5px'>"
      "</div></div>");
  EXPECT_EQ(Run("[child.offsetLeft, child.offsetTop, child.offsetParent.id].join()"),
            "20,10,parent");
  EXPECT_EQ(Rect("child"), "50,60 5x5");
  // The absolute child takes no room in the flow.
  EXPECT_EQ(Rect("parent"), "30,50 770x100");
}

// A box whose lines run vertically solves its insets along its lines (top and bottom) for its
// width there and across them (left and right) for its extent the other way; across them
// vertical-rl starts from the right, so an over-constrained left gives way, where vertical-lr
// keeps it. The containing block is 100 x 80.
TEST_F(PositionedLayoutFrameTest, BoxesWithVerticalLinesSolveTheirInsetsOnBothAxes) {
  struct Case {
    const char* container;  // the containing block's writing mode
    const char* box;
    const char* rect;  // offsetLeft, offsetTop, offsetWidth, offsetHeight
  } cases[] = {
      {"vertical-lr", "top:10px; bottom:20px; left:5px; width:7px", "5,10,7,50"},
      {"vertical-lr", "bottom:5px; right:3px; width:7px; height:9px", "90,66,7,9"},
      {"vertical-lr", "top:0; bottom:0; margin:auto 0; height:20px; left:0; width:4px",
       "0,30,4,20"},
      {"vertical-lr", "left:10px; right:20px; top:0; height:5px", "10,0,70,5"},
      {"vertical-lr", "left:5px; right:3px; width:7px; height:9px", "5,0,7,9"},
      {"vertical-lr", "writing-mode:vertical-rl; left:5px; right:3px; width:7px; height:9px",
       "90,0,7,9"},
      {"horizontal-tb", "writing-mode:vertical-rl; right:3px; width:7px; top:2px; bottom:4px",
       "90,2,7,74"},
      {"horizontal-tb", "writing-mode:vertical-lr; top:10%; height:50%; left:0; right:0",
       "0,8,100,40"},
      {"horizontal-tb",
       "writing-mode:vertical-lr; top:5px; bottom:5px; margin-top:auto; height:10px", "0,65,0,10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.container) + " / " + c.box);
    Load(std::string("<div style='position:relative; width:100px; height:80px; writing-mode:") +
         c.container + "'><div id=a style='position:absolute; " + c.box + "'></div></div>");
    EXPECT_EQ(Run("[a.offsetLeft, a.offsetTop, a.offsetWidth, a.offsetHeight].join()"), c.rect);
  }
}

// A block whose lines run across its containing block's sizes its auto extent along its own
// lines to fit its content, in the room the containing block has that way (its definite height,
// else the viewport's); an extent of its own is kept.
TEST_F(PositionedLayoutFrameTest, ABlockWithLinesAcrossItsContainersFitsItsContent) {
  struct Case {
    const char* container;
    const char* block;
    const char* content;
    const char* size;  // offsetWidth, offsetHeight
  } cases[] = {
      {"width:200px", "writing-mode:vertical-lr", "ab", "10,20"},
      {"width:200px", "writing-mode:vertical-rl", "<div style='width:5px; height:30px'></div>",
       "5,30"},
      {"width:200px; height:100px", "writing-mode:vertical-lr", "ab cd ef gh ij kl", "20,100"},
      {"width:200px", "writing-mode:vertical-lr; height:70px", "ab", "10,70"},
      {"writing-mode:vertical-lr; height:100px", "writing-mode:horizontal-tb", "ab cd", "50,10"},
      {"width:200px", "", "ab", "200,10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.container) + " / " + c.block);
    Load(std::string("<div style='") + c.container + "'><div id=b style='" + c.block + "'>" +
         c.content + "</div></div>");
    EXPECT_EQ(Run("[b.offsetWidth, b.offsetHeight].join()"), c.size);
  }
}

// A block places a child whose lines run across its own along its own axes: the child stands
// after what came before it, takes its physical extent that way, and its margins on the block's
// sides push it and what follows. A 50px square comes first, a 3px one after the child.
TEST_F(PositionedLayoutFrameTest, AChildWithLinesAcrossItsBlocksStandsAlongTheBlocksAxes) {
  struct Case {
    const char* outer;
    const char* child;
    const char* child_content;
    const char* rects;  // the child's then the next box's offsetLeft, offsetTop, width, height
  } cases[] = {
      {"", "writing-mode:vertical-lr", "<div style='width:5px; height:30px'></div>",
       "0,50,5,30 0,80,3,3"},
      {"", "writing-mode:vertical-lr; height:80px; width:100px; margin:20px 0 20px 7px", "",
       "7,70,100,80 0,170,3,3"},
      {"writing-mode:vertical-lr; height:60px", "writing-mode:horizontal-tb",
       "<div style='width:50px; height:5px'></div>", "50,0,50,5 100,0,3,3"},
      {"writing-mode:vertical-lr; height:60px", "writing-mode:horizontal-tb; margin:2px 4px",
       "<div style='width:50px; height:5px'></div>", "54,2,50,5 108,0,3,3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.outer) + " / " + c.child);
    Load(std::string("<div style='") + c.outer + "'><div style='height:50px; width:50px'></div>" +
         "<div id=c style='" + c.child + "'>" + c.child_content + "</div>" +
         "<div id=n style='height:3px; width:3px'></div></div>");
    EXPECT_EQ(Run("[c, n].map(e => [e.offsetLeft, e.offsetTop, e.offsetWidth, e.offsetHeight]"
                  ".join()).join(' ')"),
              c.rects);
  }
}

// Each Load shows its page in a frame of its own: the page shown before keeps its laid-out
// document, and both documents let their layout trees go when the test ends.
TEST_F(PositionedLayoutFrameTest, PagesLoadedOneAfterAnotherEachKeepTheirLayout) {
  Load("<div id=a style='position:absolute; left:10px; top:20px; width:5px; height:5px'></div>");
  InProcessFrame* first = frame_;
  EXPECT_EQ(Rect("a"), "10,20 5x5");
  Load("<div id=a style='position:absolute; left:30px; top:40px; width:5px; height:5px'></div>");
  EXPECT_NE(frame_, first);
  EXPECT_EQ(Rect("a"), "30,40 5x5");
  EXPECT_NE(first->document()->layout_view(), nullptr);
}

// A positioned inline box holds the absolutely positioned boxes inside it: their containing
// block runs from the padding edge of its first part to that of its last, over every line it
// shows on. Percentages resolve against that area, and the insets place the box in it.
TEST_F(PositionedLayoutFrameTest, APositionedInlineBoxIsTheContainingBlockOfItsAbsoluteBoxes) {
  struct Case {
    const char* what;
    const char* markup;    // `a#` is the absolute box; '#' stands for the case's number
    const char* expected;  // a#'s border box from the top-left of its 100px block
  } cases[] = {
      // "aa" before it; 2px and 4px borders about 3px of padding and "bbb": the area is 22 to 58.
      {"one line",
       "aa<span style='position:relative;padding:0 3px;border-left:2px solid;"
       "border-right:4px solid'>bbb<i id=a# style='position:absolute;left:0;top:0;width:50%;"
       "height:100%'></i></span>",
       "22,0,18,10"},
      {"from the right",
       "aa<span style='position:relative;padding:0 3px;border-left:2px solid;"
       "border-right:4px solid'>bbb<i id=a# style='position:absolute;right:0;bottom:0;width:6px;"
       "height:4px'></i></span>",
       "52,6,6,4"},
      // Its first part ends the first line at 50, its last one starts the second: no width, two
      // lines high.
      {"over two lines",
       "<div style='width:50px'>aaa <span style='position:relative'>b cc<i id=a# "
       "style='position:absolute;left:0;top:0;width:100%;height:100%'></i></span></div>",
       "40,0,0,20"},
      {"right to left",
       "<div dir=rtl><span style='position:relative'>bbb<i id=a# style='position:absolute;"
       "left:0;top:0;width:100%;height:100%'></i></span></div>",
       "70,0,30,10"},
  };
  std::string markup;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string inside = cases[i].markup;
    inside.replace(inside.find('#'), 1, std::to_string(i));
    markup += "<div id=w" + std::to_string(i) + " style='width:100px;margin-bottom:10px'>" +
              inside + "</div>";
  }
  // A fixed box is not held by the inline box: it stands in the viewport.
  markup +=
      "<div style='margin-left:30px'>aa<span style='position:relative'>b<i id=f "
      "style='position:fixed;left:0;top:0;width:10px;height:10px'></i></span></div>";
  Load(markup);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    const std::string n = std::to_string(i);
    EXPECT_EQ(Run("(() => { const a = a" + n + ".getBoundingClientRect(), w = w" + n +
                  ".getBoundingClientRect(); return [a.left - w.left, a.top - w.top, a.width, "
                  "a.height].join(); })()"),
              cases[i].expected);
  }
  EXPECT_EQ(Rect("f"), "0,0 10x10");
}

// The used width and left, height and top of absolutely positioned boxes (CSS 2.1 10.3.7 and
// 10.6.4), each in a containing block with a 400 x 300 padding box and 10px of border.
TEST_F(PositionedLayoutFrameTest, AbsoluteBoxesSolveTheirWidthsAndHeights) {
  struct Case {
    const char* style;
    const char* rect;  // relative to the containing block's padding box
  } cases[] = {
      {"left:20px; top:10px; width:50px; height:30px", "20,10 50x30"},
      {"right:10px; bottom:20px; width:50px; height:30px", "340,250 50x30"},
      // Auto width between two insets fills the room; auto height between two does too.
      {"left:10px; right:30px; top:0; bottom:0", "10,0 360x300"},
      // Auto margins centre the box; with too little room the left one is 0 (left to right).
      // With top and bottom auto, the top is the static one: below the 40px block.
      {"left:0; right:0; width:100px; margin:0 auto; height:1px", "150,40 100x1"},
      {"left:0; right:0; width:500px; margin:0 auto; height:1px", "0,40 500x1"},
      {"top:0; bottom:0; height:100px; margin:auto 0; width:1px", "0,100 1x100"},
      // Insets and width given with auto margins: the margins share what is left.
      {"left:10px; right:10px; width:100px; margin:0 auto; height:1px", "150,40 100x1"},
      // An auto height between a given top and bottom fills what they leave; with a height
      // given as well, the bottom is the one ignored.
      {"top:10px; bottom:30px; width:1px", "0,10 1x260"},
      {"top:10px; bottom:10px; height:50px; width:1px", "0,10 1x50"},
      // Only the bottom given: the content's height, placed up from the bottom.
      {"bottom:20px; left:0", "0,270 60x10"},
      // Too little room between top and bottom: the two margins share the shortfall.
      {"top:0; bottom:0; height:400px; margin:auto 0; width:1px", "0,-50 1x400"},
      // Intrinsic sizes between two insets shrink to the content, which auto margins centre;
      // fill-available still fills.
      {"left:0; right:0; top:0; bottom:0; width:fit-content; height:fit-content; margin:auto",
       "170,145 60x10"},
      {"left:0; right:0; top:0; bottom:0; width:fit-content; height:max-content; margin:0",
       "0,0 60x10"},
      {"left:0; right:0; top:0; bottom:0; width:40px; height:-webkit-fill-available", "0,0 40x300"},
      // Over-constrained: right is ignored in a left-to-right containing block, whatever the
      // box's own direction.
      {"left:10px; right:10px; width:100px; height:1px", "10,40 100x1"},
      {"direction:rtl; left:10px; right:10px; width:100px; height:1px", "10,40 100x1"},
      // Shrink-to-fit: the text's widest line, down to its widest word when the insets leave
      // less room.
      {"left:10px; top:5px", "10,5 60x10"},
      {"right:0; top:0", "340,0 60x10"},
      {"left:370px; top:0", "370,0 30x20"},
      // No insets: the static position, after the in-flow block before it.
      {"width:5px; height:5px", "0,40 5x5"},
      // min-width beats a smaller max-width; percentages of the padding box.
      {"left:0; top:0; width:10px; min-width:60px; max-width:20px; height:1px", "0,0 60x1"},
      {"left:10%; top:10%; width:50%; height:50%", "40,30 200x150"},
  };
  std::string markup;
  for (size_t i = 0; i < std::size(cases); ++i) {
    markup += "<div id=cb" + std::to_string(i) +
              " style='position:relative; width:400px; height:300px; border:10px solid'>"
              "<div style='height:40px'></div><div id=box" +
              std::to_string(i) + " style='position:absolute; " + cases[i].style +
              "'>aa bbb</div></div>";
  }
  // In a right-to-left containing block: an over-constrained box recomputes its left, and its
  // static position is on the right.
  markup +=
      "<div id=rtl style='position:relative; direction:rtl; width:400px; height:300px'>"
      "<div id=over style='position:absolute; left:10px; right:10px; width:100px; height:1px'>"
      "</div><div id=st style='position:absolute; top:0'>aa bbb</div>"
      "<div id=squeezed style='position:absolute; left:0; right:0; width:500px; margin:0 auto;"
      " height:1px'></div></div>";
  Load(markup);
  EXPECT_EQ(
      Run("[over.offsetLeft, st.offsetLeft, st.getBoundingClientRect().width, squeezed.offsetLeft]"
          ".join()"),
      "290,340,60,-100");
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].style);
    const SubpixelRect rect = ById(("box" + std::to_string(i)).c_str())->AbsoluteBoundingBox();
    const SubpixelRect outer = ById(("cb" + std::to_string(i)).c_str())->AbsoluteBoundingBox();
    std::ostringstream out;
    out << (rect.x() - outer.x()).ToFloat() - 10 << "," << (rect.y() - outer.y()).ToFloat() - 10
        << " " << rect.width().ToFloat() << "x" << rect.height().ToFloat();
    EXPECT_EQ(out.str(), cases[i].rect);
  }
}

TEST_F(PositionedLayoutFrameTest, FixedBoxesAndBoxesWithoutPositionedAncestorsUseTheViewport) {
  Load(
      "<div style='margin:40px; height:100px'>"
      "<div id=fixed style='position:fixed; right:0; bottom:0; width:10px; height:10px'></div>"
      "<div id=abs style='position:absolute; left:5px; bottom:5px; width:10px; height:10px'>"
      "</div></div>");
  EXPECT_EQ(Rect("fixed"), "790,590 10x10");
  EXPECT_EQ(Rect("abs"), "5,585 10x10");
}

// A page taller than its view has a vertical scrollbar: a fixed box placed against the right
// edge of the viewport sits left of it, in the layout viewport less the scrollbar.
TEST_F(PositionedLayoutFrameTest, FixedBoxesUseTheViewportLessItsScrollbars) {
  Load(
      "<div id=fixed style='position:fixed; right:0; top:0; width:10px; height:10px'></div>"
      "<div id=wide style='position:fixed; left:0; right:0; top:20px; height:10px'></div>"
      "<div style='height:3000px'></div>");
  EXPECT_EQ(Run("[innerWidth, document.documentElement.clientWidth].join()"), "800,785");
  EXPECT_EQ(Run("[fixed.offsetLeft, wide.offsetWidth].join()"), "775,785");
}

TEST_F(PositionedLayoutFrameTest, AFixedBoxKeepsItsViewportPlaceInAScrolledPage) {
  Load(
      "<div id=fixed style='position:fixed; left:20px; top:30px; width:50px; height:40px'>"
      "<div id=inner style='position:absolute; left:5px; top:6px; width:5px; height:5px'></div>"
      "<span id=text>ab</span></div>"
      "<div id=abs style='position:absolute; left:20px; top:30px; width:5px; height:5px'></div>"
      "<div style='height:3000px'></div>");
  const char* kRects =
      "[fixed, inner, text, abs].map(e => { const r = e.getBoundingClientRect();"
      "  return r.left + ',' + r.top + ' ' + r.width + 'x' + r.height }).join(' | ')";
  EXPECT_EQ(Run(kRects), "20,30 50x40 | 25,36 5x5 | 20,30 20x10 | 20,30 5x5");
  // Scrolled by the page's script: what the fixed box holds stays put, the absolute box moves
  // up with the document.
  EXPECT_EQ(Run("scrollTo(0, 500); scrollY"), "500");
  EXPECT_EQ(Run(kRects), "20,30 50x40 | 25,36 5x5 | 20,30 20x10 | 20,-470 5x5");
  EXPECT_EQ(Run("[fixed.getClientRects()[0].top, text.getClientRects()[0].top].join()"), "30,30");
}

TEST_F(PositionedLayoutFrameTest, RelativeOffsetsMoveTheBoxButNotWhatFollows) {
  Load(
      "<div id=a style='position:relative; left:5px; top:-3px; height:20px'></div>"
      "<div id=b style='position:relative; right:7px; bottom:4px; height:20px'></div>"
      "<div id=c style='height:20px'></div>"
      "<div style='height:20px'><span id=s style='display:inline-block; position:relative;"
      " left:2px; top:3px; width:10px; height:10px'></span></div>");
  EXPECT_EQ(Rect("a"), "5,-3 800x20");
  EXPECT_EQ(Rect("b"), "-7,16 800x20");
  EXPECT_EQ(Rect("c"), "0,40 800x20");
  EXPECT_EQ(Run("[a.offsetLeft, a.offsetTop, s.offsetLeft, s.offsetTop].join()"), "5,-3,2,63");
  // A new offset moves the box again, from where the flow has it.
  Run("a.style.left = '9px'; s.style.top = '0'");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("[a.offsetLeft, a.offsetTop, s.offsetLeft, s.offsetTop].join()"), "9,-3,2,60");
}

TEST_F(PositionedLayoutFrameTest, RelativeOffsetsOfFloatsAndOverConstrainedOffsets) {
  Load(
      "<div style='width:100px'>"
      "<div id=f style='float:left; position:relative; left:5px; top:3px; width:20px;"
      " height:20px'></div><span id=t>aa</span></div>"
      "<div id=ltr style='width:100px; height:20px'>"
      "<div id=both style='position:relative; left:4px; right:9px; height:5px'></div></div>"
      "<div id=rtl style='direction:rtl; width:100px; height:20px'>"
      "<div id=rboth style='position:relative; left:4px; right:9px; height:5px'></div>"
      "<div id=rleft style='position:relative; left:4px; height:5px'></div>"
      "<div id=lbox style='direction:ltr; position:relative; left:4px; right:9px;"
      " height:5px'></div></div>");
  // The float moves; the text beside it stays beside the place it left.
  EXPECT_EQ(Rect("f"), "5,3 20x20");
  EXPECT_EQ(Run("t.getBoundingClientRect().left"), "20");
  // Both given: left wins in a left-to-right containing block, right in a right-to-left one,
  // whatever the box's own direction; one alone is taken as it is.
  EXPECT_EQ(Run("[both, rboth, rleft, lbox].map(e => e.getBoundingClientRect().left).join()"),
            "4,-9,4,-9");
}

// The ::first-line style of a block reaches the first line of the blocks that start it, down
// through first children in flow.
TEST_F(PositionedLayoutFrameTest, FirstLineStylesComeFromTheBlocksThatBeginTheLine) {
  Load(
      "<style>#outer::first-line { color: red } #own::first-line { color: blue }</style>"
      "<div id=outer><div id=first><p id=p>x</p></div><div id=second>y</div></div>"
      "<div id=plain><div id=plainchild>z</div></div>"
      "<div id=outer2 style='display:flow-root'><div id=fl style='float:left'>f</div></div>"
      "<div id=outer3><span style='display:inline-block' id=ib>i</span></div>"
      "<div id=own>o</div>");
  struct Case {
    const char* id;
    const char* source;
  } cases[] = {
      {"outer", "outer"},
      {"first", "outer"},
      {"p", "outer"},
      // Not the first child; no rules above; a float and an atomic inline box begin no line.
      {"second", "none"},
      {"plainchild", "none"},
      {"fl", "none"},
      {"ib", "none"},
      {"own", "own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    LayoutNode* box = ById(c.id)->GetLayoutBox();
    ASSERT_TRUE(box != nullptr && box->IsBlockContainer());
    const LayoutNode* expected =
        std::string(c.source) == "none" ? nullptr : ById(c.source)->GetLayoutBox();
    EXPECT_EQ(static_cast<BlockContainerBox*>(box)->FirstLineStyleSource(), expected);
  }
}

TEST_F(PositionedLayoutFrameTest, LinesAndBlocksFlowAroundFloats) {
  Load(
      "<div style='width:100px'>"
      "<div id=left style='float:left; width:30px; height:25px'></div>"
      "<div id=right style='float:right; width:20px; height:15px'></div>"
      "<span id=t>aa bb cc dd ee ff gg hh ii jj</span></div>");
  EXPECT_EQ(Rect("left"), "0,0 30x25");
  EXPECT_EQ(Rect("right"), "80,0 20x15");
  // Between the floats 50px ("aa bb", "cc dd"), then beside the left float only 70px ("ee ff"),
  // then the full width below it.
  EXPECT_EQ(Run("Array.from(t.getClientRects()).map(r => r.left + ',' + r.top + ',' + r.width)"
                ".join(' ')"),
            "30,0,50 30,10,50 30,20,50 0,30,80 0,40,20");
}

TEST_F(PositionedLayoutFrameTest, AWordThatDoesNotFitBesideFloatsGoesBelowThem) {
  Load(
      "<div style='width:100px'>"
      "<div style='float:left; width:50px; height:15px'></div>"
      "<div style='float:left; width:30px; height:25px'></div>"
      "<span id=t>aaa bb cccccccc</span></div>");
  // The floats leave 20px beside them until the second ends at 25px: "aaa" (30px) fits there
  // only below both.
  EXPECT_EQ(Run("Array.from(t.getClientRects()).map(r => r.left + ',' + r.top + ',' + r.width)"
                ".join(' ')"),
            "0,25,60 0,35,80");
}

TEST_F(PositionedLayoutFrameTest, ClearanceAndFormattingContextRoots) {
  Load(
      "<div id=root style='overflow:hidden; width:200px'>"
      "<div id=f1 style='float:left; width:50px; height:40px'></div>"
      "<div id=f2 style='float:right; width:50px; height:60px'></div>"
      "<div id=cl style='clear:left; height:5px'></div>"
      "<div id=cb style='clear:both; height:5px; margin-top:10px'></div>"
      "<div id=f3 style='float:left; width:180px; height:10px'></div>"
      "<div id=f4 style='float:left; width:50px; height:10px'></div>"
      "</div>");
  EXPECT_EQ(Rect("cl"), "0,40 200x5");
  EXPECT_EQ(Rect("cb"), "0,60 200x5");
  // A float that does not fit beside an earlier one goes below it.
  EXPECT_EQ(Rect("f3"), "0,65 180x10");
  EXPECT_EQ(Rect("f4"), "0,75 50x10");
  // The root grows to hold its floats.
  EXPECT_EQ(Rect("root"), "0,0 200x85");
}

TEST_F(PositionedLayoutFrameTest, FormattingContextRootsSitBesideFloatsOrBelowThem) {
  Load(
      "<div style='width:200px'>"
      "<div style='float:left; width:50px; height:30px'></div>"
      "<div style='float:right; width:20px; height:10px'></div>"
      "<div id=narrowed style='overflow:hidden; height:5px'></div>"
      "<div id=fits style='display:flow-root; width:100px; height:5px'></div>"
      "<div id=below style='overflow:hidden; width:160px; height:5px'></div>"
      "<div id=plain style='height:5px'></div></div>");
  // An auto-width root takes the room between the floats; one with a fixed width sits beside
  // them when it fits, else below them; a block that is no root runs under the floats.
  EXPECT_EQ(Rect("narrowed"), "50,0 130x5");
  EXPECT_EQ(Rect("fits"), "50,5 100x5");
  EXPECT_EQ(Rect("below"), "0,30 160x5");
  EXPECT_EQ(Rect("plain"), "0,35 200x5");
}

// Beside a float, only the border box of a block that keeps clear of floats must clear it: its
// start margin may lie over the float, and reaches past it when wider. An auto start margin
// stays whole beside the float. Each case: a float of 50px on the start side of a 200px block,
// then a formatting-context root, 100px wide unless the case says otherwise.
TEST_F(PositionedLayoutFrameTest, TheStartMarginOfARootBesideAFloatMayLieOverIt) {
  struct Case {
    const char* block;  // the block's own style
    const char* root;   // the root's margins
    int32_t left;       // its border box's left in the block
    int32_t width = 100;
  } cases[] = {
      {"", "margin-left:20px", 50},
      {"", "margin-left:80px", 80},
      {"", "margin-left:-10px", 50},
      {"", "margin:0 auto", 100},
      {"", "", 50},
      {"direction:rtl", "margin-right:20px", 50},
      {"direction:rtl", "margin-right:80px", 20},
      {"direction:rtl", "", 50},
      // An auto width takes the room its margins leave beside the float, where they lie over it.
      {"", "width:auto; margin-left:20px", 50, 150},
      {"", "width:auto; margin-left:80px", 80, 120},
      {"", "width:auto; margin-left:20px; margin-right:30px", 50, 120},
      {"direction:rtl", "width:auto; margin-right:80px", 0, 120},
      {"direction:rtl", "width:auto; margin-left:20px", 20, 130},
  };
  std::string markup;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    const std::string side = std::string(cases[i].block).empty() ? "left" : "right";
    markup += "<div id=b" + n + " style='display:flow-root; position:relative; width:200px; " +
              cases[i].block + "'><div style='float:" + side +
              "; width:50px; height:30px'></div><div id=r" + n +
              " style='overflow:hidden; width:100px; height:5px; " + cases[i].root +
              "'></div></div>";
  }
  Load(markup);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].block) + " " + cases[i].root);
    const std::string n = std::to_string(i);
    EXPECT_EQ(Run("[r" + n + ".offsetLeft, r" + n + ".offsetTop, r" + n + ".offsetWidth].join()"),
              std::to_string(cases[i].left) + ",0," + std::to_string(cases[i].width));
  }
}

TEST_F(PositionedLayoutFrameTest, FloatsThatFitNowhereStillFindAPlace) {
  Load(
      "<div style='width:100px'>"
      "<div id=wide style='float:left; width:150px; height:10px'></div>"
      "<div id=wider style='float:left; width:150px; height:10px'></div></div>"
      "<div style='clear:both; width:100px'>"
      "<div id=flat style='float:left; width:60px; height:0'></div>"
      "<div id=beside style='float:left; width:60px; height:5px'></div></div>");
  // Wider than the block: at its left edge, the second below the first.
  EXPECT_EQ(Rect("wide"), "0,0 150x10");
  EXPECT_EQ(Rect("wider"), "0,10 150x10");
  // A float of no height still takes one pixel of the room beside it.
  EXPECT_EQ(Rect("flat"), "0,20 60x0");
  EXPECT_EQ(Rect("beside"), "0,21 60x5");
}

TEST_F(PositionedLayoutFrameTest, FloatsHangIntoTheBlocksAfterTheirs) {
  Load(
      "<div style='width:100px'>"
      "<div><div id=f style='float:left; width:40px; height:30px'></div>x</div>"
      "<div><span id=t>aa bb</span></div></div>");
  EXPECT_EQ(Rect("f"), "0,0 40x30");
  // The second block's line still sits beside the float of the first.
  EXPECT_EQ(Run("Array.from(t.getClientRects()).map(r => r.left + ',' + r.top).join(' ')"),
            "40,10");
}

// Floats and absolutely positioned boxes met among the text of a 100px block, each case in a
// block of its own. A float goes at the top of the line it is met on when it fits beside what
// the line holds so far (the line's content moving aside), else at the top of the next line;
// an absolute box with auto offsets sits where it is met on its line, at the line's top. In
// the markup, `F(side width height)` is a float with id x and `A` an absolute 5x5 box with id x.
TEST_F(PositionedLayoutFrameTest, FloatsAndAbsoluteBoxesAmongTextSitAtTheirPlaceOnTheLine) {
  struct Case {
    const char* style;   // the block's own
    const char* markup;  // its content
    const char* rect;    // x's margin box in the block
    const char* lines;   // the block's lines, "x,y,width"
  } cases[] = {
      // At a break opportunity, beside "aaa": the line starts after it, and so does the next
      // one beside it.
      {"", "aaa F(left 20 20)bbb ccc ddd", "0,0 20x20", "20,0,70 20,10,70"},
      // No room beside "aaa bbb": below the line; "ccc" goes there beside it.
      {"", "aaa bbb F(left 50 10)ccc", "0,10 50x10", "0,0,70 50,10,30"},
      // No room beside "aaa", yet the words after it still fit on the line above it.
      {"", "aaa F(left 80 10)bb cc", "0,10 80x10", "0,0,90"},
      // Inside a word, which cannot leave the line without it: beside the whole word, or below
      // the line when the word leaves too little room.
      {"", "aaaF(right 20 10)bbb ccc", "80,0 20x10", "0,0,60 0,10,30"},
      {"", "aaaaaaaF(left 40 10)bbb", "0,10 40x10", "0,0,100"},
      // Met on the second line: no higher than it, and the first line keeps its place.
      {"", "aaaaaaa bbbF(left 20 10)cc", "0,10 20x10", "0,0,70 20,10,50"},
      // Right to left, its start side on the right.
      {"direction:rtl", "aaa F(right 20 20)bbb ccc ddd", "80,0 20x20", "10,0,70 10,10,70"},
      // Absolute boxes: inside a word, with the word after a break opportunity that wraps, on
      // the second line, after the last word, after a forced break, on a centred line and
      // beside a float.
      {"", "aaa bbAcc", "60,0 5x5", "0,0,80"},
      {"", "aaaaaaa Abbbbb", "0,10 5x5", "0,0,70 0,10,50"},
      {"", "aaaaaaa bbAb", "20,10 5x5", "0,0,70 0,10,30"},
      {"", "aaa A", "30,0 5x5", "0,0,30"},
      {"", "aaa<br>A", "0,10 5x5", "0,0,30"},
      {"text-align:center", "aaAaa", "50,0 5x5", "30,0,40"},
      {"", "<span style='float:left; width:30px; height:10px'></span>aaA", "50,0 5x5", "30,0,20"},
      // Inside an inline box, beside the float all the same.
      {"", "<span style='float:left; width:30px; height:10px'></span><span>aa A</span>", "50,0 5x5",
       "30,0,20"},
      {"", "<span style='float:left; width:30px; height:10px'></span><span>a<b>aA</b></span>",
       "50,0 5x5", "30,0,20"},
      // Right to left the box's right edge goes to the point: after "aaa bb" in the text's
      // own left-to-right order, or further left when the letters themselves run right to
      // left.
      {"direction:rtl", "aaa bbAcc", "75,0 5x5", "20,0,80"},
      {"direction:rtl", "<span style='unicode-bidi:bidi-override'>aaa bbAcc</span>", "35,0 5x5",
       "20,0,80"},
  };
  auto expand = [](const std::string& markup, size_t index) {
    const std::string id = "x" + std::to_string(index);
    std::string out;
    for (size_t i = 0; i < markup.size(); ++i) {
      if (markup.compare(i, 2, "F(") == 0) {
        const size_t close = markup.find(')', i);
        std::istringstream args(markup.substr(i + 2, close - i - 2));
        std::string side, width, height;
        args >> side >> width >> height;
        out += "<span id=" + id + " style='float:" + side + "; width:" + width +
               "px; height:" + height + "px'></span>";
        i = close;
      } else if (markup[i] == 'A') {
        out += "<span id=" + id + " style='position:absolute; width:5px; height:5px'></span>";
      } else {
        out += markup[i];
      }
    }
    return out;
  };
  std::string markup;
  for (size_t i = 0; i < std::size(cases); ++i) {
    markup += "<div id=c" + std::to_string(i) +
              " style='display:flow-root; position:relative; width:100px; " + cases[i].style +
              "'>" + expand(cases[i].markup, i) + "</div>";
  }
  Load(markup);
  // x's border box in its block.
  auto rect_in_block = [this](size_t i) {
    const SubpixelRect outer = ById(("c" + std::to_string(i)).c_str())->AbsoluteBoundingBox();
    const SubpixelRect rect = ById(("x" + std::to_string(i)).c_str())->AbsoluteBoundingBox();
    std::ostringstream out;
    out << (rect.x() - outer.x()).ToFloat() << "," << (rect.y() - outer.y()).ToFloat() << " "
        << rect.width().ToFloat() << "x" << rect.height().ToFloat();
    return out.str();
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].style) + " " + cases[i].markup);
    Element* block = ById(("c" + std::to_string(i)).c_str());
    EXPECT_EQ(rect_in_block(i), cases[i].rect);
    std::ostringstream lines;
    const runtime_base::LineBoxSequence* sequence = block->GetLayoutBox()->line_boxes();
    ASSERT_NE(sequence, nullptr);
    for (const runtime_base::RootLineBox& line : sequence->lines()) {
      if (lines.tellp() > 0) lines << " ";
      lines << line.rect.x().ToFloat() << "," << line.rect.y().ToFloat() << ","
            << line.rect.width().ToFloat();
    }
    EXPECT_EQ(lines.str(), cases[i].lines);
  }
  // Scripts see the same place.
  EXPECT_EQ(Run("[x7.offsetLeft, x7.offsetTop, x9.offsetLeft, x9.offsetTop].join()"), "60,0,20,10");
  // Longer text before them moves them along: the box along its line, the float met inside a
  // word down below the line the word no longer shares with it.
  Run("c7.firstChild.data = 'aaaa bb'; c3.firstChild.data = 'aaaaaaa'");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("[x7.offsetLeft, x7.offsetTop].join()"), "70,0");
  EXPECT_EQ(rect_in_block(3), "80,10 20x10");
}

TEST_F(PositionedLayoutFrameTest, FloatsAndIntrinsicWidthKeywordsFitTheirContent) {
  Load(
      "<div style='width:300px'>"
      "<div id=float style='float:left'>aa bbb<div style='width:70px; height:1px'></div></div>"
      "</div><div style='clear:both'></div>"
      "<div id=min style='width:min-content'>aa bbb</div>"
      "<div id=max style='width:max-content'>aa bbb</div>"
      "<div id=fit style='width:fit-content; padding:0 2px'>aa bbb</div>"
      "<div style='width:40px'><div id=narrow style='float:left'>aa bbb cc</div></div>");
  EXPECT_EQ(Rect("float"), "0,0 70x11");
  EXPECT_EQ(Rect("min"), "0,11 30x20");
  EXPECT_EQ(Rect("max"), "0,31 60x10");
  EXPECT_EQ(Rect("fit"), "0,41 64x10");
  // Less room than the widest line: the room, down to the widest word.
  EXPECT_EQ(Rect("narrow"), "0,51 40x30");
}

// The preferred widths of block children: a float wrapped around them is as wide as their
// max-content width with room to spare and as their min-content width with none. A block that
// keeps clear of floats sits beside the floats before it, its own margin reaching under them;
// a block in flow overlaps them; a block sized to an intrinsic width contributes it whole.
// Text is "aa bbb": 30px at its narrowest, 60px on one line. Each float's content starts with
// an empty block, so the floats are children of the float beside the blocks.
TEST_F(PositionedLayoutFrameTest, BlockChildrenContributeBesideTheFloatsBeforeThem) {
  struct Case {
    const char* content;  // the float's content; L(w) and R(w) stand for floats of width w
    int32_t max;          // the float's width in a 300px block
    int32_t min;          // and in a block of no width
  } cases[] = {
      {"L(50)<div style='overflow:hidden'>aa bbb</div>", 110, 50},
      {"L(50)R(40)<div style='display:flow-root'>aa bbb</div>", 150, 50},
      {"L(50)<div>aa bbb</div>", 60, 50},
      // Its start margin overlaps a wider float, goes past a narrower one, pulls in a negative.
      {"L(50)<div style='overflow:hidden; margin-left:20px'>aa bbb</div>", 110, 50},
      {"L(50)<div style='overflow:hidden; margin-left:80px'>aa bbb</div>", 140, 110},
      {"L(50)<div style='overflow:hidden; margin-left:-10px'>aa bbb</div>", 100, 50},
      // Percentages and auto count nothing.
      {"L(50)<div style='overflow:hidden; margin-left:10%; margin-right:auto'>aa bbb</div>", 110,
       50},
      // Clearing the float: below it, not beside it.
      {"L(50)<div style='overflow:hidden; clear:left'>aa bbb</div>", 60, 50},
      {"L(50)<div style='overflow:hidden; clear:right'>aa bbb</div>", 110, 50},
      // The floats after a block in flow start again beside each other.
      {"L(50)<div>aa</div>L(20)R(30)", 50, 50},
      // Right to left the start margin is on the right.
      {"<div style='direction:rtl'><div></div>R(50)<div style='overflow:hidden; "
       "margin-right:80px'>aa bbb"
       "</div></div>",
       140, 110},
      {"<div style='direction:rtl'><div></div>R(50)<div style='overflow:hidden; "
       "margin-left:80px'>aa bbb"
       "</div></div>",
       190, 110},
      // A float that comes first in a block stays beside the block after it.
      {"<div>L(50)<div style='overflow:hidden'>aa bbb</div></div>", 110, 50},
      // Intrinsic width keywords.
      {"<div style='width:max-content'>aa bbb</div>", 60, 60},
      {"<div style='width:min-content'>aa bbb</div>", 30, 30},
      // A marquee scrolling sideways may be narrower than its content; one scrolling up or
      // down may not.
      {"<marquee style='display:block'>aa bbb</marquee>", 60, 0},
      {"<marquee style='display:block' direction=sideways>aa bbb</marquee>", 60, 0},
      {"<marquee style='display:block' direction=UP>aa bbb</marquee>", 60, 30},
      {"<marquee style='display:block' direction=down>aa bbb</marquee>", 60, 30},
      // A block set in columns is as wide as its own height computation makes it.
      {"<div style='writing-mode:vertical-rl; width:40px'>aa</div>", 40, 40},
  };
  auto expand = [](std::string content) {
    for (size_t at; (at = content.find_first_of("LR")) != std::string::npos;) {
      if (content[at + 1] != '(') break;
      const size_t close = content.find(')', at);
      const std::string side = content[at] == 'L' ? "left" : "right";
      content.replace(at, close + 1 - at,
                      "<div style='float:" + side + "; width:" +
                          content.substr(at + 2, close - at - 2) + "px; height:5px'></div>");
    }
    return content;
  };
  std::string markup;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    const std::string content = "<div></div>" + expand(cases[i].content);
    markup += "<div style='width:300px'><div id=max" + n + " style='float:left'>" + content +
              "</div></div><div style='width:0'><div id=min" + n + " style='float:left'>" +
              content + "</div></div><div style='clear:both'></div>";
  }
  Load(markup);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].content);
    const std::string n = std::to_string(i);
    EXPECT_EQ(Run("max" + n + ".offsetWidth"), std::to_string(cases[i].max));
    EXPECT_EQ(Run("min" + n + ".offsetWidth"), std::to_string(cases[i].min));
  }
}

TEST_F(PositionedLayoutFrameTest, ScriptsMoveBoxesInAndOutOfTheFlow) {
  Load(
      "<div id=outer style='position:relative; height:100px'>"
      "<div id=a style='height:10px'></div>"
      "<div id=child style='position:absolute; left:20px; top:10px; width:5px; height:5px'>"
      "</div><div id=after style='height:10px'></div></div>");
  auto relayout = [this] {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  };
  // A new offset moves the box alone.
  Run("child.style.left = '30px'; child.style.top = '40px'");
  relayout();
  EXPECT_EQ(Run("[child.offsetLeft, child.offsetTop, after.offsetTop].join()"), "30,40,10");
  // Back in the flow it takes room again; out of it once more, it leaves the room.
  auto container_of_child = [this] {
    return BlockContainerBox::OutOfFlowContainerOf(
        static_cast<BoxLayoutNode*>(ById("child")->GetLayoutBox()));
  };
  EXPECT_EQ(container_of_child(), ById("outer")->GetLayoutBox());
  Run("child.style.position = 'static'");
  relayout();
  EXPECT_EQ(Run("[child.offsetLeft, child.offsetTop, after.offsetTop].join()"), "0,10,15");
  EXPECT_EQ(container_of_child(), nullptr);
  Run("child.style.position = 'absolute'");
  relayout();
  EXPECT_EQ(Run("[child.offsetLeft, child.offsetTop, after.offsetTop].join()"), "30,40,10");
  EXPECT_EQ(container_of_child(), ById("outer")->GetLayoutBox());
  // A new containing block: the positioned parent loses its position.
  Run("outer.style.position = 'static'; outer.style.marginTop = '7px'");
  relayout();
  EXPECT_EQ(Run("[child.offsetLeft, child.offsetTop, child.offsetParent.tagName].join()"),
            "30,40,BODY");
  EXPECT_EQ(container_of_child(), frame_->document()->layout_view());
  // A box that goes leaves no trace behind.
  Run("child.remove()");
  relayout();
  EXPECT_EQ(Run("after.offsetTop"), "17");
}

TEST_F(PositionedLayoutFrameTest, BoxesTakenOverByANewContainingBlockLayOutAgainstIt) {
  // The absolute and fixed boxes sit below a block in flow between them and the block whose
  // style changes, so only the registration brings them to it.
  Load(
      "<div id=outer style='margin-left:30px; margin-top:20px'><div style='padding-top:5px'>"
      "<div id=abs style='position:absolute; left:20px; top:10px; width:5px; height:5px'></div>"
      "<div id=fixed style='position:fixed; left:2px; top:3px; width:5px; height:5px'></div>"
      "<div style='height:40px'></div></div></div>");
  auto relayout = [this] {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  };
  auto container_of = [this](const char* id) {
    return BlockContainerBox::OutOfFlowContainerOf(
        static_cast<BoxLayoutNode*>(ById(id)->GetLayoutBox()));
  };
  LayoutNode* outer = ById("outer")->GetLayoutBox();
  LayoutNode* view = frame_->document()->layout_view();
  EXPECT_EQ(Rect("abs"), "20,10 5x5");
  // Positioned: the absolute box moves into its set, the fixed one stays with the viewport.
  Run("outer.style.position = 'relative'");
  relayout();
  EXPECT_EQ(container_of("abs"), outer);
  EXPECT_EQ(container_of("fixed"), view);
  EXPECT_EQ(Rect("abs"), "50,30 5x5");
  EXPECT_EQ(Run("abs.offsetParent.id"), "outer");
  // Static again: back to the viewport.
  Run("outer.style.position = 'static'");
  relayout();
  EXPECT_EQ(container_of("abs"), view);
  EXPECT_EQ(Rect("abs"), "20,10 5x5");
  // A transform makes the block the containing block of both; without it they go back.
  Run("outer.style.transform = 'translateX(0px)'");
  relayout();
  EXPECT_EQ(container_of("abs"), outer);
  EXPECT_EQ(container_of("fixed"), outer);
  EXPECT_EQ(Rect("fixed"), "32,23 5x5");
  Run("outer.style.transform = 'none'");
  relayout();
  EXPECT_EQ(container_of("abs"), view);
  EXPECT_EQ(container_of("fixed"), view);
  EXPECT_EQ(Rect("fixed"), "2,3 5x5");
  // An absolute block moving to fixed hands its own absolute descendants over to itself as
  // before; a block destroyed with its set leaves none of its boxes registered.
  Run("outer.style.position = 'absolute'");
  relayout();
  EXPECT_EQ(container_of("abs"), outer);
  EXPECT_EQ(container_of("outer"), view);
  Run("outer.style.position = 'fixed'");
  relayout();
  EXPECT_EQ(container_of("abs"), outer);
  EXPECT_EQ(container_of("outer"), view);
  const BoxLayoutNode* abs_box = static_cast<BoxLayoutNode*>(ById("abs")->GetLayoutBox());
  Run("outer.remove()");
  relayout();
  EXPECT_EQ(BlockContainerBox::OutOfFlowContainerOf(abs_box), nullptr);
}

// The root's overflow, or the body's when the root's is visible, is the viewport's: that box
// does not clip itself, does not scroll and is no formatting-context root.
TEST_F(PositionedLayoutFrameTest, TheViewportTakesTheOverflowOfTheRootOrTheBody) {
  Load(
      "<style>body { overflow: hidden; height: 20px }</style>"
      "<div id=f style='float:left; width:10px; height:50px'></div>"
      "<div id=tall style='height:50px'></div>");
  auto relayout = [this] {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  };
  Document* document = frame_->document();
  auto clips = [](Element* element) {
    return static_cast<BoxLayoutNode*>(element->GetLayoutBox())->ClipsOverflow();
  };
  auto hit = [this](int32_t x, int32_t y) {
    HitTestResult result = HitTestFrameAtContentPoint(
        *frame_, {SubpixelLength::FromInt(x), SubpixelLength::FromInt(y)}, 0x2);
    return result.inner_node();
  };
  EXPECT_FALSE(clips(document->Body()));
  EXPECT_FALSE(clips(document->documentElement()));
  // What reaches past the body shows and is hit; the body scrolls nothing of its own, and the
  // float inside it stays out of its height (no formatting-context root).
  EXPECT_EQ(hit(20, 40), static_cast<Node*>(ById("tall")));
  EXPECT_EQ(Run("document.body.scrollTop = 10; document.body.scrollTop"), "0");
  EXPECT_EQ(Rect("tall"), "0,0 800x50");
  EXPECT_EQ(Run("document.body.getBoundingClientRect().height"), "20");
  // Once the root's overflow is not visible, it is the viewport's and the body clips its own.
  Run("document.documentElement.style.overflow = 'hidden'");
  relayout();
  EXPECT_FALSE(clips(document->documentElement()));
  EXPECT_TRUE(clips(document->Body()));
  EXPECT_EQ(hit(20, 40), static_cast<Node*>(document->documentElement()));
  EXPECT_EQ(Run("document.body.scrollTop = 10; document.body.scrollTop"), "10");
  // A root with overflow visible again gives the body's back to the viewport.
  Run("document.documentElement.style.overflow = ''");
  relayout();
  EXPECT_FALSE(clips(document->Body()));
  EXPECT_EQ(Run("document.body.scrollTop"), "0");
  EXPECT_EQ(hit(20, 40), static_cast<Node*>(ById("tall")));
}

// A right-to-left box that scrolls starts at its right end: scripts read the position from the
// left end of its overflow, which reaches past its left side.
TEST_F(PositionedLayoutFrameTest, ARightToLeftScrollerReachesItsOverflowOnTheLeft) {
  Load(
      // Tall enough for its horizontal scrollbar below the content: it needs no vertical one.
      "<div id=r style='direction:rtl; overflow:auto; width:100px; height:40px;"
      " border-left:4px solid'><div id=wide style='width:300px; height:10px'>"
      "<div id=mark style='float:left; width:5px; height:5px'></div></div></div>");
  auto left_of_wide = [this] {
    return Run("wide.getBoundingClientRect().left - r.getBoundingClientRect().left - 4");
  };
  EXPECT_EQ(Run("[r.scrollWidth, r.clientWidth, r.scrollLeft].join()"), "300,100,200");
  EXPECT_EQ(left_of_wide(), "-200");
  struct Case {
    const char* script;
    const char* left;  // scrollLeft after it
    const char* wide;  // the wide child's left in the client area
  } cases[] = {
      {"r.scrollLeft = 0", "0", "0"},     {"r.scrollLeft = 50", "50", "-50"},
      {"r.scrollBy(10, 0)", "60", "-60"}, {"r.scrollTo({left: 1000})", "200", "-200"},
      {"r.scrollLeft = -30", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(Run("r.scrollLeft"), c.left);
    EXPECT_EQ(left_of_wide(), c.wide);
  }
  // Scrolling into view reaches the left end too.
  EXPECT_EQ(Run("r.scrollLeft = 200; mark.scrollIntoView(); r.scrollLeft"), "0");
  // A box that hides its overflow takes scripts' scrolling only when its style makes it
  // editable.
  Run("r.style.overflow = 'hidden'");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  auto* box = static_cast<BoxLayoutNode*>(ById("r")->GetLayoutBox());
  EXPECT_FALSE(box->AcceptsScriptScrolling());
  Run("r.style.cssText += '; -webkit-user-modify: read-write'");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  box = static_cast<BoxLayoutNode*>(ById("r")->GetLayoutBox());
  EXPECT_TRUE(box->AcceptsScriptScrolling());
  EXPECT_TRUE(box->HasScrollableOverflowArea());
  // Scrolled all the way left, the child's left end is under the box's left edge.
  HitTestResult result = HitTestFrameAtContentPoint(
      *frame_, {SubpixelLength::FromInt(6), SubpixelLength::FromInt(5)}, 0x2);
  EXPECT_EQ(result.inner_node(), static_cast<Node*>(ById("wide")));
}

TEST_F(PositionedLayoutFrameTest, MovingAnAbsoluteBoxLaysOutNothingInFlow) {
  Load(
      "<div id=outer style='position:relative'><div>in flow</div>"
      "<div id=child style='position:absolute; left:20px; top:10px'>moved</div></div>");
  TraceReader trace;
  trace.Start("kiln.layout,kiln.layout.statistics");
  Run("child.style.left = '40px'");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  const FrameView::LayoutStatistics* statistics = view_->layout_statistics();
  ASSERT_NE(statistics, nullptr);
  // A new offset only moves the box: its containing block takes the simplified pass (it is not
  // counted), the blocks above it pass over their clean children, and the block in flow and
  // its text are left alone. The moved box keeps its size, so it is only moved (not counted)
  // and its text is not laid out again. Counted: the view (out of flow itself), the root and
  // the body.
  const int32_t* counts = statistics->counters.values;
  EXPECT_EQ(counts[kLayoutStatNodes], 3);
  EXPECT_EQ(counts[kLayoutStatOutOfFlow], 1);
  EXPECT_EQ(counts[kLayoutStatTextCharacters], 0);
  trace.Finish();
  EXPECT_EQ(Run("child.offsetLeft"), "40");
}

// A box whose offsets changed is only moved while its size at the new place stays what it was,
// or nothing inside depends on a new height; otherwise it is laid out again. The text inside
// shows which: it is laid out (and counted) only by a layout of the box.
TEST_F(PositionedLayoutFrameTest, MovedBoxesAreLaidOutAgainOnlyWhenTheirSizeMayChange) {
  struct Case {
    const char* script;
    const char* id;
    const char* rect;
    int32_t text_characters;  // laid out by the pass after the script
  } cases[] = {
      // The shrink-to-fit width still fits its text: moved alone.
      {"fit.style.left = '5px'", "fit", "5,0 90x10", 0},
      // Less room than the text's width: a narrower box whose text wraps.
      {"fit.style.left = '50px'", "fit", "50,0 50x20", 9},
      // A new height between two offsets, nothing inside depending on it: moved and resized.
      {"tall.style.top = '30px'", "tall", "0,30 20x60", 0},
      // A new height that a child's percentage height follows: laid out again.
      {"percent.style.top = '30px'", "percent-child", "0,30 20x30", 1},
  };
  Load(
      "<div style='position:relative; width:100px; height:100px'>"
      "<div id=fit style='position:absolute; left:0; top:0'>aaaa bbbb</div>"
      "<div id=tall style='position:absolute; left:0; top:10px; bottom:10px; width:20px'>"
      "<div style='height:5px'>x</div></div>"
      "<div id=percent style='position:absolute; left:0; top:10px; bottom:10px; width:20px'>"
      "<div id=percent-child style='height:50%'>y</div></div></div>");
  EXPECT_EQ(Rect("percent-child"), "0,10 20x40");
  // Each case in turn, on the page the cases before left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TraceReader trace;
    trace.Start("kiln.layout,kiln.layout.statistics");
    Run(c.script);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
    const FrameView::LayoutStatistics* statistics = view_->layout_statistics();
    ASSERT_NE(statistics, nullptr);
    EXPECT_EQ(statistics->counters.values[kLayoutStatTextCharacters], c.text_characters);
    trace.Finish();
    EXPECT_EQ(Rect(c.id), c.rect);
  }
}

// Boxes that need no layout are put back where their containing block placed them when the
// blocks in flow between them move, and follow their static position when it moves.
// An absolute box among block children starts below the margin pending before it, which still
// collapses with what follows and adds nothing to the block; where that margin may collapse
// through the block's top, the box starts at the block's top. Each case is the content of a
// relatively positioned block (no formatting-context root) after a 10px block.
TEST_F(PositionedLayoutFrameTest, AbsoluteBoxesAmongBlocksStartBelowThePendingMargin) {
  struct Case {
    const char* content;  // 'A' stands for the absolute box
    int32_t top;          // its offsetTop in the block
    int32_t height;       // the block's offsetHeight
    int32_t block_top;    // the block's offsetTop in the page
  } cases[] = {
      {"<div style='height:10px; margin-bottom:20px'></div>A<div style='height:5px'></div>", 30, 35,
       10},
      {"<div style='height:10px; margin-bottom:20px'></div>A", 30, 10, 10},
      {"<div style='height:10px; margin-bottom:20px'></div>A<div style='margin-top:-5px'>"
       "</div><div style='height:5px'></div>",
       30, 30, 10},
      {"A<div style='margin-top:20px; height:5px'></div>", 0, 5, 30},
      {"<div style='margin-bottom:20px'></div>A<div style='height:5px'></div>", 0, 5, 30},
  };
  std::string markup;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    std::string content = cases[i].content;
    content.replace(content.find('A'), 1,
                    "<div id=a" + n + " style='position:absolute; width:5px; height:5px'></div>");
    markup += "<div style='display:flow-root'><div style='height:10px'></div><div id=c" + n +
              " style='position:relative'>" + content + "</div></div>";
  }
  Load(markup);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].content);
    const std::string n = std::to_string(i);
    EXPECT_EQ(Run("[a" + n + ".offsetTop, c" + n + ".offsetHeight, c" + n + ".offsetTop - c" + n +
                  ".parentNode.offsetTop].join()"),
              std::to_string(cases[i].top) + "," + std::to_string(cases[i].height) + "," +
                  std::to_string(cases[i].block_top));
  }
}

TEST_F(PositionedLayoutFrameTest, OutOfFlowBoxesFollowTheFlowAboveThem) {
  Load(
      "<div style='position:relative; width:100px'><div id=spacer style='height:10px'></div>"
      "<div><div id=offset style='position:absolute; left:5px; top:5px; width:5px; height:5px'>"
      "</div><div id=static style='position:absolute; width:5px; height:5px'></div></div>"
      "<div id=abs style='position:absolute; left:40px; top:40px; width:30px; height:30px'>"
      "<div style='height:7px'></div>"
      "<div id=fixed style='position:fixed; width:5px; height:5px'></div></div></div>");
  EXPECT_EQ(Rect("offset"), "5,5 5x5");
  EXPECT_EQ(Rect("static"), "0,10 5x5");
  EXPECT_EQ(Rect("fixed"), "40,47 5x5");
  Run("spacer.style.height = '30px'");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  EXPECT_EQ(Rect("offset"), "5,5 5x5");
  EXPECT_EQ(Rect("static"), "0,30 5x5");
  // A fixed box at its static position moves with the absolute box it sits in.
  Run("abs.style.left = '60px'; abs.style.top = '20px'");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  EXPECT_EQ(Rect("abs"), "60,20 30x30");
  EXPECT_EQ(Rect("fixed"), "60,27 5x5");
}

// A fixed box at its static position is marked for layout when the absolutely positioned box it
// sits in moved it; a relatively positioned ancestor does not count.
TEST_F(PositionedLayoutFrameTest, FixedBoxesFollowOnlyAbsoluteAncestors) {
  struct Case {
    const char* ancestor_style;
    bool marked;
  } cases[] = {
      {"position:absolute; left:10px; top:10px; width:50px", true},
      {"position:relative; left:10px", false},
      {"", false},
  };
  std::string markup;
  for (size_t i = 0; i < std::size(cases); ++i) {
    markup += "<div id=ancestor" + std::to_string(i) + " style='" + cases[i].ancestor_style +
              "'><div id=fixed" + std::to_string(i) +
              " style='position:fixed; width:5px; height:5px'></div></div>";
  }
  Load(markup);
  auto* view = static_cast<BlockContainerBox*>(frame_->document()->layout_view());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.ancestor_style);
    auto* fixed =
        static_cast<BoxLayoutNode*>(ById(("fixed" + std::to_string(i)).c_str())->GetLayoutBox());
    auto* ancestor =
        static_cast<BoxLayoutNode*>(ById(("ancestor" + std::to_string(i)).c_str())->GetLayoutBox());
    ASSERT_EQ(BlockContainerBox::OutOfFlowContainerOf(fixed), view);
    ASSERT_FALSE(fixed->NeedsLayout());
    // Unmoved, nothing to do.
    view->MarkMovedFixedDescendant(fixed);
    EXPECT_FALSE(fixed->NeedsLayout());
    ancestor->geometry().frame_rect.location.first += SubpixelLength::FromInt(20);
    view->MarkMovedFixedDescendant(fixed);
    EXPECT_EQ(fixed->SelfNeedsLayout(), c.marked);
    ancestor->geometry().frame_rect.location.first -= SubpixelLength::FromInt(20);
    fixed->SetFlagA(LayoutNode::kNeedsLayoutMask, false);
  }
}

TEST_F(PositionedLayoutFrameTest, OutOfFlowBoxesAreLaidOutOnlyDuringLayout) {
  Load("<div id=abs style='position:absolute; width:5px; height:5px'></div>");
  auto* view = static_cast<BlockContainerBox*>(frame_->document()->layout_view());
  auto* abs = static_cast<BoxLayoutNode*>(ById("abs")->GetLayoutBox());
  EXPECT_DEATH(
      view->LayOutOutOfFlowDescendant(abs, false, BlockContainerBox::kLayOutChangedOutOfFlow),
      "only while their document is in layout");
}

// In a quirks-mode document a block with an auto height passes its children's percentage heights
// on to the block above: a new height there reaches them, however deep they sit, through the
// set of boxes registered with that block.
TEST_F(PositionedLayoutFrameTest, PercentageHeightsFollowTheBlockTheyResolveAgainst) {
  frame_ = NewFrame("https", "a.example");
  ShowPage(
      "<style>body { margin: 0; font-size: 10px; line-height: 10px }</style>"
      "<div id=outer style='height:100px'><div id=middle><div id=inner style='height:50%'>"
      "</div></div></div><div id=other style='height:40px'></div>");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  auto block = [this](const char* id) {
    return static_cast<BlockContainerBox*>(ById(id)->GetLayoutBox());
  };
  BoxLayoutNode* inner = block("inner");
  EXPECT_EQ(Rect("inner"), "0,0 800x50");
  const TrackedBoxSet* registered = block("outer")->PercentHeightDescendants();
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->ToVector(), std::vector<BoxLayoutNode*>{inner});
  Run("outer.style.height = '200px'");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  EXPECT_EQ(Rect("inner"), "0,0 800x100");
  // A box sits in one set: registering it with another block takes it out of the first.
  block("other")->RegisterPercentHeightBox(inner);
  EXPECT_EQ(block("outer")->PercentHeightDescendants(), nullptr);
  EXPECT_EQ(inner->rare_data()->percent_height_container, block("other"));
  block("outer")->RegisterPercentHeightBox(inner);
  block("outer")->RegisterPercentHeightBox(inner);
  EXPECT_EQ(block("other")->PercentHeightDescendants(), nullptr);
  EXPECT_EQ(block("outer")->PercentHeightDescendants()->size(), 1u);
  // A box that goes leaves its set.
  BlockContainerBox* outer = block("outer");
  Run("inner.remove()");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  EXPECT_EQ(outer->PercentHeightDescendants(), nullptr);
}

// Which blocks keep clear of a left float (and sit beside it, narrowed when their width is auto)
// and which run under it. Each case sits in a wrapper 20px tall below the one before.
TEST_F(PositionedLayoutFrameTest, ThematicBreaksCaptionsAndRootsKeepClearOfFloats) {
  struct Case {
    const char* tag_and_style;  // the element under test, its id added
    const char* end_tag;
    int32_t x;
    int32_t width;
  } cases[] = {
      {"div style='height:5px'", "</div>", 0, 800},
      {"div style='display:flow-root; height:5px'", "</div>", 50, 750},
      {"hr style='overflow:visible; margin:0; border:0; height:5px'", "", 50, 750},
      // A legend's auto width fits its content (none here) and its default side padding.
      {"legend style='height:5px'", "</legend>", 50, 4},
      // Paint and layout containment keep floats out; size and style containment alone do not.
      {"div style='contain:paint; height:5px'", "</div>", 50, 750},
      {"div style='contain:layout; height:5px'", "</div>", 50, 750},
      {"div style='contain:content; height:5px'", "</div>", 50, 750},
      {"div style='contain:size; height:5px'", "</div>", 0, 800},
      // Keeps clear of the float but keeps its own width.
      {"div style='overflow:hidden; width:50%; height:5px'", "</div>", 50, 400},
      // Images and form controls are replaced content, whatever their display.
      {"img style='display:block; width:30px; height:5px'", "", 50, 30},
      {"input style='display:block; width:30px; height:5px; padding:0; border:0'", "", 50, 30},
  };
  std::string markup;
  for (size_t i = 0; i < std::size(cases); ++i) {
    markup +=
        "<div style='display:flow-root'><div style='float:left; width:50px; height:20px'>"
        "</div><" +
        std::string(cases[i].tag_and_style) + " id=t" + std::to_string(i) + ">" + cases[i].end_tag +
        "</div>";
  }
  Load(markup);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].tag_and_style);
    EXPECT_EQ(Rect(("t" + std::to_string(i)).c_str()), std::to_string(cases[i].x) + "," +
                                                           std::to_string(20 * i) + " " +
                                                           std::to_string(cases[i].width) + "x5");
  }
}

TEST_F(PositionedLayoutFrameTest, HitTestsFindPositionedBoxesScrolledContentAndPassThrough) {
  Load(
      "<div id=under style='height:40px'></div>"
      "<div id=over style='position:absolute; left:0; top:0; width:20px; height:20px'></div>"
      "<div id=none style='position:absolute; left:30px; top:0; width:20px; height:20px;"
      " pointer-events:none'><div id=inner style='pointer-events:auto; height:5px'></div></div>"
      "<div id=hidden style='position:absolute; left:60px; top:0; width:20px; height:20px;"
      " visibility:hidden'></div>"
      "<div id=s style='overflow:hidden; height:20px'><div style='height:30px'></div>"
      "<div id=deep style='height:30px'></div></div>"
      "<div id=framed style='overflow:hidden; height:20px; border:5px solid'>"
      "<div id=tall style='height:40px'></div></div>");
  Run("s.scrollTop = 25");
  struct Case {
    int32_t x, y;
    uint32_t flags;
    const char* id;
  } cases[] = {
      // A positioned box later in the tree lies over the block in flow.
      {5, 5, 0, "over"},
      // pointer-events: none lets the point through, unless the request ignores it; its child
      // takes the point again.
      {35, 10, 0, "under"},
      {35, 10, 0x400, "none"},
      {35, 2, 0, "inner"},
      {65, 5, 0, "under"},
      {65, 5, 0x400, "under"},
      // The scrolled box shows its second child where the first was.
      {5, 47, 0, "deep"},
      // A clipping box's children show inside its padding box only: its border is its own.
      {10, 70, 0, "tall"},
      {10, 87, 0, "framed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " flags " << c.flags);
    HitTestResult result = HitTestFrameAtContentPoint(
        *frame_, {SubpixelLength::FromInt(c.x), SubpixelLength::FromInt(c.y)}, c.flags | 0x2);
    EXPECT_EQ(result.inner_node(), static_cast<Node*>(ById(c.id)));
  }
}

TEST_F(PositionedLayoutFrameTest, HitTestsFollowThePaintingOrderOfZIndices) {
  // Under the block in flow lies a box with a negative z-index; beside it, an earlier sibling
  // with a higher z-index paints over a later one, and z-index: auto stacks as 0 in tree order.
  Load(
      "<div id=high style='position:absolute; left:0; top:50px; width:20px; height:20px;"
      " z-index:2'></div>"
      "<div id=low style='position:absolute; left:0; top:50px; width:20px; height:20px;"
      " z-index:1'></div>"
      "<div id=zero style='position:relative; z-index:0; height:10px'></div>"
      "<div id=auto style='position:absolute; left:0; top:0; width:20px; height:10px'></div>"
      "<div id=behind style='position:absolute; left:40px; top:0; width:20px; height:40px;"
      " z-index:-1'></div>"
      "<div id=deeper style='position:absolute; left:40px; top:0; width:20px; height:40px;"
      " z-index:-2'></div>"
      "<div id=flow style='margin-left:40px; width:20px; height:20px'></div>");
  struct Case {
    int32_t x, y;
    const char* id;
  } cases[] = {
      {5, 55, "high"},     // z-index 2 over the later 1
      {5, 5, "auto"},      // auto after 0 in tree order: the later paints over
      {45, 15, "flow"},    // the flow paints over negative z-indices
      {45, 35, "behind"},  // below the flow: -1 over -2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    HitTestResult result = HitTestFrameAtContentPoint(
        *frame_, {SubpixelLength::FromInt(c.x), SubpixelLength::FromInt(c.y)}, 0x2);
    EXPECT_EQ(result.inner_node(), static_cast<Node*>(ById(c.id)));
  }
}

// Within a layer the text of every block paints over the backgrounds of all its blocks, and
// positioned boxes over both: a hit test finds them in the reverse order, whichever block comes
// first in the tree.
TEST_F(PositionedLayoutFrameTest, HitTestsFindTextAboveTheBackgroundsOfLaterBlocks) {
  Load(
      // Text moved down over the next block by its inline box's offset.
      "<p id=moved style='margin:0'>aa<span id=down style='position:relative; top:15px'>bb"
      "</span></p><div id=below style='height:30px'></div>"
      // A block pulled up over the text before it by a negative margin.
      "<p id=raised style='margin:0'>cc</p>"
      "<div id=over style='margin-top:-10px; height:20px'></div>"
      // Text over text: the later paints on top.
      "<p id=first style='margin:0'>dd</p><p id=second style='margin:-10px 0 0'>e</p>"
      // A positioned box in an earlier block, moved over a later block's text.
      "<div style='height:10px'><div id=lifted style='position:relative; top:10px; width:5px;"
      " height:10px'></div></div><p id=after style='margin:0'>ff</p>");
  struct Case {
    int32_t x, y;
    const char* id;
  } cases[] = {
      {25, 18, "\"bb\" in down"}, {25, 35, "below"},
      {5, 5, "\"aa\" in moved"},  {5, 45, "\"cc\" in raised"},
      {35, 45, "over"},           {5, 55, "over"},
      {5, 65, "\"e\" in second"}, {15, 65, "\"dd\" in first"},
      {2, 85, "lifted"},          {8, 85, "\"ff\" in after"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(HitAt(c.x, c.y), c.id);
  }
}

// The background of a relatively positioned inline box covers its text where its own offset
// puts it, and the text of an inline box inside it where the outer offset alone would put it:
// the inner box's offset moves the inner text, and the inner box's own background, away from it.
TEST_F(PositionedLayoutFrameTest, NestedRelativeInlineBoxesDecorateOnlyTheirOwnPieces) {
  Load(
      "<p id=para style='margin:0'><span id=outer style='position:relative; left:5px;"
      " background:rgb(0, 0, 255)'>aa<span id=inner style='position:relative; top:20px;"
      " left:30px; padding-top:2px; background:rgb(255, 0, 0)'>bb</span>c</span></p>");
  PaintView();
  constexpr uint32_t kBlue = 0xFF0000FFu;
  constexpr uint32_t kRed = 0xFFFF0000u;
  constexpr uint32_t kBlack = 0xFF000000u;
  // The outer box: its text at 5 to 25 and 45 to 55, the inner text's place from 25 to 45.
  EXPECT_EQ(Pixel(10, 5), kBlack);
  EXPECT_EQ(Pixel(30, 5), kBlue);
  EXPECT_EQ(Pixel(50, 5), kBlack);
  EXPECT_NE(Pixel(57, 5), kBlue);
  // The inner text 30 right and 20 down, its padding above it, and no outer background
  // between the two boxes' pieces.
  EXPECT_EQ(Pixel(60, 25), kBlack);
  EXPECT_EQ(Pixel(60, 19), kRed);
  EXPECT_NE(Pixel(60, 15), kBlue);
  EXPECT_NE(Pixel(40, 15), kBlue);
  // Hit tests read the same areas.
  EXPECT_EQ(NodeAt(30, 5), static_cast<Node*>(ById("outer")));
  EXPECT_EQ(NodeAt(60, 19), static_cast<Node*>(ById("inner")));
  EXPECT_NE(NodeAt(60, 15), static_cast<Node*>(ById("outer")));
}

TEST_F(PositionedLayoutFrameTest, PagesMoveForcedBreaksUnsplittableBoxesAndOrphanedLines) {
  Load(
      "<div id=page1 style='height:30px'></div>"
      "<div id=forced style='break-before:page; height:10px'></div>"
      "<div style='height:75px'></div>"
      "<div id=whole style='overflow:auto; height:20px'></div>"
      "<div style='height:65px'></div>"
      "<div id=orphans>a<br>b<br>c</div>"
      "<div style='height:155px'></div>"
      "<div id=split style='orphans:1'><span id=lines>a<br>b<br>c</span></div>");
  auto* view = static_cast<LayoutView*>(frame_->document()->layout_view());
  view->SetPageLogicalHeight(SubpixelLength::FromInt(100));
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  auto* block = static_cast<BlockContainerBox*>(ById("page1")->GetLayoutBox());
  ASSERT_NE(block, nullptr);
  // At an exact boundary the offset belongs to the page after it, or ends the page before.
  using Side = BlockContainerBox::PageBoundarySide;
  EXPECT_EQ(block->RemainingPageHeightAt(SubpixelLength::FromInt(100), Side::kBoundaryOnLatterPage),
            SubpixelLength::FromInt(100));
  EXPECT_EQ(block->RemainingPageHeightAt(SubpixelLength::FromInt(100), Side::kBoundaryOnFormerPage),
            SubpixelLength());
  EXPECT_EQ(block->RemainingPageHeightAt(SubpixelLength::FromInt(30), Side::kBoundaryOnLatterPage),
            SubpixelLength::FromInt(70));
  // A forced break starts the second page; a box that may not be broken and would cross into
  // the third goes there whole; two lines would be left alone at the bottom of the third page
  // (fewer than the orphans asked for): their block goes to the fourth; with orphans 1 only the
  // line that crosses moves.
  EXPECT_EQ(Rect("forced"), "0,100 800x10");
  EXPECT_EQ(Rect("whole"), "0,200 800x20");
  EXPECT_EQ(Rect("orphans"), "0,300 800x30");
  EXPECT_EQ(Rect("split"), "0,485 800x35");
  EXPECT_EQ(Run("Array.from(lines.getClientRects()).map(r => r.top).join()"), "485,500,510");
}

TEST_F(PositionedLayoutFrameTest, PagesCarryEnoughLinesOverToAvoidWidows) {
  // Lines 10px high on 100px pages; each block's third line would cross a boundary and leave
  // two lines at the top of the next page.
  Load(
      "<div style='height:75px'></div>"
      "<div id=w3 style='orphans:1; widows:3'><span id=a>a<br>b<br>c<br>d</span></div>"
      "<div style='height:45px'></div>"
      "<div id=o2 style='orphans:2; widows:3'><span id=b>a<br>b<br>c<br>d</span></div>"
      "<div style='height:55px'></div>"
      "<div id=w2 style='orphans:1; widows:2'><span id=c>a<br>b<br>c<br>d</span></div>");
  auto* view = static_cast<LayoutView*>(frame_->document()->layout_view());
  view->SetPageLogicalHeight(SubpixelLength::FromInt(100));
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  struct Case {
    const char* span;
    const char* tops;
  } cases[] = {
      // Widows 3: the second line goes over too, so three lines start the next page.
      {"a", "75,100,110,120"},
      // Moving the break would leave one line before it, fewer than the orphans: it stays.
      {"b", "175,185,200,210"},
      // Two lines after the break are enough for widows 2.
      {"c", "275,285,300,310"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    EXPECT_EQ(
        Run(std::string("Array.from(") + c.span + ".getClientRects()).map(r => r.top).join()"),
        c.tops);
  }
  // The chosen line was taken: no block keeps a widow line after its layout.
  for (const char* id : {"w3", "o2", "w2"}) {
    auto* block = static_cast<BlockFlowBox*>(ById(id)->GetLayoutBox());
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->HasWidowBreakLine()) << id;
  }
}

// Pages 100px high: each case's markup is laid out into them and its box with id `box` lands
// at `rect`.
struct PagedCase {
  const char* name;
  const char* markup;
  const char* rect;
};

class PagedLayoutFrameTest : public PositionedLayoutFrameTest {
 protected:
  // The first call loads the page; later ones replace its body.
  void LoadPaged(const std::string& markup) {
    if (frame_ == nullptr) {
      Load(markup);
    } else {
      Run("document.body.innerHTML = `" + markup + "`");
    }
    Paginate();
  }
  void Paginate() {
    auto* view = static_cast<LayoutView*>(frame_->document()->layout_view());
    view->SetPageLogicalHeight(SubpixelLength::FromInt(100));
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  void RunCases(const std::vector<PagedCase>& cases) {
    for (const PagedCase& c : cases) {
      SCOPED_TRACE(c.name);
      LoadPaged(c.markup);
      EXPECT_EQ(Rect("box"), c.rect);
    }
  }
};

TEST_F(PagedLayoutFrameTest, ForcedBreaksHandedUpByFirstAndLastChildrenMoveTheirNeighbours) {
  RunCases({
      {"break-after between siblings",
       "<div style='height:30px; break-after:page'></div><div id=box style='height:10px'></div>",
       "0,100 800x10"},
      {"break-after of a last child applies after its parent",
       "<div style='height:30px'></div>"
       "<div><div style='height:10px; break-after:page'></div></div>"
       "<div id=box style='height:10px'></div>",
       "0,100 800x10"},
      {"break-before of a first child applies before its parent",
       "<div style='height:30px'></div>"
       "<div id=box><div style='break-before:page; height:10px'></div></div>",
       "0,100 800x10"},
      {"handed up through two levels",
       "<div style='height:30px'></div>"
       "<div><div><div style='height:10px; break-after:page'></div></div></div>"
       "<div id=box style='height:10px'></div>",
       "0,100 800x10"},
      {"a break at the top of a page changes nothing",
       "<div style='height:100px'></div><div id=box style='break-before:page; height:10px'></div>",
       "0,100 800x10"},
      {"a float after a forced break starts the next page",
       "<div style='height:30px; break-after:page'></div>"
       "<div id=box style='float:left; width:10px; height:10px'></div>",
       "0,100 10x10"},
      {"so does an absolute box's static place",
       "<div style='height:30px; break-after:page'></div>"
       "<div id=box style='position:absolute; width:10px; height:10px'></div>",
       "0,100 10x10"},
      {"a float's break-after is not honoured",
       "<div style='height:30px'></div>"
       "<div><div style='float:left; width:10px; height:10px; break-after:page'></div></div>"
       "<div id=box style='height:10px'></div>",
       "0,30 800x10"},
  });
}

TEST_F(PagedLayoutFrameTest, MarginsEndAtPageBoundaries) {
  RunCases({
      {"a margin reaching past the boundary ends there",
       "<div style='height:90px'></div><div id=box style='margin-top:30px; height:10px'></div>",
       "0,100 800x10"},
      {"a margin starting at the boundary stays on the page before",
       "<div style='height:100px'></div><div id=box style='margin-top:20px; height:10px'></div>",
       "0,100 800x10"},
      {"a margin within the page is kept",
       "<div style='height:50px'></div><div id=box style='margin-top:20px; height:10px'></div>",
       "0,70 800x10"},
      {"after a forced break the margin starts the page",
       "<div style='height:30px; break-after:page'></div>"
       "<div id=box style='margin-top:20px; height:10px'></div>",
       "0,120 800x10"},
  });
}

TEST_F(PagedLayoutFrameTest, FirstLinesAtABoundaryTakeTheirBlockAlong) {
  RunCases({
      // The line lands at the top of the page; the padding above it would be left behind.
      {"the first line starts the page",
       "<div style='height:80px'></div>"
       "<div id=box style='padding-top:20px'>a</div>",
       "0,100 800x30"},
      {"the first line is on the page after the block's top",
       "<div style='height:90px'></div><div id=box style='padding-top:20px'>a</div>",
       "0,100 800x30"},
      // One line would be left alone before the boundary, fewer than the orphans.
      {"the second line starts the page",
       "<div style='height:90px'></div>"
       "<div id=box style='orphans:2'>a<br>b</div>",
       "0,100 800x20"},
      {"with orphans 1 the first line stays",
       "<div style='height:90px'></div>"
       "<div id=box style='orphans:1'>a<br>b</div>",
       "0,90 800x20"},
      {"padding on one page with the line",
       "<div style='height:50px'></div>"
       "<div id=box style='padding-top:20px'>a</div>",
       "0,50 800x30"},
  });
}

TEST_F(PagedLayoutFrameTest, FloatsThatCrossABoundaryGoToTheNextPage) {
  RunCases({
      {"a scroller with a height stays whole",
       "<div style='height:90px'></div>"
       "<div id=box style='float:left; width:50px; height:20px; overflow:auto'></div>",
       "0,100 50x20"},
      {"its lines would leave an orphan",
       "<div style='height:90px'></div>"
       "<div id=box style='float:left; width:50px; orphans:2'>a<br>b</div>",
       "0,100 50x20"},
      {"its top margin reaches the boundary",
       "<div style='height:90px'></div>"
       "<div id=box style='float:left; width:50px; height:10px; margin-top:10px'></div>",
       "0,110 50x10"},
      {"a float that fits stays",
       "<div style='height:70px'></div>"
       "<div id=box style='float:left; width:50px; height:20px; "
       "overflow:auto'></div>",
       "0,70 50x20"},
  });
}

TEST_F(PagedLayoutFrameTest, OnlyScrollersWithADefiniteHeightStayWhole) {
  struct Case {
    const char* style;
    int32_t breakability;
  } cases[] = {
      {"overflow:auto; height:20px", 1},
      {"overflow:scroll; max-height:50px", 1},
      {"overflow:auto; min-height:30px", 1},
      {"overflow:auto", 0},
      {"overflow:auto; max-height:50%", 0},
      {"overflow:hidden; height:20px", 0},
      {"position:fixed", 1},
      {"writing-mode:vertical-rl", 1},
      {"break-inside:avoid", 2},
      {"break-inside:avoid-page", 2},
      {"break-inside:avoid-column", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    LoadPaged(std::string("<div id=box style='") + c.style + "'><div style='height:20px'></div>" +
              "</div>");
    auto* box = static_cast<BoxLayoutNode*>(ById("box")->GetLayoutBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->BreakabilityInFlow(), c.breakability);
  }
}

TEST_F(PagedLayoutFrameTest, ABlockMovedOntoABoundaryLaysItsLinesOutAgain) {
  LoadPaged(
      "<div id=above style='height:30px'></div>"
      "<div style='orphans:1; widows:1'><span id=lines>a<br>b<br>c<br>d</span></div>");
  EXPECT_EQ(Run("Array.from(lines.getClientRects()).map(r => r.top).join()"), "30,40,50,60");
  // Only the block above changes: the lines below meet a boundary now and move past it.
  Run("above.style.height = '85px'");
  Paginate();
  EXPECT_EQ(Run("Array.from(lines.getClientRects()).map(r => r.top).join()"), "85,100,110,120");
  // Back where it crosses none, they close up again.
  Run("above.style.height = '30px'");
  Paginate();
  EXPECT_EQ(Run("Array.from(lines.getClientRects()).map(r => r.top).join()"), "30,40,50,60");
}

// A child that met a page boundary 20px below its top (at 80px on 100px pages) is asked about
// again after the pages change under it: it is marked with the boxes above it, up to the box
// whose layout reaches it next.
TEST_F(PagedLayoutFrameTest, AChildMeetingBoundariesElsewhereIsMarkedUpToTheLayingOutBox) {
  constexpr uint32_t kChildBit = runtime_base::LayoutNodeBase::kNormalChildNeedsLayout;
  struct Case {
    const char* name;
    int32_t page_height;
    const char* scope;  // The box laying the child out next (none: outside a layout).
    const char* marked;
  } cases[] = {
      {"pages unchanged", 100, nullptr, ""},
      {"taller pages, outside a layout", 200, nullptr, "child parent outer view"},
      {"taller pages, under the outer box's layout", 200, "outer", "child parent"},
      // Not laid out into pages, no boundary is asked about.
      {"pages gone", 0, nullptr, ""},
  };
  LoadPaged(
      "<div id=outer><div id=parent><div style='height:80px'></div>"
      "<div id=child style='height:30px'></div></div></div>");
  auto* view = static_cast<LayoutView*>(frame_->document()->layout_view());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Paginate();
    auto box = [&](const char* id) {
      return static_cast<BoxLayoutNode*>(ById(id)->GetLayoutBox());
    };
    BoxLayoutNode* child = box("child");
    ASSERT_EQ(child->OffsetToNextPage(), SubpixelLength::FromInt(20));
    view->SetPageLogicalHeight(SubpixelLength::FromInt(c.page_height));
    static_cast<BlockContainerBox*>(box("parent"))
        ->MarkChildForPageRelayout(*child, c.scope != nullptr ? box(c.scope) : nullptr);
    std::string marked;
    for (const char* id : {"child", "parent", "outer"}) {
      if (box(id)->HasFlagA(kChildBit)) marked += std::string(marked.empty() ? "" : " ") + id;
    }
    if (view->HasFlagA(kChildBit)) marked += " view";
    EXPECT_EQ(marked, c.marked);
  }
}

// Intrinsic sizing keywords as the height of a block in the flow, inside a 100px container: the
// three content keywords give the content's height, fill-available the container's height less
// the block's own padding and borders (border-box or not), an image its own height.
TEST_F(PositionedLayoutFrameTest, HeightKeywordsOfBlocksInTheFlow) {
  struct Case {
    const char* box;
    const char* rect;
  } cases[] = {
      {"<div id=box style='height:min-content; padding:5px'><div style='height:20px'></div>"
       "</div>",
       "0,0 800x30"},
      {"<div id=box style='height:max-content'><div style='height:20px'></div></div>",
       "0,0 800x20"},
      {"<div id=box style='height:fit-content; border:2px solid'><div style='height:20px'>"
       "</div></div>",
       "0,0 800x24"},
      {"<div id=box style='height:-webkit-fill-available; padding:5px'></div>", "0,0 800x100"},
      {"<div id=box style='height:-webkit-fill-available; padding:5px; box-sizing:border-box'>"
       "</div>",
       "0,0 800x100"},
  };
  Load("<div id=holder style='height:100px'></div>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    Run(std::string("holder.innerHTML = `") + c.box + "`");
    view_->RunFullLifecycle();
    EXPECT_EQ(Rect("box"), c.rect);
  }
}

TEST_F(PositionedLayoutFrameTest, QuirksBodiesDropTheDefaultTopMarginOfTheirFirstChild) {
  // No doctype: quirks mode.
  ShowPage("<style>body { font-size: 10px; line-height: 10px }</style><p id=p>x</p>");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  ASSERT_TRUE(frame_->document()->InQuirksMode());
  // The default 1em (10px) margin is quirky: the body drops it at its top, and the paragraph
  // sits at the body's 8px margin (in standards mode the two collapse to 10px).
  EXPECT_EQ(Rect("p"), "8,8 784x10");
  // A margin the page sets is not quirky, even in quirks mode.
  Run("p.style.marginTop = '20px'");
  view_->RunFullLifecycle();
  EXPECT_EQ(Rect("p"), "8,20 784x10");
  // Pages cannot write the quirky unit: the value is refused and the margin kept.
  EXPECT_EQ(Run("p.style.marginTop = '3_quirkem'; p.style.marginTop"), "20px");
}

// In quirks mode the root and the body fill the viewport less the margins around them: a new
// margin on the root, which leaves the root's width as it was, gives the body a new height too.
TEST_F(PositionedLayoutFrameTest, AQuirksBodyFillsTheViewportLessTheRootsNewMargins) {
  // No doctype: quirks mode.
  ShowPage("<style>html, body { margin: 0 }</style><div style='height:10px'></div>");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  ASSERT_TRUE(frame_->document()->InQuirksMode());
  struct Case {
    const char* root_margin;
    const char* heights;  // the root's and the body's
  } cases[] = {
      {"50px 0 0", "550,550"},
      {"20px 0 30px", "550,550"},
      {"0", "600,600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root_margin);
    Run(std::string("document.documentElement.style.margin = '") + c.root_margin + "'");
    view_->RunFullLifecycle();
    EXPECT_EQ(Run("[document.documentElement.offsetHeight, document.body.offsetHeight].join()"),
              c.heights);
  }
}

TEST_F(PositionedLayoutFrameTest, ClearanceSeparatesTheMarginsOfTheClearedChild) {
  Load(
      "<div id=p1><div style='float:left; width:10px; height:50px'></div>"
      "<div id=c style='clear:left; margin-top:20px; height:10px'></div></div>"
      "<div id=p2><div style='float:left; width:10px; height:50px'></div>"
      "<div id=e style='clear:left; margin:10px 0 25px'></div>"
      "<div id=b style='height:10px; margin-top:5px'></div></div>");
  // The cleared child's top margin does not collapse through its parent's top: the parent stays
  // at the top of the page and the child sits at the float's bottom.
  EXPECT_EQ(Rect("p1"), "0,0 800x60");
  EXPECT_EQ(Rect("c"), "0,50 800x10");
  // A cleared empty child sits at the float's bottom; its own margins (10px and 25px, from its
  // top margin edge 10px above it) and the next sibling's 5px collapse into 25px before it.
  EXPECT_EQ(Rect("p2"), "0,60 800x75");
  EXPECT_EQ(Rect("e"), "0,110 800x0");
  EXPECT_EQ(Rect("b"), "0,125 800x10");
}

TEST_F(PositionedLayoutFrameTest, ScrollingIntoViewAlignsAndTheAutoscrollBeltPushes) {
  Load(
      "<div id=s style='overflow:auto; width:100px; height:50px; margin:20px'>"
      "<div style='height:100px'></div><div id=t style='height:10px'></div>"
      "<div style='height:200px'></div></div>");
  auto* scroller = static_cast<BoxLayoutNode*>(ById("s")->GetLayoutBox());
  ASSERT_NE(scroller, nullptr);
  struct Case {
    const char* name;
    ScrollAlignment alignment;
    int32_t from;  // scroll top before
    int32_t to;
  } cases[] = {
      // The target, 100 to 110 in the contents, in a 50px-high client area.
      {"edge if needed, below", ScrollAlignment::kToEdgeIfNeeded, 0, 60},
      {"edge if needed, above", ScrollAlignment::kToEdgeIfNeeded, 150, 100},
      {"edge if needed, shown", ScrollAlignment::kToEdgeIfNeeded, 80, 80},
      {"centre if needed", ScrollAlignment::kCenterIfNeeded, 0, 80},
      {"centre if needed, shown", ScrollAlignment::kCenterIfNeeded, 90, 90},
      {"centre always", ScrollAlignment::kCenterAlways, 90, 80},
      {"top always", ScrollAlignment::kTopAlways, 90, 100},
      {"bottom always", ScrollAlignment::kBottomAlways, 90, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scroller->ScrollTo({SubpixelLength(), SubpixelLength::FromInt(c.from)});
    // The target's border box in the document: 20px margin, less the scroll offset.
    SubpixelRect rect = SubpixelRect::FromInt(20, 20 + 100 - c.from, 100, 10);
    GetLayoutDomHooks()->ScrollRectIntoViewOfBoxes(scroller, &rect,
                                                   ScrollAlignment::kToEdgeIfNeeded, c.alignment);
    EXPECT_EQ(scroller->ScrollOffset().y(), SubpixelLength::FromInt(c.to));
    // The rectangle comes back where it now shows.
    EXPECT_EQ(rect.y(), SubpixelLength::FromInt(20 + 100 - c.to));
  }
  // And through script, inside the scrolling box.
  EXPECT_EQ(Run("s.scrollTop = 0; t.scrollIntoView(); s.scrollTop"), "100");

  // The belt: 20px inside each edge of the box, and past it.
  struct Belt {
    int32_t x, y;
    int32_t dx, dy;
  } belts[] = {
      {25, 45, -20, 0}, {60, 45, 0, 0},  {125, 45, 20, 0},
      {60, 22, 0, -20}, {60, 69, 0, 20}, {10, 80, -20, 20},
  };
  for (const Belt& b : belts) {
    SCOPED_TRACE(testing::Message() << b.x << "," << b.y);
    const runtime_base::SubpixelPoint delta =
        scroller->AutoscrollDelta({SubpixelLength::FromInt(b.x), SubpixelLength::FromInt(b.y)});
    EXPECT_EQ(delta.x(), SubpixelLength::FromInt(b.dx));
    EXPECT_EQ(delta.y(), SubpixelLength::FromInt(b.dy));
  }
}

// A relatively positioned inline box moves its text (and the inline boxes inside it) by its
// offset and those of the relatively positioned inline boxes around it, where it is measured;
// the line it sits on, and what follows it, stay where the flow put them. Each case is one
// paragraph of one line, "aa", the case's markup, then "cc", with a block after it.
TEST_F(PositionedLayoutFrameTest, RelativeOffsetsMoveInlineBoxesButNotTheirLines) {
  struct Case {
    const char* label;
    const char* inside;  // the markup between "aa" and "cc"; '#' stands for the case's number
    const char* rect;    // s#'s getBoundingClientRect from the paragraph's top-left
    const char* line;    // c#'s left and top from the paragraph's, and the paragraph's height
  } cases[] = {
      {"down and right", "<span id=s# style='position:relative; top:10px; left:5px'>bbb</span>",
       "25,10,30,10", "50,0,10"},
      {"bottom and right move up and left",
       "<span id=s# style='position:relative; bottom:4px; right:3px'>bbb</span>", "17,-4,30,10",
       "50,0,10"},
      {"a percentage of the block's width",
       "<span id=s# style='position:relative; left:10%'>bbb</span>", "100,0,30,10", "50,0,10"},
      {"nested offsets add up",
       "<span style='position:relative; left:5px'>b<span id=s# style='position:relative;"
       " top:10px; left:1px'>bb</span></span>",
       "36,10,20,10", "50,0,10"},
      {"a static inline box inside moves along",
       "<span style='position:relative; top:10px; left:5px'>b<b id=s#>bb</b></span>", "35,10,20,10",
       "50,0,10"},
      {"no offset", "<span id=s# style='position:relative'>bbb</span>", "20,0,30,10", "50,0,10"},
      // An inline block raises its line; inside a moved inline box it moves along with the box.
      {"an inline block", "<span><span id=s# style='display:inline-block'>bbb</span></span>",
       "20,0,30,10", "50,2,12"},
      {"an inline block inside moves along",
       "<span style='position:relative; top:10px; left:5px'><span id=s# style='display:"
       "inline-block'>bbb</span></span>",
       "25,10,30,10", "50,2,12"},
  };
  std::string markup;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string inside = cases[i].inside;
    inside.replace(inside.find('#'), 1, std::to_string(i));
    const std::string n = std::to_string(i);
    markup += "<p id=p" + n + " style='margin:0'>aa" + inside + "<span id=c" + n +
              ">cc</span></p><div id=n" + n + " style='width:10px; height:5px'></div>";
  }
  Load(markup);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.label);
    const std::string n = std::to_string(i);
    const std::string at =
        "(e => (r => [r.left - q.left, r.top - q.top, r.width, r.height])("
        "e.getBoundingClientRect()))(";
    Run("q = p" + n + ".getBoundingClientRect()");
    EXPECT_EQ(Run(at + "s" + n + ").join()"), c.rect);
    // The line keeps its layout: the text after the box, and the block after the line.
    EXPECT_EQ(Run(at + "c" + n + ").slice(0, 2).concat(q.height).join()"), c.line);
    EXPECT_EQ(Run("n" + n + ".getBoundingClientRect().top - q.bottom"), "0");
  }
}

TEST_F(PositionedLayoutFrameTest, ARelativelyPositionedInlineBoxIsHitAndMeasuredWhereItMoved) {
  Load(
      "<p id=para style='margin:0'>aa<span id=s style='position:relative; top:10px; left:5px'>"
      "bbb</span>cc</p><div id=next style='width:10px; height:5px'></div>");
  EXPECT_EQ(Run("[s.offsetLeft, s.offsetTop].join()"), "25,10");
  struct Case {
    int32_t x, y;
    const char* id;
  } cases[] = {
      // The moved text, below the paragraph's line and past where it ended.
      {30, 15, "\"bbb\" in s"},
      {52, 15, "\"bbb\" in s"},
      // Where the text was and is no more: the paragraph.
      {22, 5, "para"},
      {30, 5, "para"},
      // The text that did not move.
      {5, 5, "\"aa\" in para"},
      {65, 5, "\"cc\" in para"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    HitTestResult result = HitTestFrameAtContentPoint(
        *frame_, {SubpixelLength::FromInt(c.x), SubpixelLength::FromInt(c.y)}, 0x2);
    EXPECT_EQ(NodeName(result.inner_node()), c.id);
  }
  // A new offset moves the text again, from where the line has it.
  Run("s.style.top = '0'; s.style.left = '-2px'");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("[s.offsetLeft, s.offsetTop].join()"), "18,0");
}

// A page's scripts find a relatively positioned inline box, and the inline box inside it, where
// their offset moved them: in the rectangles they report and in the element at a point, also
// once the page is scrolled. Where the text was is the paragraph's.
TEST_F(PositionedLayoutFrameTest, ScriptsFindAMovedInlineBoxAtItsNewPlace) {
  Load(
      "<p id=para style='margin:0'>aa<span id=s style='position:relative; top:10px; left:5px'>"
      "bbb<b id=inner>b</b></span>cc</p><div id=next style='width:10px; height:5px'></div>"
      "<div style='height:2000px'></div>");
  const std::string rect = "(r => [r.left, r.top, r.width, r.height].join())";
  EXPECT_EQ(Run(rect + "(s.getBoundingClientRect())"), "25,10,40,10");
  EXPECT_EQ(Run(rect + "(inner.getBoundingClientRect())"), "55,10,10,10");
  EXPECT_EQ(Run(rect + "(s.getClientRects()[0])"), "25,10,40,10");
  struct Case {
    int32_t scroll_y;
    int32_t x, y;
    const char* id;
  } cases[] = {
      {0, 30, 15, "s"},   {0, 62, 15, "inner"}, {0, 22, 5, "para"},
      {0, 45, 5, "para"}, {0, 70, 5, "para"},   {0, 3, 12, "next"},
      {5, 30, 10, "s"},   {5, 62, 10, "inner"}, {5, 30, 2, "para"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scroll_y << ": " << c.x << "," << c.y);
    Run("scrollTo(0, " + std::to_string(c.scroll_y) + ")");
    EXPECT_EQ(Run("document.elementFromPoint(" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                  ").id"),
              c.id);
  }
  EXPECT_EQ(Run(rect + "(s.getBoundingClientRect())"), "25,5,40,10");
}

// Transforms are not alone in holding fixed-position boxes: a filter, paint or layout
// containment, a perspective and a will-change announcing one of them make a box their
// containing block (and so that of absolute boxes too); size containment, a will-change of
// another property and a filter of none do not.
TEST_F(PositionedLayoutFrameTest, FiltersContainmentAndWillChangeHoldFixedBoxes) {
  struct Case {
    const char* style;
    bool holds;
  } cases[] = {
      {"filter: blur(0)", true},     {"filter: none", false},
      {"contain: paint", true},      {"contain: layout", true},
      {"contain: strict", true},     {"contain: content", true},
      {"contain: size", false},      {"will-change: transform", true},
      {"will-change: filter", true}, {"will-change: opacity", false},
      {"perspective: 100px", true},  {"transform: translateX(0px)", true},
  };
  std::string markup = "<div style='height:30px'></div>";
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    markup += "<div id=o" + n + " style='margin-left:40px; height:20px; " + cases[i].style +
              "'><div style='height:5px'></div>"
              "<div id=f" +
              n +
              " style='position:fixed; left:2px; top:3px; width:4px;"
              " height:4px; background:rgb(0,0,255)'></div>"
              "<div id=a" +
              n +
              " style='position:absolute; left:1px; top:1px; width:2px;"
              " height:2px'></div></div>";
  }
  Load(markup);
  auto container_of = [this](const std::string& id) {
    return BlockContainerBox::OutOfFlowContainerOf(
        static_cast<BoxLayoutNode*>(ById(id.c_str())->GetLayoutBox()));
  };
  LayoutNode* view = frame_->document()->layout_view();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].style);
    const std::string n = std::to_string(i);
    const int32_t top = 30 + 20 * static_cast<int32_t>(i);
    LayoutNode* outer = ById(("o" + n).c_str())->GetLayoutBox();
    EXPECT_EQ(outer->HasFlagA(LayoutNode::kCanContainFixedPosition), cases[i].holds);
    EXPECT_EQ(container_of("f" + n), cases[i].holds ? outer : view);
    EXPECT_EQ(container_of("a" + n), cases[i].holds ? outer : view);
    EXPECT_EQ(Rect(("f" + n).c_str()),
              cases[i].holds ? "42," + std::to_string(top + 3) + " 4x4" : "2,3 4x4");
    EXPECT_EQ(Rect(("a" + n).c_str()),
              cases[i].holds ? "41," + std::to_string(top + 1) + " 2x2" : "1,1 2x2");
  }
  // A script taking the filter away hands the boxes back to the viewport; putting it back takes
  // them again. The fixed box paints where it is placed.
  Run("o0.style.filter = 'none'");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  EXPECT_EQ(container_of("f0"), view);
  EXPECT_EQ(Rect("f0"), "2,3 4x4");
  Run("o0.style.filter = 'blur(0)'");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  EXPECT_EQ(container_of("f0"), ById("o0")->GetLayoutBox());
  EXPECT_EQ(Rect("f0"), "42,33 4x4");
  PaintView();
  EXPECT_EQ(Pixel(43, 34), 0xFF0000FFu);
}

// Fixed boxes nested in each other, in chains broken by boxes that hold fixed boxes (a transform,
// containment) and by absolute boxes: each is placed against the nearest ancestor that holds
// fixed boxes, else the viewport, at its offsets or at its static position inside the box around
// it, however deep the chain. A script giving a middle box of a chain a transform hands the boxes
// below it to that box at the next layout, and taking it away hands them back.
TEST_F(PositionedLayoutFrameTest, NestedFixedBoxesFindTheirContainingBlocksAlongTheChain) {
  // The opening tag of a 20px fixed box with `id` and more style.
  auto fixed = [](const std::string& id, const std::string& style) {
    return "<div id=" + id + " style='position:fixed; width:20px; height:20px; " + style + "'>";
  };
  // A chain of 40, every third one at offsets, the others at their static positions below a
  // 3px block.
  std::string deep;
  for (int i = 0; i < 40; ++i) {
    deep += i % 3 == 0 ? fixed("d" + std::to_string(i), "left:1px; top:2px")
                       : fixed("d" + std::to_string(i), "") + "<div style='height:3px'></div>";
  }
  for (int i = 0; i < 40; ++i) deep += "</div>";
  Load("<div style='height:7px'></div>" + fixed("f1", "left:5px; top:6px") +
       "<div style='height:3px'></div>" + fixed("f2", "") + fixed("f3", "left:1px") +
       "</div></div></div>"
       "<div id=t style='transform:translateX(0px); margin-left:100px; height:30px'>" +
       fixed("g1", "left:2px; top:3px") + fixed("g2", "left:1px; top:1px") + fixed("g3", "") +
       "</div></div></div></div>" + fixed("h1", "left:200px; top:50px") +
       fixed("h2", "contain:paint; left:10px; top:10px") + fixed("h3", "left:1px; top:2px") +
       fixed("h4", "left:3px; top:3px") +
       "<div id=a1 style='position:absolute; left:1px; top:1px; width:2px; height:2px'>" +
       fixed("h5", "left:4px") + "</div></div></div></div></div></div>" + deep);
  struct Case {
    const char* id;
    const char* container;  // the id of the containing block, "" for the view
    const char* rect;
  } cases[] = {
      {"f1", "", "5,6 20x20"},     {"f2", "", "5,9 20x20"},    {"f3", "", "1,9 20x20"},
      {"g1", "t", "102,10 20x20"}, {"g2", "t", "101,8 20x20"}, {"g3", "t", "101,8 20x20"},
      {"h1", "", "200,50 20x20"},  {"h2", "", "10,10 20x20"},  {"h3", "h2", "11,12 20x20"},
      {"h4", "h2", "13,13 20x20"}, {"a1", "h4", "14,14 2x2"},  {"h5", "h2", "14,14 20x20"},
      {"d0", "", "1,2 20x20"},     {"d1", "", "1,2 20x20"},    {"d2", "", "1,5 20x20"},
      {"d3", "", "1,2 20x20"},     {"d38", "", "1,5 20x20"},   {"d39", "", "1,2 20x20"},
  };
  LayoutNode* view = frame_->document()->layout_view();
  auto container_of = [this](const char* id) -> const LayoutNode* {
    return BlockContainerBox::OutOfFlowContainerOf(
        static_cast<BoxLayoutNode*>(ById(id)->GetLayoutBox()));
  };
  auto check = [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id);
      EXPECT_EQ(container_of(c.id), *c.container == 0 ? view : ById(c.container)->GetLayoutBox());
      EXPECT_EQ(Rect(c.id), c.rect);
    }
  };
  check();
  // f2 holding fixed boxes takes f3; d20 takes the chain below it.
  Run("f2.style.transform = 'translateX(0px)'; d20.style.contain = 'paint'");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  EXPECT_EQ(container_of("f3"), ById("f2")->GetLayoutBox());
  EXPECT_EQ(Rect("f3"), "6,9 20x20");
  EXPECT_EQ(container_of("d21"), ById("d20")->GetLayoutBox());
  EXPECT_EQ(container_of("d39"), ById("d20")->GetLayoutBox());
  EXPECT_EQ(Rect("d39"), "2,7 20x20");
  Run("f2.style.transform = ''; d20.style.contain = ''");
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  check();
}

// A box put back in the flow by a script leaves its containing block's set with its new style,
// before any layout: the block's next layout never meets it as an out-of-flow box. A box turned
// from absolute to fixed leaves the set of a block that holds only absolute boxes.
TEST_F(PositionedLayoutFrameTest, ABoxLeavingTheOutOfFlowBoxesLeavesItsSetWithItsStyle) {
  Load(
      "<div id=outer style='position:relative'><div id=a style='height:10px'></div>"
      "<div id=child style='position:absolute; left:20px; top:10px; width:5px; height:5px'>"
      "</div><span id=span style='position:absolute; left:7px; top:4px'>x</span></div>");
  auto container_of = [this](const char* id) {
    return BlockContainerBox::OutOfFlowContainerOf(
        static_cast<BoxLayoutNode*>(ById(id)->GetLayoutBox()));
  };
  auto* outer = static_cast<BlockContainerBox*>(ById("outer")->GetLayoutBox());
  EXPECT_EQ(container_of("child"), outer);
  EXPECT_EQ(container_of("span"), outer);
  // The box turned fixed joins the viewport's set at once.
  LayoutNode* view = frame_->document()->layout_view();
  Run("child.style.position = 'static'; span.style.position = 'fixed'");
  frame_->document()->RunStyleUpdate();
  EXPECT_EQ(container_of("child"), nullptr);
  EXPECT_EQ(container_of("span"), view);
  EXPECT_EQ(outer->OutOfFlowDescendants(), nullptr);
  frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  EXPECT_EQ(container_of("child"), nullptr);
  EXPECT_EQ(container_of("span"), view);
  EXPECT_EQ(Rect("span"), "7,4 10x10");
  EXPECT_EQ(Run("[child.offsetLeft, child.offsetTop].join()"), "0,10");
}

// Scripts may scroll a box that hides its overflow when it is editable: an editing host, an
// element inside one, or a box whose style makes it editable; not one that is not editable.
TEST_F(PositionedLayoutFrameTest, EditableBoxesThatHideTheirOverflowTakeScriptsScrolling) {
  struct Case {
    const char* before;  // the markup up to the element's id
    const char* after;   // and from its attributes on
    bool accepts;
  } cases[] = {
      {"<div contenteditable id=", " style='overflow:hidden; height:20px'>x</div>", true},
      {"<div id=", " style='overflow:hidden; height:20px'>x</div>", false},
      {"<div contenteditable><p id=", " style='overflow:hidden; height:20px'>x</p></div>", true},
      {"<div contenteditable><p contenteditable=false id=",
       " style='overflow:hidden; height:20px'>x</p></div>", false},
      {"<div id=", " style='overflow:hidden; height:20px; -webkit-user-modify:read-write'>x</div>",
       true},
  };
  std::string markup;
  for (size_t i = 0; i < std::size(cases); ++i) {
    markup += cases[i].before + ("t" + std::to_string(i)) + cases[i].after;
  }
  Load(markup);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].before) + cases[i].after);
    auto* box =
        static_cast<BoxLayoutNode*>(ById(("t" + std::to_string(i)).c_str())->GetLayoutBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->AcceptsScriptScrolling(), cases[i].accepts);
  }
}

// An anonymous block may clip its overflow while the document has an element whose overflow the
// viewport takes; without one, only boxes of elements clip.
TEST_F(PositionedLayoutFrameTest, AnonymousBlocksClipOnlyBesideAViewportDefiningElement) {
  Load("<div>x</div>");
  BlockFlowBox* anonymous = BlockFlowBox::CreateAnonymous(frame_->document());
  EXPECT_TRUE(anonymous->MayClipOverflow());
  Run("document.documentElement.remove()");
  EXPECT_FALSE(anonymous->MayClipOverflow());
  LayoutNode::Destroy(anonymous);
}

// A box with snap coordinates is a snap area of the nearest box above it that scrolls its
// overflow (else of the viewport): it joins as it gets them or enters the tree, and leaves as it
// loses them or goes.
TEST_F(PositionedLayoutFrameTest, SnapAreasRegisterWithTheScrollContainerTheySnapIn) {
  Load(
      "<div id=s style='overflow:auto; height:20px'>"
      "<div id=a style='scroll-snap-coordinate: 0 0'>x</div><div id=b>y</div></div>"
      "<div id=c style='scroll-snap-coordinate: 0 0'>z</div>");
  auto box = [this](const char* id) {
    return static_cast<BoxLayoutNode*>(ById(id)->GetLayoutBox());
  };
  auto relayout = [this] {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  };
  EXPECT_EQ(box("a")->SnapContainer(), box("s"));
  EXPECT_EQ(box("b")->SnapContainer(), nullptr);
  EXPECT_EQ(box("c")->SnapContainer(), frame_->document()->layout_view());
  EXPECT_TRUE(box("s")->HasSnapArea(box("a")));
  EXPECT_EQ(box("s")->SnapAreaCount(), 1u);
  Run("b.style.setProperty('scroll-snap-coordinate', '0 0');"
      "a.style.setProperty('scroll-snap-coordinate', 'none')");
  relayout();
  EXPECT_EQ(box("a")->SnapContainer(), nullptr);
  EXPECT_EQ(box("b")->SnapContainer(), box("s"));
  EXPECT_FALSE(box("s")->HasSnapArea(box("a")));
  EXPECT_TRUE(box("s")->HasSnapArea(box("b")));
  // A box that goes leaves its container's set.
  Run("b.remove()");
  relayout();
  EXPECT_EQ(box("s")->SnapAreaCount(), 0u);
}

// The clip rectangle of an absolutely positioned box cuts what its layer paints, but not a fixed
// box inside it placed against the viewport, nor what that box holds: it is painted and hit
// whole. A fixed box inside a transformed box in the clipped one is placed against that box and
// stays cut; so does a fixed box under a clip of a box above its containing block.
TEST_F(PositionedLayoutFrameTest, FixedBoxesEscapeTheClipsOfBoxesBelowTheirContainingBlock) {
  Load(
      "<div id=abs style='position:absolute; left:0; top:0; width:100px; height:100px;"
      " background:rgb(0, 0, 255); clip:rect(0, 50px, 50px, 0)'>"
      "<div id=fixed style='position:fixed; left:60px; top:60px; width:30px; height:30px;"
      " background:rgb(255, 0, 0)'><div id=held style='position:absolute; left:0; top:0;"
      " width:10px; height:10px; background:rgb(0, 0, 0)'></div></div>"
      "<div id=moved style='position:absolute; left:0; top:0; transform:translateX(0);"
      " width:10px; height:10px'><div id=caught style='position:fixed; left:200px; top:0;"
      " width:10px; height:10px; background:rgb(255, 0, 0)'></div></div></div>"
      "<div style='position:fixed; left:300px; top:0; width:10px; height:10px;"
      " transform:translateX(0); clip:rect(0, 5px, 10px, 0)'><div id=inner style='position:fixed;"
      " left:0; top:0; width:10px; height:10px; background:rgb(255, 0, 0)'></div></div>");
  PaintView();
  constexpr uint32_t kBlue = 0xFF0000FFu;
  constexpr uint32_t kRed = 0xFFFF0000u;
  constexpr uint32_t kBlack = 0xFF000000u;
  constexpr uint32_t kWhite = 0xFFFFFFFFu;
  struct Case {
    int32_t x, y;
    uint32_t pixel;
    const char* id;  // what a hit test finds there ("" for the root element)
  } cases[] = {
      {20, 20, kBlue, "abs"},
      {70, 20, kWhite, ""},  // the clipped part of the box itself
      {80, 80, kRed, "fixed"},
      {65, 65, kBlack, "held"},
      // Placed against the transformed box inside the clip: cut by it.
      {205, 5, kWhite, ""},
      // The clip of the fixed box's own containing block holds.
      {302, 5, kRed, "inner"},
      {307, 5, kWhite, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(Pixel(c.x, c.y), c.pixel);
    Element* expected = *c.id != 0 ? ById(c.id) : frame_->document()->documentElement();
    EXPECT_EQ(NodeAt(c.x, c.y), static_cast<Node*>(expected));
  }
}

}  // namespace
}  // namespace engine
