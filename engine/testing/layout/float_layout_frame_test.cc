// Floats in block flow in a laid-out frame: where floats and out-of-flow boxes go among block
// children and their margins, how the floats of earlier blocks reach the blocks pulled up beside
// them, what a float leaves behind when it stops floating, how floats are painted and hit, and
// the overflow they give their blocks. Text is 10px squares on 10px lines.

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "engine/bindings/support/test/trace_reader.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/rendering/node_geometry.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/hit_test_point.h"
#include "engine/layout/hit_test_result.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_statistics.h"
#include "engine/testing/laid_out_page_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/png_codec.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/loader/cross_origin_fetch.h"

namespace engine {
namespace {

using runtime_base::SubpixelRect;

class FloatLayoutFrameTest : public LaidOutPageTest {
 protected:
  void Load(const std::string& markup) {
    if (frame_ == nullptr) frame_ = NewFrame("https", "a.example");
    ShowTextPage(markup);
  }
  // The lines of the element's block, "x,y,width" each, in the block's space.
  std::string Lines(const std::string& id) {
    Element* element = ById(id);
    if (element == nullptr || element->GetLayoutBox() == nullptr) return "no box";
    const runtime_base::LineBoxSequence* sequence = element->GetLayoutBox()->line_boxes();
    if (sequence == nullptr) return "no lines";
    std::ostringstream lines;
    for (const runtime_base::RootLineBox& line : sequence->lines()) {
      if (lines.tellp() > 0) lines << " ";
      lines << line.rect.x().ToFloat() << "," << line.rect.y().ToFloat() << ","
            << line.rect.width().ToFloat();
    }
    return lines.str();
  }
  const BoxLayoutNode* FloatBox(const std::string& id) {
    return static_cast<const BoxLayoutNode*>(ById(id)->GetLayoutBox());
  }
  BlockFlowBox* Block(const std::string& id) {
    LayoutNode* box = ById(id) != nullptr ? ById(id)->GetLayoutBox() : nullptr;
    return box != nullptr && box->IsBlockFlow() ? static_cast<BlockFlowBox*>(box) : nullptr;
  }
  const FloatEntry* EntryOf(const std::string& block, const std::string& float_id) {
    return Block(block)->floating_boxes().Find(FloatBox(float_id));
  }
  // Whether `block`'s floats take a hit at (x, y) in its own space, and which node.
  std::string FloatHit(const std::string& block, int32_t x, int32_t y) {
    HitTestResult result(HitTestPoint::FromLayoutPoint(runtime_base::SubpixelPair::FromInt(x, y)),
                         0);
    if (!Block(block)->HitTestFloats(result, result.location(), {})) return "none";
    return NodeName(result.inner_node());
  }
};

// A float among block children goes below the margin pending from the block before it, unless
// that margin still collapses through the top of the block around it (it then lies outside).
TEST_F(FloatLayoutFrameTest, FloatsAmongBlocksSitBelowThePendingMargin) {
  struct Case {
    const char* markup;  // the content of a 100px flow root at the top of the page
    const char* rect;    // the float's border box
  } cases[] = {
      {"<div style='height:10px; margin-bottom:20px'></div>F<div>x</div>", "0,30 10x10"},
      // The margin after the float still collapses with the pending one.
      {"<div style='height:10px; margin-bottom:20px'></div>F<div style='margin-top:30px'>x</div>",
       "0,30 10x10"},
      {"<div style='height:10px; margin-bottom:-5px'></div>F<div>x</div>", "0,5 10x10"},
      // First in a block whose top margin collapses with its parent's: at the block's top.
      {"<div style='margin-top:15px'><div style='margin-top:25px'></div>F</div>", "0,25 10x10"},
      // A self-collapsing block before it passes its margins on.
      {"<div style='margin-bottom:20px'></div><div style='height:10px; margin-bottom:5px'></div>"
       "<div style='margin:12px 0'></div>F",
       "0,42 10x10"},
  };
  std::string markup;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string content = cases[i].markup;
    const size_t at = content.find('F');
    content.replace(
        at, 1,
        "<div id=f" + std::to_string(i) + " style='float:left; width:10px; height:10px'></div>");
    markup += "<div id=c" + std::to_string(i) +
              " style='display:flow-root; position:relative; width:100px'>" + content + "</div>";
  }
  Load(markup);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].markup);
    const SubpixelRect outer = ById("c" + std::to_string(i))->AbsoluteBoundingBox();
    const SubpixelRect rect = ById("f" + std::to_string(i))->AbsoluteBoundingBox();
    std::ostringstream out;
    out << (rect.x() - outer.x()).ToFloat() << "," << (rect.y() - outer.y()).ToFloat() << " "
        << rect.width().ToFloat() << "x" << rect.height().ToFloat();
    EXPECT_EQ(out.str(), cases[i].rect);
  }
}

