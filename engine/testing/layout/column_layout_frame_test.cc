// Blocks laid out in columns in a laid-out frame: the used column count, width and gap, balanced
// and definite column heights, content that moves to the next column at a boundary or a forced
// break, the rules in the gaps, and what geometry, hit tests and painting find in the second
// column. Text is 10px squares on 10px lines.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/layout/column_flow_box.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class ColumnLayoutFrameTest : public LaidOutPageTest {
 protected:
  void Load(const std::string& markup) { ShowTextPage(markup); }
};

// Four blocks of 10px in a 420px box: where each goes for the column properties given.
TEST_F(ColumnLayoutFrameTest, BlocksGoIntoColumnsOfTheUsedWidthAndGap) {
  struct Case {
    const char* columns;
    const char* first;
    const char* third;
    const char* fourth;
    const char* box;
  } cases[] = {
      // Two columns of (420 - 20) / 2: balanced, two blocks in each.
      {"column-count:2; column-gap:20px", "0,0 200x10", "220,0 200x10", "220,10 200x10",
       "0,0 420x20"},
      // Four columns 105px wide (as many 100px ones as fit, widened to fill), no gap.
      {"column-width:100px; column-gap:0", "0,0 105x10", "210,0 105x10", "315,0 105x10",
       "0,0 420x10"},
      // A count caps the columns a width would give.
      {"column-width:50px; column-count:2; column-gap:0", "0,0 210x10", "210,0 210x10",
       "210,10 210x10", "0,0 420x20"},
      // A normal gap is 1em (10px).
      {"column-count:2", "0,0 205x10", "215,0 205x10", "215,10 205x10", "0,0 420x20"},
      // A percentage gap is of the content width: 10% of 420px is 42px.
      {"column-count:2; column-gap:10%", "0,0 189x10", "231,0 189x10", "231,10 189x10",
       "0,0 420x20"},
      // A definite height is the column height: further columns take what does not fit.
      {"column-count:2; column-gap:20px; height:10px", "0,0 200x10", "440,0 200x10", "660,0 200x10",
       "0,0 420x10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    Load(std::string("<div id=m style='width:420px; ") + c.columns +
         "'><div id=a style='height:10px'></div><div id=b style='height:10px'></div>"
         "<div id=c style='height:10px'></div><div id=d style='height:10px'></div></div>");
    EXPECT_EQ(Rect("a"), c.first);
    EXPECT_EQ(Rect("c"), c.third);
    EXPECT_EQ(Rect("d"), c.fourth);
    EXPECT_EQ(Rect("m"), c.box);
  }
}