// Runs of floats in a 100px flow root, each case a root of its own: each float goes as high as it
// fits beside the floats before it on both sides, never above an earlier float's top, below the
// floats its clear names, and at the content edge below them all when it is wider than the room.
// In the markup, `L(w h)` and `R(w h)` are left and right floats of that size, `LC` and `RC`
// clearing their own side and `B` both; ids are the float's index in its case.
TEST_F(FloatLayoutFrameTest, RunsOfFloatsTakeTheHighestPlaceWhereTheyFit) {
  struct Case {
    std::vector<const char*> floats;
    const char* rects;  // "x,y" of each float, in order
  } cases[] = {
      // Both sides, mixed heights: the fourth fits only once the short right one ends.
      {{"L 30 20", "R 40 10", "L 20 10", "R 50 30"}, "0,0 60,0 30,0 50,10"},
      // Not above an earlier float's top, though room was left higher up.
      {{"L 10 50", "R 80 10", "L 20 10", "R 10 5"}, "0,0 20,0 10,10 90,10"},
      // Clearing one side, the other and both.
      {{"L 30 40", "R 30 10", "RC 20 10", "LC 20 10", "BC 10 10"}, "0,0 70,0 80,10 0,40 0,50"},
      // Wider than the room: at the content edge, below every float before it; the next one
      // finds no room beside it.
      {{"L 30 10", "R 30 25", "L 150 10", "R 10 10"}, "0,0 70,0 0,25 90,35"},
      // A float of no height takes one pixel; a tall float keeps the room narrow for many rows.
      {{"L 60 0", "L 60 5", "R 20 60", "L 30 10", "L 30 10", "L 30 10", "L 50 10", "L 90 10"},
       "0,0 0,1 80,1 0,6 30,6 0,16 30,16 0,61"},
  };
  std::string markup;
  for (size_t i = 0; i < std::size(cases); ++i) {
    markup += "<div id=c" + std::to_string(i) +
              " style='display:flow-root; position:relative; width:100px'>";
    for (size_t f = 0; f < cases[i].floats.size(); ++f) {
      std::istringstream in(cases[i].floats[f]);
      std::string kind;
      int width = 0;
      int height = 0;
      in >> kind >> width >> height;
      const char* clear = kind == "LC"   ? "left"
                          : kind == "RC" ? "right"
                          : kind == "BC" ? "both"
                                         : "none";
      const char* side = kind == "R" || kind == "RC" ? "right" : "left";
      markup += "<div id=f" + std::to_string(i) + "_" + std::to_string(f) +
                " style='float:" + side + "; clear:" + clear + "; width:" + std::to_string(width) +
                "px; height:" + std::to_string(height) + "px'></div>";
    }
    markup += "</div>";
  }
  Load(markup);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << "case " << i);
    const SubpixelRect outer = ById("c" + std::to_string(i))->AbsoluteBoundingBox();
    std::string rects;
    for (size_t f = 0; f < cases[i].floats.size(); ++f) {
      const SubpixelRect rect =
          ById("f" + std::to_string(i) + "_" + std::to_string(f))->AbsoluteBoundingBox();
      if (!rects.empty()) rects += " ";
      rects += std::to_string((rect.x() - outer.x()).ToInt()) + "," +
               std::to_string((rect.y() - outer.y()).ToInt());
    }
    EXPECT_EQ(rects, cases[i].rects);
  }
}

// Floats and lines among inline content, each case a 100px flow root: a float met on a line
// goes no higher than one met before it that had to wait below the line, a float that does not
// fit beside the floats there goes down, and a line is narrowed by every float beside any part
// of its height (a tall box on it meets floats that start below the line's top), going down
// when what it holds does not fit. Rects are "x,y" of the ids a, b, ... in order.
TEST_F(FloatLayoutFrameTest, FloatsAndLinesAmongTextMeetEveryFloatBesideThem) {
  struct Case {
    const char* content;
    const char* rects;
  } cases[] = {
      // The first float waits below the line (60px of text leave 40), so the second, which
      // would fit beside the text, waits with it and goes beside it.
      {"xxxxxx <span id=a style='float:left;width:50px;height:10px'></span>"
       "<span id=b style='float:left;width:20px;height:10px'></span>yy",
       "0,10 50,10"},
      // Not beside the 60px float: below it, at the content edge.
      {"<span style='float:left;width:60px;height:20px'></span>xx"
       "<span id=a style='float:left;width:50px;height:10px'></span>",
       "0,20"},
      // The left float starts at 15, inside the 32px line the 30px box makes: the box goes
      // beside it and the text after it to the next line, beside it too.
      {"<div style='float:right;width:10px;height:15px'></div>"
       "<div style='float:left;clear:right;width:60px;height:20px'></div>"
       "<span id=a style='display:inline-block;width:20px;height:30px'></span> <span id=b>xx"
       "</span>",
       "60,0 60,32"},
      // Room for the box nowhere beside the floats: below them both.
      {"<div style='float:right;width:10px;height:15px'></div>"
       "<div style='float:left;clear:right;width:80px;height:20px'></div>"
       "<span id=a style='display:inline-block;width:30px;height:30px'></span>",
       "0,35"},
  };
  std::string markup;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string content = cases[i].content;
    for (const char* id : {"id=a", "id=b"}) {
      const size_t at = content.find(id);
      if (at != std::string::npos) content.insert(at + 4, "_" + std::to_string(i));
    }
    markup += "<div id=c" + std::to_string(i) +
              " style='display:flow-root; position:relative; width:100px'>" + content + "</div>";
  }
  Load(markup);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].content);
    const SubpixelRect outer = ById("c" + std::to_string(i))->AbsoluteBoundingBox();
    std::string rects;
    for (const char* id : {"a", "b"}) {
      if (std::string(cases[i].content).find(std::string("id=") + id) == std::string::npos) {
        continue;
      }
      const SubpixelRect rect =
          ById(std::string(id) + "_" + std::to_string(i))->AbsoluteBoundingBox();
      if (!rects.empty()) rects += " ";
      rects += std::to_string((rect.x() - outer.x()).ToInt()) + "," +
               std::to_string((rect.y() - outer.y()).ToInt());
    }
    EXPECT_EQ(rects, cases[i].rects);
  }
}

// An out-of-flow child among block children keeps the place it would have had in the flow: an
// inline-level one where a line would start there (beside the floats), a block-level one at the
// content edge.
TEST_F(FloatLayoutFrameTest, InlineLevelOutOfFlowChildrenStartBesideFloats) {
  Load(
      "<div style='display:flow-root; width:100px'><div style='height:10px'></div>"
      "<div style='float:left; width:30px; height:30px'></div>"
      "<div style='float:right; width:20px; height:30px'></div>"
      "<span id=span style='position:absolute'>x</span>"
      "<span id=inline-block style='position:absolute; display:inline-block'>y</span>"
      "<div id=block style='position:absolute'>z</div><div>text</div></div>"
      "<div style='display:flow-root; width:100px; direction:rtl'><div style='height:10px'></div>"
      "<div style='float:right; width:30px; height:30px'></div>"
      "<span id=rtl-span style='position:absolute'>x</span>"
      "<div id=rtl-block style='position:absolute'>z</div><div>text</div></div>");
  EXPECT_EQ(Rect("span"), "30,10 10x10");
  EXPECT_EQ(Rect("inline-block"), "30,10 10x10");
  EXPECT_EQ(Rect("block"), "0,10 10x10");
  // Right to left the start is on the right: beside the right float.
  EXPECT_EQ(Rect("rtl-span"), "60,50 10x10");
  EXPECT_EQ(Rect("rtl-block"), "90,50 10x10");
}

// A block pulled up by a negative margin beside the float of an earlier block flows around it,
// though the float ends inside the earlier block.
TEST_F(FloatLayoutFrameTest, BlocksPulledUpByNegativeMarginsFlowAroundEarlierFloats) {
  Load(
      "<div style='display:flow-root; width:100px'>"
      "<div style='height:40px'><div style='float:left; width:50px; height:30px'></div></div>"
      "<div id=pulled style='margin-top:-20px'>aa bb cc dd</div>"
      "<div id=below style='margin-top:-10px'>ee</div></div>");
  EXPECT_EQ(Rect("pulled"), "0,20 100x20");
  // Beside the float for its first line (20 to 30), the full width below it.
  EXPECT_EQ(Lines("pulled"), "50,0,50 0,10,50");
  // Pulled up to 30, where the float has ended: nothing beside it.
  EXPECT_EQ(Lines("below"), "0,0,20");
}