// A block in columns keeps clear of a float beside it, and its columns share the width left.
// A box that shrinks to fit (a float, an inline-block) around content in columns is as wide as
// its columns side by side: the content's widest line or box in each, with the gaps; a column
// width caps how narrow it may go. The content is "aa bbbb" (min 40px, max 70px) or a 50px box.
TEST_F(ColumnLayoutFrameTest, AShrinkingBoxIsAsWideAsItsColumns) {
  struct Case {
    const char* box;
    const char* content;
    int width;  // offsetWidth
  } cases[] = {
      {"float:left; column-count:2; column-gap:10px", "<div style='width:50px'></div>", 110},
      {"float:left; column-count:3; column-gap:0", "aa bbbb", 210},
      {"float:left; column-count:2", "aa bbbb", 150},  // normal gap: 1em
      {"display:inline-block; column-count:2; column-gap:10px", "aa bbbb", 150},
      {"float:left; column-width:30px; column-gap:0", "aa bbbb", 70},
      {"float:left; column-width:100px; column-count:2; column-gap:5px", "aa bbbb", 205},
      {"float:left; width:min-content; column-width:30px; column-gap:0", "aa bbbb", 30},
      {"float:left; width:min-content; column-count:2; column-gap:4px", "aa bbbb", 84},
      {"float:left", "aa bbbb", 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    Load(std::string("<div id=m style='") + c.box + "'>" + c.content + "</div>");
    EXPECT_EQ(Run("m.offsetWidth"), std::to_string(c.width));
  }
}

TEST_F(ColumnLayoutFrameTest, ABlockInColumnsKeepsClearOfFloats) {
  Load(
      "<div style='float:left; width:100px; height:50px'></div>"
      "<div id=m style='column-count:2; column-gap:0'>"
      "<div id=a style='height:10px'></div><div id=b style='height:10px'></div></div>");
  EXPECT_EQ(Rect("m"), "100,0 700x10");
  EXPECT_EQ(Rect("b"), "450,0 350x10");
}

// Lines of text break between columns: the balanced height holds them in the used count, and a
// line never straddles a column boundary.
TEST_F(ColumnLayoutFrameTest, LinesOfTextFlowIntoTheSecondColumn) {
  Load(
      "<div id=m style='column-count:2; column-gap:20px; width:420px'>"
      "aa<br>bb<br>cc<br>dd<br><span id=e>ee</span></div><div id=after>x</div>");
  // Five lines in two columns: three in the first, two in the second.
  EXPECT_EQ(Rect("m"), "0,0 420x30");
  EXPECT_EQ(Rect("e"), "220,10 20x10");
  EXPECT_EQ(Rect("after"), "0,30 800x10");
  EXPECT_EQ(Run("document.getElementById('e').getBoundingClientRect().left"), "220");
  // A hit test in the second column finds the text shown there.
  EXPECT_EQ(HitAt(225, 15), "\"ee\" in e");
  EXPECT_EQ(HitAt(5, 5), "\"aa\" in m");
}

// The caret place under a point shown in a column is the place in the text that column shows;
// a point in a gap goes to the column on its side of the gap's middle.
TEST_F(ColumnLayoutFrameTest, TheCaretPlaceUnderAPointFollowsTheColumns) {
  Load("<div id=m style='column-count:2; column-gap:20px; width:420px'>aa<br>bb<br>cc<br>dd</div>");
  auto caret_at = [this](int x, int y) {
    Range* range = frame_->document()->CaretRangeFromPoint(x, y);
    if (range == nullptr || !range->start().container()->IsTextNode()) return std::string("none");
    return RefStringToUtf8(static_cast<CharacterData*>(range->start().container())->data()) + " " +
           std::to_string(range->start().Offset());
  };
  struct Case {
    int x, y;
    const char* place;
  } cases[] = {
      {2, 5, "aa 0"},    {232, 5, "cc 1"}, {238, 15, "dd 2"},
      {205, 5, "aa 2"},   // the first half of the gap: the end of the first column's line
      {215, 15, "dd 0"},  // the second half: the start of the second column's line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(caret_at(c.x, c.y), c.place);
  }
}

// A paragraph taller than the room left moves whole lines on; a forced break starts the next
// column; an unbreakable box goes on to the next column when it does not fit.
TEST_F(ColumnLayoutFrameTest, BreaksMoveContentToTheNextColumn) {
  Load(
      "<div id=m style='column-count:2; column-gap:0; width:400px; height:40px'>"
      "<div id=a style='height:10px'></div>"
      "<div id=b style='break-before:column; height:10px'></div>"
      "<div id=c style='height:25px; display:flow-root'><img id=i style='display:block; "
      "width:5px; height:25px'></div></div>");
  EXPECT_EQ(Rect("a"), "0,0 200x10");
  EXPECT_EQ(Rect("b"), "200,0 200x10");
  // 25px fits in the 30px left below b.
  EXPECT_EQ(Rect("c"), "200,10 200x25");
}

TEST_F(ColumnLayoutFrameTest, AnUnbreakableBoxThatDoesNotFitStartsTheNextColumn) {
  Load(
      "<div id=m style='column-count:2; column-gap:0; width:400px; height:40px; "
      "column-fill:auto'><div id=a style='height:30px'></div>"
      "<img id=i style='display:block; width:5px; height:20px'></div>");
  EXPECT_EQ(Rect("a"), "0,0 200x30");
  EXPECT_EQ(Rect("i"), "200,0 5x20");
}

// The columns paint where they stand, the rule in the middle of each gap.
TEST_F(ColumnLayoutFrameTest, ColumnsAndRulesPaintWhereTheyStand) {
  Load(
      "<div style='column-count:2; column-gap:20px; width:420px; column-rule:4px solid blue'>"
      "<div id=a style='height:20px; background:red'></div>"
      "<div id=b style='height:20px; background:black'></div></div>");
  PaintView();
  EXPECT_EQ(Pixel(100, 10), 0xFFFF0000u);
  EXPECT_EQ(Pixel(300, 10), 0xFF000000u);
  // The gap runs from 200 to 220: the rule is 4px wide in its middle.
  EXPECT_EQ(Pixel(209, 10), 0xFF0000FFu);
  EXPECT_EQ(Pixel(205, 10), 0xFFFFFFFFu);
  // Below the columns nothing of the second block shows.
  EXPECT_EQ(Pixel(100, 30), 0xFFFFFFFFu);
  EXPECT_EQ(HitAt(300, 10), "b");
  EXPECT_EQ(HitAt(100, 10), "a");
}

// An absolutely positioned box placed against the container: with auto insets it shows where
// it would have stood, in its column; with insets it is placed in the container's space
// whatever column its place in the flow falls in.
TEST_F(ColumnLayoutFrameTest, PositionedBoxesInColumnsStandWhereTheyArePlaced) {
  Load(
      "<div id=m style='position:relative; column-count:2; column-gap:0; width:400px'>"
      "<div style='height:20px'></div><div style='height:20px'></div>"
      "<div id=s style='position:absolute; width:5px; height:5px'></div>"
      "<div style='height:10px'></div>"
      "<div id=t style='position:absolute; left:50px; top:30px; width:5px; height:5px'></div>"
      "</div>");
  // 50px of blocks that may break balance into two columns of 25px.
  EXPECT_EQ(Rect("m"), "0,0 400x25");
  // Its static place is 40px down the flow: the second column, 15px down.
  EXPECT_EQ(Rect("s"), "200,15 5x5");
  EXPECT_EQ(Rect("t"), "50,30 5x5");
  EXPECT_EQ(HitAt(202, 17), "s");
  EXPECT_EQ(HitAt(52, 32), "t");
}

// Odd column values and nested columns lay out without harm: a box in columns keeps a size and
// its first block stays in its first column.
TEST_F(ColumnLayoutFrameTest, OddColumnValuesAndNestedColumnsLayOut) {
  const char* cases[] = {
      "column-count:1000",
      "column-width:0.01px",
      "column-count:3; column-gap:100000px",
      "column-count:2; height:1px; column-fill:auto",
      "column-count:2; max-height:15px",
      "column-count:2; overflow:hidden; height:15px",
      "column-count:2; padding:5px; border:3px solid black",
  };
  for (const char* columns : cases) {
    SCOPED_TRACE(columns);
    Load(std::string("<div id=m style='width:400px; ") + columns +
         "'><div id=a style='height:10px'></div><div style='column-count:2'>"
         "<div style='height:20px'></div><p>text in columns inside columns</p></div>"
         "<div style='height:30px; float:left; width:10px'></div>more text</div>");
    EXPECT_NE(Rect("m"), "none");
    EXPECT_EQ(HitAt(1, 1) != "none", true);
    PaintView();
  }
}

// A child spanning all columns cuts the content into a set above it and a set below it, each
// balanced on its own; the spanner stands across the whole container between them.
TEST_F(ColumnLayoutFrameTest, ASpannerCutsTheColumnsIntoSetsAboveAndBelow) {
  Load(
      "<div id=m style='column-count:2; column-gap:20px; width:420px'>"
      "<div id=a style='height:20px'></div><div id=b style='height:20px'></div>"
      "<div id=s style='column-span:all; height:10px; margin-top:5px'></div>"
      "<div id=c style='height:30px'></div><div id=d style='height:30px'></div>"
      "<div id=e style='height:30px'></div><div id=f style='height:30px'></div></div>");
  EXPECT_EQ(Rect("a"), "0,0 200x20");
  EXPECT_EQ(Rect("b"), "220,0 200x20");
  EXPECT_EQ(Rect("s"), "0,25 420x10");
  EXPECT_EQ(Rect("c"), "0,35 200x30");
  EXPECT_EQ(Rect("e"), "220,35 200x30");
  EXPECT_EQ(Rect("m"), "0,0 420x95");
  EXPECT_EQ(HitAt(300, 30), "s");
  EXPECT_EQ(HitAt(300, 40), "e");
  PaintView();
}

// A spanner outside a column flow, first or last in the flow, or floating spans nothing special
// and lays out without harm.
TEST_F(ColumnLayoutFrameTest, SpannersAtTheEdgesAndOutsideColumnsLayOut) {
  const char* cases[] = {
      "<div id=m style='width:400px'><div id=s style='column-span:all; height:10px'></div></div>",
      "<div id=m style='column-count:2; width:400px'><div id=s "
      "style='column-span:all; height:10px'></div><div style='height:20px'></div></div>",
      "<div id=m style='column-count:2; width:400px; height:50px; column-fill:auto'>"
      "<div style='height:20px'></div><div id=s style='column-span:all; height:10px'></div></div>",
      "<div id=m style='column-count:2; width:400px'><div id=s "
      "style='column-span:all; float:left; width:10px; height:10px'></div></div>",
  };
  for (const char* markup : cases) {
    SCOPED_TRACE(markup);
    Load(markup);
    EXPECT_NE(Rect("s"), "none");
    EXPECT_NE(HitAt(1, 1), "");
    PaintView();
  }
}

// A box in columns lays out again when what it holds changes size, and balances anew.
TEST_F(ColumnLayoutFrameTest, ColumnsBalanceAgainWhenTheContentChanges) {
  Load(
      "<div id=m style='width:400px; column-count:2; column-gap:0'>"
      "<div id=a style='height:10px'></div><div id=b style='height:10px'></div></div>");
  EXPECT_EQ(Rect("b"), "200,0 200x10");
  Run("a.style.height = '30px'");
  Relayout();
  // 40px balance into two columns of 20px: the first block breaks, the second follows it.
  EXPECT_EQ(Rect("m"), "0,0 400x20");
  EXPECT_EQ(Rect("b"), "200,10 200x10");
  Run("m.style.width = '200px'");
  Relayout();
  EXPECT_EQ(Rect("b"), "100,10 100x10");
}

// Columns come and go with the style; content added later joins the columns.
TEST_F(ColumnLayoutFrameTest, ColumnsFollowStyleChangesAndNewContent) {
  Load(
      "<div id=m style='width:400px; column-gap:0'>"
      "<div id=a style='height:10px'></div><div id=b style='height:10px'></div></div>");
  EXPECT_EQ(Rect("b"), "0,10 400x10");
  Run("m.style.columnCount = '2'");
  Relayout();
  EXPECT_EQ(Rect("b"), "200,0 200x10");
  auto* box = static_cast<BlockFlowBox*>(ById("m")->GetLayoutNode());
  ASSERT_NE(box->column_flow(), nullptr);
  Run("let c = document.createElement('div'); c.id = 'c'; c.style.height = '10px';"
      "m.appendChild(c); let d = c.cloneNode(); d.id = 'd'; m.appendChild(d)");
  Relayout();
  EXPECT_EQ(Rect("c"), "200,0 200x10");
  EXPECT_EQ(Rect("d"), "200,10 200x10");
  EXPECT_EQ(Rect("m"), "0,0 400x20");
  Run("m.style.columnCount = 'auto'");
  Relayout();
  EXPECT_EQ(box->column_flow(), nullptr);
  EXPECT_EQ(Rect("d"), "0,30 400x10");
  EXPECT_EQ(Rect("m"), "0,0 400x40");
}

}  // namespace
}  // namespace engine