// A float that stops floating leaves the lists of the blocks it reached into: their lines flow
// back where it was, when it leaves the flow and when it stays in it.
TEST_F(FloatLayoutFrameTest, AFloatThatStopsFloatingLetsTheTextFlowBack) {
  struct Case {
    const char* scripts[2];  // run in turn, each followed by a layout
    const char* lines;       // the paragraph's lines afterwards
    const char* paragraph;   // its border box
  } cases[] = {
      {{"f.style.position = 'absolute'", nullptr}, "0,0,50", "0,0 100x10"},
      {{"f.style.cssFloat = 'none'", nullptr}, "0,0,50", "0,20 100x10"},
      // Back in the flow as a float: beside it once more.
      {{"f.style.position = 'absolute'", "f.style.position = ''"}, "50,0,50", "0,0 100x10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scripts[0]);
    // The paragraph sits in the block after the float, so the float reaches it from outside;
    // the empty block first makes the float a child of the outer block itself.
    Load(
        "<div style='width:100px'><div></div>"
        "<div id=f style='float:left; width:50px; height:20px'></div>"
        "<div><p id=p style='margin:0'>aa bb</p></div></div>");
    ASSERT_EQ(Lines("p"), "50,0,50");
    for (const char* script : c.scripts) {
      if (script == nullptr) continue;
      Run(script);
      Relayout();
    }
    EXPECT_EQ(Lines("p"), c.lines);
    EXPECT_EQ(Rect("p"), c.paragraph);
  }
}

// A float or an out-of-flow box met among inline content is kept in the content's wrapper;
// back in the flow as a block it leaves the lines: the text before and after it goes into
// blocks of their own, and the box becomes a block child of the element, read by the script.
TEST_F(FloatLayoutFrameTest, ABoxBackInTheFlowAmongTextBecomesABlockChild) {
  struct Case {
    const char* box_style;  // the style of the box first
    const char* script;     // what puts it back in the flow
    const char* markup;     // the content of a 100px block, B standing for the box
  } cases[] = {
      {"float:left", "f.style.cssFloat = 'none'", "aa B bb"},
      // After a block child: the box and its text are in an anonymous block already.
      {"float:left", "f.style.cssFloat = 'none'", "<div>x</div>aa B bb"},
      {"position:absolute", "f.style.position = ''", "aa B bb"},
      {"position:absolute", "f.style.position = ''", "<div>x</div>aa B bb"},
      {"float:right; position:fixed", "f.style.position = ''; f.style.cssFloat = ''",
       "<div>x</div>aa B bb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box_style) + " in " + c.markup);
    std::string content = c.markup;
    const bool block_first = content.rfind("<div>", 0) == 0;
    content.replace(
        content.find('B'), 1,
        std::string("<div id=f style='width:50px; height:20px; ") + c.box_style + "'></div>");
    Load("<div id=c style='width:100px'>" + content + "</div>");
    Run(c.script);
    const std::string top = block_first ? "20" : "10";
    // The script reads the geometry: the box lies below the first line, the last line below it.
    EXPECT_EQ(Run("f.offsetTop + ',' + f.offsetLeft + ',' + f.offsetWidth"), top + ",0,50");
    EXPECT_EQ(Run("c.offsetHeight"), block_first ? "50" : "40");
    EXPECT_EQ(Rect("f"), "0," + top + " 50x20");
    const LayoutNode* box = ById("f")->GetLayoutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Parent(), ById("c")->GetLayoutBox());
    // The element's children are blocks now: an anonymous one around each run of text.
    int anonymous = 0;
    for (const LayoutNode* child = box->Parent()->FirstChild(); child != nullptr;
         child = child->NextSibling()) {
      EXPECT_FALSE(child->IsInlineLevel()) << child->Name();
      if (child->IsAnonymousBlock()) ++anonymous;
    }
    EXPECT_EQ(anonymous, 2);
  }
}

// A block child that begins to float, or leaves the flow, among anonymous blocks of text goes
// among that text: where nothing else is a block, the text and the box become the element's
// inline content again, and beside another block the text before it, the box and the text after
// it share one anonymous block. It lies where it would in a page loaded with that style: a float
// at the top of the line it comes in.
TEST_F(FloatLayoutFrameTest, ABlockThatLeavesTheFlowGoesAmongTheTextBesideIt) {
  struct Case {
    const char* markup;    // the content of a 100px block, B standing for the box
    const char* style;     // what the script gives the box
    const char* rect;      // the box's border box afterwards
    const char* children;  // the element's box children: "inline", or A (anonymous), B (block)
                           // and F (floating or out of the flow) in order
  } cases[] = {
      {"aa B bb", "float:left", "0,0 50x20", "inline"},
      {"aa B bb", "position:absolute", "30,0 50x20", "inline"},
      {"<div>x</div>aa B bb", "float:left", "0,10 50x20", "BA"},
      {"<div>x</div>aa B bb<div>y</div>", "position:absolute", "30,10 50x20", "BAB"},
      {"<div>x</div>B bb", "float:right", "50,10 50x20", "BA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.markup) + ": " + c.style);
    std::string content = c.markup;
    const size_t at = content.find('B');
    const std::string box = "<div id=f style='width:50px; height:20px; ";
    // Loaded with the style from the start: where the box goes.
    Load("<div id=c style='width:100px'>" +
         std::string(content).replace(at, 1, box + c.style + "'></div>") + "</div>");
    EXPECT_EQ(Rect("f"), c.rect);
    Load("<div id=c style='width:100px'>" + content.replace(at, 1, box + "'></div>") + "</div>");
    Run(std::string("f.style.cssText += '; ") + c.style + "'");
    Relayout();
    EXPECT_EQ(Rect("f"), c.rect);
    const LayoutNode* block = ById("c")->GetLayoutBox();
    std::string children;
    if (block->ChildrenInline()) {
      children = "inline";
    } else {
      for (const LayoutNode* child = block->FirstChild(); child != nullptr;
           child = child->NextSibling()) {
        children += child->IsAnonymousBlock()                               ? "A"
                    : child->IsFloating() || child->IsOutOfFlowPositioned() ? "F"
                                                                            : "B";
      }
    }
    EXPECT_EQ(children, c.children);
  }
}

// A block removed by a script from between two runs of text leaves one run: the anonymous blocks
// around it merge, and where no other block is left the text goes back to the element's own
// lines. The text after the gap continues the line before it and wraps on from there, as the
// script reads it.
TEST_F(FloatLayoutFrameTest, RemovingABlockJoinsTheTextAroundIt) {
  struct Case {
    const char* markup;    // the content of a 50px block; the block d is removed
    const char* rects;     // the client rects of span s afterwards, "x,y wxh" each
    const char* children;  // the element's box children afterwards, as in the test above
  } cases[] = {
      {"aa <div id=d>x</div><span id=s>bb cc</span>", "30,0 20x10 0,10 20x10", "inline"},
      {"<div>h</div>aa <div id=d>x</div><span id=s>bb cc</span>", "30,10 20x10 0,20 20x10", "BA"},
      {"aa <div id=d>x</div><span id=s>bb cc</span><div>t</div>", "30,0 20x10 0,10 20x10", "AB"},
      // Nothing to join: the block after the gap stays a block.
      {"<div id=d>x</div><div>y</div><span id=s>bb</span>", "0,10 20x10", "BA"},
      // A float among the text after the gap comes along with it.
      {"<div>h</div>aa <div id=d>x</div><div style='float:right; width:10px; height:10px'>"
       "</div><span id=s>bb</span>",
       "0,20 20x10", "BA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    Load(std::string("<div id=c style='width:50px'>") + c.markup + "</div>");
    Run("d.remove()");
    EXPECT_EQ(Run("Array.from(s.getClientRects()).map(r => r.x + ',' + r.y + ' ' + r.width + "
                  "'x' + r.height).join(' ')"),
              c.rects);
    const LayoutNode* block = ById("c")->GetLayoutBox();
    std::string children;
    if (block->ChildrenInline()) {
      children = "inline";
    } else {
      for (const LayoutNode* child = block->FirstChild(); child != nullptr;
           child = child->NextSibling()) {
        children += child->IsAnonymousBlock()                               ? "A"
                    : child->IsFloating() || child->IsOutOfFlowPositioned() ? "F"
                                                                            : "B";
      }
    }
    EXPECT_EQ(children, c.children);
    // The page laid out afresh with that content gives the same geometry.
    std::string content = c.markup;
    const size_t at = content.find("<div id=d>x</div>");
    content.erase(at, std::string("<div id=d>x</div>").size());
    const std::string joined =
        Run("Array.from(s.getClientRects()).map(r => r.x + ',' + r.y)"
            ".join(' ')");
    Load(std::string("<div id=c style='width:50px'>") + content + "</div>");
    EXPECT_EQ(Run("Array.from(s.getClientRects()).map(r => r.x + ',' + r.y).join(' ')"), joined);
  }
}

// The lines beside a float with a shape-outside start (or, beside a right float, end) where the
// shape reaches over each line's heights, and pass the float where the shape does not reach
// them; blocks that keep clear of floats still go by its margin box.
TEST_F(FloatLayoutFrameTest, LinesFlowAroundTheShapeOutsideOfAFloat) {
  struct Case {
    const char* float_style;  // of a 40px by 40px float (its border box) at the block's top
    const char* starts;       // where the block's first five lines start (or end, for a right
                              // float and right-aligned text)
  } cases[] = {
      {"float:left; shape-outside:circle(50%)", "37.3281 40 40 37.3281 0"},
      {"float:right; shape-outside:circle(50%)", "62.6719 60 60 62.6719 100"},
      {"float:left; shape-outside:ellipse(10px 20px at 10px 50%)", "18.6719 20 20 18.6719 0"},
      {"float:left; shape-outside:polygon(0 0, 100% 0, 0 100%)", "40 30 20 10 0"},
      {"float:right; shape-outside:polygon(0 0, 100% 0, 100% 100%)", "60 70 80 90 100"},
      // The shape begins on the second line: the first passes the float.
      {"float:left; shape-outside:inset(10px 20px 0 0)", "0 20 20 20 0"},
      // The margin grows it, rounded, up to the margin box.
      {"float:left; shape-outside:inset(10px 20px 0 0); shape-margin:5px", "25 25 25 25 0"},
      {"float:left; shape-outside:inset(10px 20px 0 0); shape-margin:10%", "30 30 30 30 0"},
      {"float:left; shape-outside:inset(25px 20px 5px 0); shape-margin:10px", "0 28.6719 30 30 0"},
      {"float:left; shape-outside:inset(0 round 20px)", "37.3281 40 40 37.3281 0"},
      // Box keywords: a content box 10px in from each side of the border box, a border box
      // inside a margin.
      {"float:left; width:20px; height:20px; padding:10px; shape-outside:content-box",
       "0 30 30 0 0"},
      {"float:left; width:30px; height:30px; margin:0 10px 10px 0; shape-outside:border-box",
       "30 30 30 0 0"},
      // The border radii round a box keyword's box: as they are for the border box, less the
      // padding inside it, grown by the margin outside it (a corner with no margin beside it
      // stays as it is on that axis).
      {"float:left; border-radius:20px; shape-outside:border-box", "37.3281 40 40 37.3281 0"},
      {"float:left; width:30px; height:30px; border:5px solid; border-radius:25px; "
       "shape-outside:padding-box",
       "31.1875 35 35 31.1875 0"},
      {"float:left; margin:0 10px 0 0; border-radius:0 20px 20px 0; shape-outside:margin-box",
       "45.9844 50 50 45.9844 0"},
      {"float:left; shape-outside:none", "40 40 40 40 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.float_style);
    const bool right = std::string(c.float_style).find("right") != std::string::npos;
    Load(std::string("<div id=c style='width:100px; text-align:") + (right ? "right" : "left") +
         "'><div style='width:40px; height:40px; " + c.float_style +
         "'></div>x x x x x x x x x x x x x x x x x x x x x x x x x</div>");
    const runtime_base::LineBoxSequence* sequence = ById("c")->GetLayoutBox()->line_boxes();
    ASSERT_NE(sequence, nullptr);
    std::ostringstream starts;
    int count = 0;
    for (const runtime_base::RootLineBox& line : sequence->lines()) {
      if (count++ == 5) break;
      if (count > 1) starts << " ";
      starts << (right ? line.rect.MaxX() : line.rect.x()).ToFloat();
    }
    EXPECT_EQ(starts.str(), c.starts);
  }
  // A word too wide beside the shape goes down only as far as the shape leaves it room, not
  // below the whole float.
  Load(
      "<div id=c style='width:100px'><div style='float:left; width:80px; height:80px;"
      " shape-outside:polygon(0 0, 100% 0, 0 100%)'></div>xxx</div>");
  EXPECT_EQ(Lines("c"), "70,10,30");
  // Shapes of hostile sizes lay out in bounded time, the margin box holding them in.
  for (const char* shape :
       {"circle(1e30px)", "inset(-1e30px)", "polygon(0 0, 1e30px 0, 0 1e30px)", "ellipse(1e30px 0)",
        "inset(0 round 1e30px)", "polygon(0 0, 0 0, 0 0)", "circle(50%) ; shape-margin:1e30px"}) {
    SCOPED_TRACE(shape);
    Load(std::string("<div id=c style='width:100px'><div style='float:left; width:40px;"
                     " height:40px; shape-outside:") +
         shape + "'></div>x x x x x x x x x x</div>");
    const std::string lines = Lines("c");
    const float first_start = std::stof(lines);
    EXPECT_GE(first_start, 0) << lines;
    EXPECT_LE(first_start, 40) << lines;
  }
  // A block that keeps clear of floats goes beside the margin box, not the shape.
  Load(
      "<div style='width:100px'><div style='float:left; width:40px; height:40px;"
      " shape-outside:inset(0 30px 0 0)'></div><div id=clear style='display:flow-root'>x</div>"
      "</div>");
  EXPECT_EQ(Rect("clear"), "40,0 60x10");

  // A script's new shape reflows the lines beside the float, and so does dropping it.
  Load(
      "<div id=c style='width:100px'><div id=f style='float:left; width:40px; height:40px'></div>"
      "x x x x x x x x x x x x x x x x x x x</div>");
  ASSERT_EQ(Lines("c").substr(0, 5), "40,0,");
  Run("f.style.shapeOutside = 'inset(10px 20px 0 0)'");
  Relayout();
  EXPECT_EQ(Lines("c").substr(0, 15), "0,0,90 20,10,70");
  Run("f.style.shapeOutside = 'none'");
  Relayout();
  EXPECT_EQ(Lines("c").substr(0, 5), "40,0,");
}

// A block added beside a float is placed where its first child's top margin, collapsing
// through its top, puts it before it is laid out: it is laid out once, not first higher up beside
// the float and then again.
// A float shaped by an image excludes its margin box until the image arrives; then the lines
// beside it go by the part of the image, stretched over its content box, whose alpha is above
// the threshold.
TEST_F(FloatLayoutFrameTest, LinesFlowAroundTheOpaquePartOfAShapeImage) {
  // 4 x 4: the top half opaque, the third row opaque in its first column and half transparent in
  // its second, the last row opaque in its first column.
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(4, 4)));
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      bitmap.GetRow32(y)[x] = y < 2 || x == 0 ? 0xFF000000u : (y == 2 && x == 1 ? 0x80000000u : 0);
    }
  }
  std::vector<uint8_t> png;
  ASSERT_TRUE(gfx2d::EncodePng(bitmap, &png));
  const std::string bytes(png.begin(), png.end());
  struct Case {
    const char* style;   // beside the float's shape-outside
    const char* before;  // the starts of the first five lines while the image loads
    const char* after;   // and once it has arrived
  } cases[] = {
      {"", "40 40 40 40 0", "40 40 20 10 0"},
      {"shape-image-threshold:0.6", "40 40 40 40 0", "40 40 10 10 0"},
      // Drawn over the content box: the padding is outside the shape.
      {"padding-right:10px; width:30px", "40 40 40 40 0", "30 30 15 7.5 0"},
      // A missing image leaves the margin box; so does one from another origin that did not
      // allow its pixels to be read.
      {"shape-outside:url(missing.png)", "40 40 40 40 0", "40 40 40 40 0"},
      {"shape-outside:url(shape.png?opaque)", "40 40 40 40 0", "40 40 40 40 0"},
  };
  frame_ = NewFrame("https", "a.example");
  // Each page asks for its own copy of the image (a query of its own), answered on a task.
  frame_->set_script_response_fetcher([this, &bytes](const std::string& url,
                                                     runtime_base::FetchCorsMode mode,
                                                     ScriptResponseCallback done) {
    const bool ok = url.rfind("https://a.example/shape.png", 0) == 0;
    const runtime_base::FetchResponseType type = url.find("opaque") != std::string::npos
                                                     ? runtime_base::FetchResponseType::kOpaque
                                                     : runtime_base::FetchResponseType::kBasic;
    (void)runner_->PostTask(
        KILN_FROM_HERE,
        base::BindOnce([](ScriptResponseCallback done, bool ok, std::string bytes,
                          runtime_base::FetchResponseType type) { done(ok, bytes, type); },
                       std::move(done), ok, ok ? bytes : std::string(), type));
  });
  int page = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    ShowTextPage(
        "<div id=c style='width:100px'><div style='float:left; width:40px; height:40px;"
        " shape-outside:url(shape.png?" +
        std::to_string(++page) + "); " + c.style +
        "'></div>x x x x x x x x x x x x x x x x x x x x x x x x x</div>");
    auto starts = [this]() {
      std::ostringstream out;
      int count = 0;
      for (const runtime_base::RootLineBox& line :
           ById("c")->GetLayoutBox()->line_boxes()->lines()) {
        if (count++ == 5) break;
        if (count > 1) out << " ";
        out << line.rect.x().ToFloat();
      }
      return out.str();
    };
    EXPECT_EQ(starts(), c.before);
    runner_->RunUntilIdle();
    Relayout();
    EXPECT_EQ(starts(), c.after);
  }
  // A script raising the threshold of the first page's float lays its lines out again.
  ShowTextPage(
      "<div id=c style='width:100px'><div id=f style='float:left; width:40px;"
      " height:40px; shape-outside:url(shape.png?again)'></div>"
      "x x x x x x x x x x x x x x x x x x x x x x x x x</div>");
  runner_->RunUntilIdle();
  Relayout();
  Run("f.style.shapeImageThreshold = '0.6'");
  Relayout();
  const runtime_base::LineBoxSequence* lines = ById("c")->GetLayoutBox()->line_boxes();
  ASSERT_GE(lines->lines().size(), 3u);
  EXPECT_EQ(lines->lines()[2].rect.x(), SubpixelLength::FromInt(10));
}

TEST_F(FloatLayoutFrameTest, ANewBlockIsLaidOutOnceWhereItsFirstChildsMarginPutsIt) {
  Load(
      "<div id=root style='display:flow-root; width:100px'>"
      "<div style='float:left; width:10px; height:100px'></div>"
      "<div style='height:10px'></div></div>");
  TraceReader trace;
  trace.Start("kiln.layout,kiln.layout.statistics");
  Run("const added = document.createElement('div');"
      "added.innerHTML = \"<div id=inner style='margin-top:20px'>abc</div>\";"
      "root.appendChild(added)");
  Relayout();
  const FrameView::LayoutStatistics* statistics = view_->layout_statistics();
  ASSERT_NE(statistics, nullptr);
  EXPECT_EQ(statistics->counters.values[kLayoutStatTextCharacters], 3);
  trace.Finish();
  EXPECT_EQ(Rect("inner"), "0,30 100x10");
  EXPECT_EQ(Lines("inner"), "10,0,30");
}

// A float is painted and hit where it lies, above the backgrounds of the in-flow blocks it
// overlaps and under their text; inside it, its own text and boxes come before its background.
TEST_F(FloatLayoutFrameTest, HitTestsFindFloatsAboveTheBlocksTheyOverlap) {
  Load(
      "<div id=block style='width:200px; height:100px'>"
      "<div id=f style='float:left; width:50px; height:50px; background:#ff0000'>"
      "<div id=inner style='height:10px'></div>ab</div>"
      "<div id=later style='height:80px; background:#0000ff'>cc</div></div>");
  PaintView();
  EXPECT_EQ(Pixel(5, 30), 0xFFFF0000u);
  EXPECT_EQ(Pixel(100, 50), 0xFF0000FFu);
  struct Case {
    int32_t x;
    int32_t y;
    const char* id;
  } cases[] = {
      {5, 30, "f"},                // the float's own background, over the later block's
      {5, 5, "inner"},             // a block inside the float
      {5, 15, "\"ab\" in f"},      // the float's text
      {55, 5, "\"cc\" in later"},  // the later block's text beside the float
      {100, 50, "later"},          // the later block's background beside the float
      {100, 90, "block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(HitAt(c.x, c.y), c.id);
  }
  EXPECT_EQ(Run("document.elementFromPoint(20, 40).id"), "f");
}

// A float inside an inline box counts in the overflow of the block it is placed in.
TEST_F(FloatLayoutFrameTest, FloatsInsideInlineBoxesCountInTheirBlocksOverflow) {
  Load(
      "<div id=scroller style='overflow:auto; width:100px; height:50px'>a<span>"
      "<span style='float:left; width:10px; height:200px'></span></span></div>"
      "<div id=direct style='overflow:auto; width:100px; height:50px'>a"
      "<span style='float:left; width:10px; height:120px'></span></div>");
  EXPECT_EQ(Run("scroller.scrollHeight"), "200");
  EXPECT_EQ(Run("direct.scrollHeight"), "120");
}

// A block whose height is lower than its content takes the floats of its children that hang
// out of it, so the block after it flows around them.
TEST_F(FloatLayoutFrameTest, ABlockLowerThanItsContentLetsItsChildrensFloatsHangOut) {
  Load(
      "<div style='width:200px'><div id=outer style='height:20px'><div id=child>"
      "<div id=f style='float:left; width:50px; height:60px'></div>"
      "<div style='height:80px'></div></div></div>"
      "<div id=next>x<br>x<br>x<br>x<br>x</div></div>");
  EXPECT_EQ(Block("outer")->LogicalHeight(), SubpixelLength::FromInt(20));
  ASSERT_NE(EntryOf("outer", "f"), nullptr);
  EXPECT_TRUE(EntryOf("outer", "f")->descendant);
  // The float reaches 40px below the block's bottom: four lines beside it, then the next at the
  // content edge.
  EXPECT_EQ(Lines("next"), "50,0,10 50,10,10 50,20,10 50,30,10 0,40,10");
}

// A float hanging out of a block is listed by the block around it, which paints it and finds it
// in hit tests, and by the block after it, which only flows around it.
TEST_F(FloatLayoutFrameTest, AHangingFloatIsPaintedAndHitByTheOutermostBlockItHangsInto) {
  Load(
      "<div id=flow style='width:200px'><div id=a style='height:10px'>"
      "<div id=f style='float:left; width:50px; height:40px'></div></div>"
      "<div id=b>x</div>"
      "<div id=c style='height:10px'><div id=g style='float:right; width:20px; height:30px; "
      "position:relative'></div></div><div style='height:30px'></div></div>");
  struct Case {
    const char* block;
    const char* float_id;
    bool should_paint;
    bool descendant;
  } cases[] = {
      {"a", "f", false, true},
      {"flow", "f", true, true},
      {"b", "f", false, false},
      // A float in a layer of its own is painted by its layer, never by a block.
      {"flow", "g", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " " + c.float_id);
    const FloatEntry* entry = EntryOf(c.block, c.float_id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->should_paint, c.should_paint);
    EXPECT_EQ(entry->descendant, c.descendant);
  }
  EXPECT_EQ(Lines("b"), "50,0,10");
  EXPECT_EQ(FloatHit("flow", 10, 30), "f");
  EXPECT_EQ(FloatHit("flow", 60, 30), "none");
  EXPECT_EQ(FloatHit("flow", 190, 35), "none");
  EXPECT_EQ(FloatHit("a", 10, 5), "none");
  EXPECT_EQ(FloatHit("b", 10, 5), "none");
  // Moving the job back: the float's own block paints it once it no longer hangs out of it.
  Block("a")->SetLogicalHeight(SubpixelLength::FromInt(50));
  BlockFlowBox::UpdateAncestorFloatPaintFlags(*FloatBox("f"));
  EXPECT_TRUE(EntryOf("a", "f")->should_paint);
}

// Clearing floats puts the height below them; taking the last floats out stops at the float
// named and at a float placed above the offset.
TEST_F(FloatLayoutFrameTest, ClearingAndRemovingTheLastFloatsOfABlock) {
  Load(
      "<div id=c style='width:100px; height:10px'>"
      "<div id=f1 style='float:left; width:60px; height:20px'></div>"
      "<div id=f2 style='float:right; width:30px; height:10px'></div>"
      "<div id=f3 style='float:left; width:60px; height:30px'></div></div>");
  EXPECT_EQ(Rect("f3"), "0,20 60x30");
  BlockFlowBox* block = Block("c");
  block->ClearFloats(kClearRight);
  EXPECT_EQ(block->LogicalHeight(), SubpixelLength::FromInt(10));
  block->ClearFloats(kClearBoth);
  EXPECT_EQ(block->LogicalHeight(), SubpixelLength::FromInt(50));
  const BoxLayoutNode* f1 = FloatBox("f1");
  block->RemoveFloatsBelow(f1, SubpixelLength::FromInt(20));
  EXPECT_EQ(block->floating_boxes().size(), 2u);
  block->RemoveFloatsBelow(f1, SubpixelLength());
  EXPECT_EQ(block->floating_boxes().size(), 1u);
  EXPECT_TRUE(block->ContainsFloat(f1));
  EXPECT_EQ(block->LogicalHeightWithFloats(), SubpixelLength::FromInt(50));
}

}  // namespace
}  // namespace engine
