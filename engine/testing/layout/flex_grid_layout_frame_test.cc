// Flex and grid containers in a laid-out frame: where the flexible lengths, alignment, wrapping,
// ordering and baselines put flex items, and where placement and track sizing put grid items.
// Text is 10px squares on 10px lines.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

// One page and the rectangles expected on it. The tables below are lists of these, each run
// through Expect().
struct LayoutCase {
  const char* what;
  // A std::string rather than a pointer because some cases build their markup by joining a shared
  // container string to their children. A pointer into such a temporary would dangle once the
  // table's initializer had finished.
  std::string markup;
  // Written as "left,top widthxheight" for each element, joined by " | ". The order is a, b, c, d
  // whatever the document or visual order, so a case that reorders its items still lists a first.
  const char* rects;  // of a, b, c and d, those present
};

// A case passes through Expect(), which loads the markup and compares what Rects() reads back with
// the expected text. Tests that change a page after its first layout call Load() themselves, then
// alternate Run(), Relayout() and Rect().
class FlexGridLayoutFrameTest : public LaidOutPageTest {
 protected:
  // Uses a non-fatal check, so one wrong case does not stop the ones after it in the table.
  void Expect(const LayoutCase& c) {
    // Names the case in a failure, since the checked line is the same for the whole table.
    SCOPED_TRACE(c.what);
    Load(c.markup);
    EXPECT_EQ(Rects(), c.rects);
  }
  // Shows `markup` in the test's frame, replacing the page shown before.
  void Load(const std::string& markup) {
    // The frame is made on the first load and kept, so the cases of one test replace each other's
    // page in the same frame. Each test runs on a fixture object of its own, so pages do not carry
    // over from one test to the next.
    if (frame_ == nullptr) frame_ = NewFrame("https", "a.example");
    ShowTextPage(markup);
  }
  // The rectangles of the elements a, b, c and d (those present), joined by " | ".
  std::string Rects() {
    // Builds the text that a case's expected string is compared with, so the separator and the
    // order of the ids here must match the way the tables are written.
    std::string out;
    for (const char* id : {"a", "b", "c", "d"}) {
      // A case may use fewer than four elements. An absent one adds nothing, not even a separator,
      // so an element that went missing by mistake shows up as a shorter string. Run() hands back
      // the script's result as text, hence the comparison with "true".
      if (Run(std::string("document.getElementById('") + id + "') !== null") != "true") continue;
      // The separator goes in before every rectangle but the first one found, which need not be
      // a's.
      if (!out.empty()) out += " | ";
      out += Rect(id);
    }
    return out;
  }
};

// Covers both flex and the older -webkit-box. In the older box of 100px holding two 20px items,
// 60px are free, so centre packing starts a at 30 and b at 50; end alignment in 40px puts their
// tops at 40 - 10 = 30 and 40 - 20 = 20. Where a case stacks several containers, the later ones'
// tops include the heights before them: the wrap-reverse box starts at 10, its second line c comes
// first there, and b follows at 10 + 7 = 17.
TEST_F(FlexGridLayoutFrameTest, FlexLinesPlaceAndSizeTheirItems) {
  // Shrinking: two 200px bases overflow 300px by 100, weighted 1 x 200 and 3 x 200, so a gives up
  // 25 and b 75, leaving 175 and 125. Space-around: 100px free over two items is 50 each, half of
  // it at either side, so a is at 25 and b at 25 + 50 + 50 = 125. Space-evenly: 150px free in
  // three equal parts puts c at 50 and d at 150. Baselines: text sits 8px down its 10px line, so
  // a's baseline is at 28 and b's top at 28 - 8 = 20.
  const LayoutCase cases[] = {
      {"grow shares the free space by the factors",
       "<div style='display:flex;width:300px;height:20px'><div id=a style='flex:1 1 0'></div>"
       "<div id=b style='flex:2 1 0'></div></div>",
       "0,0 100x20 | 100,0 200x20"},
      {"shrink takes the overflow back by factor times base size",
       "<div style='display:flex;width:300px;height:10px'>"
       "<div id=a style='flex:0 1 200px'></div><div id=b style='flex:0 3 200px'></div></div>",
       "0,0 175x10 | 175,0 125x10"},
      {"the automatic minimum keeps an item as wide as its longest word",
       "<div style='display:flex;width:20px'><div id=a style='flex:1 1 0'>aaaaa</div></div>",
       "0,0 50x10"},
      {"a maximum freezes an item and the others take the rest",
       "<div style='display:flex;width:300px;height:10px'>"
       "<div id=a style='flex:1;max-width:50px'></div><div id=b style='flex:1'></div></div>",
       "0,0 50x10 | 50,0 250x10"},
      {"space-between",
       "<div style='display:flex;width:300px;justify-content:space-between'>"
       "<div id=a style='width:50px;height:5px'></div><div id=b style='width:50px;height:5px'>"
       "</div><div id=c style='width:50px;height:5px'></div></div>",
       "0,0 50x5 | 125,0 50x5 | 250,0 50x5"},
      {"space-around and space-evenly",
       "<div style='display:flex;width:200px;justify-content:space-around'>"
       "<div id=a style='width:50px;height:5px'></div><div id=b style='width:50px;height:5px'>"
       "</div></div><div style='display:flex;width:250px;justify-content:space-evenly'>"
       "<div id=c style='width:50px;height:5px'></div><div id=d style='width:50px;height:5px'>"
       "</div></div>",
       "25,0 50x5 | 125,0 50x5 | 50,5 50x5 | 150,5 50x5"},
      {"center, flex-end and a reversed row",
       "<div style='display:flex;width:200px;justify-content:center'>"
       "<div id=a style='width:50px;height:5px'></div></div>"
       "<div style='display:flex;width:200px;justify-content:flex-end'>"
       "<div id=b style='width:50px;height:5px'></div></div>"
       "<div style='display:flex;flex-direction:row-reverse;width:200px'>"
       "<div id=c style='width:50px;height:5px'></div><div id=d style='width:20px;height:5px'>"
       "</div></div>",
       "75,0 50x5 | 150,5 50x5 | 150,10 50x5 | 130,10 20x5"},
      {"align-items: center, flex-end and the default stretch",
       "<div style='display:flex;height:100px'><div id=a style='width:10px;height:20px;"
       "align-self:center'></div><div id=b style='width:10px;height:20px;align-self:flex-end'>"
       "</div><div id=c style='width:10px'></div></div>",
       "0,40 10x20 | 10,80 10x20 | 20,0 10x100"},
      {"wrapping breaks the items into lines, gaps between them",
       "<div style='display:flex;flex-wrap:wrap;width:250px;gap:5px 10px'>"
       "<div id=a style='width:100px;height:10px'></div><div id=b style='width:100px;"
       "height:20px'></div><div id=c style='width:100px;height:10px'></div></div>",
       "0,0 100x10 | 110,0 100x20 | 0,25 100x10"},
      {"order moves an item ahead of the document order",
       "<div style='display:flex'><div id=a style='width:10px;height:5px'></div>"
       "<div id=b style='width:20px;height:5px;order:-1'></div></div>",
       "20,0 10x5 | 0,0 20x5"},
      {"an auto margin takes the free space before justify-content",
       "<div style='display:flex;width:200px;justify-content:center'>"
       "<div id=a style='width:50px;height:5px;margin-left:auto'></div></div>",
       "150,0 50x5"},
      {"a column grows one item into the definite height",
       "<div style='display:flex;flex-direction:column;height:100px;width:50px'>"
       "<div id=a style='height:20px'></div><div id=b style='flex-grow:1'></div>"
       "<div id=c style='height:10px'></div></div>",
       "0,0 50x20 | 0,20 50x70 | 0,90 50x10"},
      {"baselines line up across a row",
       "<div style='display:flex;align-items:baseline'><div id=a style='padding-top:20px'>x"
       "</div><div id=b>y</div></div>",
       "0,0 10x30 | 10,20 10x10"},
      {"inline-flex shrinks to its items and sits on the line by its first item's bottom edge; "
       "wrap-reverse starts from the bottom",
       "<span id=a style='display:inline-flex'><span style='width:30px;height:5px'></span>"
       "<span style='width:30px;height:5px'></span></span>"
       "<div style='display:flex;flex-wrap:wrap-reverse;width:20px'>"
       "<div id=b style='width:20px;height:5px'></div><div id=c style='width:20px;height:7px'>"
       "</div></div>",
       "0,3 60x5 | 0,17 20x5 | 0,10 20x7"},
      {"an absolutely positioned child takes no room and sits at the end as a sole item would",
       "<div style='display:flex;position:relative;padding:5px;justify-content:flex-end;"
       "width:100px'><div id=a style='position:absolute;width:10px;height:10px'></div>"
       "<div id=b style='width:20px;height:20px'></div></div>",
       "95,5 10x10 | 85,5 20x20"},
      {"the older box: horizontal, packed at the center, aligned at the end",
       "<div style='display:-webkit-box;-webkit-box-pack:center;-webkit-box-align:end;"
       "width:100px;height:40px'><div id=a style='width:20px;height:10px'></div>"
       "<div id=b style='width:20px;height:20px'></div></div>",
       "30,30 20x10 | 50,20 20x20"},
      {"the older box: a flexible item takes the room, ordinal groups order the items",
       "<div style='display:-webkit-box;width:100px'><div id=a style='-webkit-box-flex:1;"
       "-webkit-box-ordinal-group:2;height:5px'></div><div id=b style='width:20px;height:5px'>"
       "</div></div>",
       "20,0 80x5 | 0,0 20x5"},
      {"the older box: vertical and reversed",
       "<div style='display:-webkit-box;-webkit-box-orient:vertical;"
       "-webkit-box-direction:reverse;width:100px'><div id=a style='height:10px'></div>"
       "<div id=b style='height:20px'></div></div>",
       "0,20 100x10 | 0,0 100x20"},
  };
  for (const LayoutCase& c : cases) Expect(c);
}

// Mixes explicit placement with automatic placement, because an item's rectangle depends on where
// the items before it left the placement cursor.
TEST_F(FlexGridLayoutFrameTest, GridsPlaceItemsAndSizeTracks) {
  // Negative lines: with 100px columns and 10px gaps, -2/-1 is the third column, at 220. The
  // two-column b no longer fits after it, so it drops to the second row at 20 and is 100 + 10 +
  // 100 = 210 wide. Intrinsic tracks: "aaa" takes 30, fit-content(30px) stops at 30, and the 1fr
  // track gets 400 - 60 = 340; "cc cc cc" then wraps to three lines, making the row 30 tall. Dense
  // packing: c goes back to the cell beside a that b was too wide for.
  const LayoutCase cases[] = {
      {"fractions share the width; an auto height stretches to the row, a fixed one does not",
       "<div style='display:grid;width:300px;grid-template-columns:repeat(3,1fr)'>"
       "<div id=a></div><div id=b style='height:10px'></div>"
       "<div id=c style='height:20px'></div><div id=d style='height:5px'></div></div>",
       "0,0 100x20 | 100,0 100x10 | 200,0 100x20 | 0,20 100x5"},
      {"named areas",
       "<div style='display:grid;width:300px;grid-template-columns:100px 1fr;"
       "grid-template-rows:20px 50px 10px;grid-template-areas:\"header header\" \"sidebar main\" "
       "\"footer footer\"'><div id=a style='grid-area:main'></div><div id=b "
       "style='grid-area:header'></div><div id=c style='grid-area:sidebar'></div>"
       "<div id=d style='grid-area:footer'></div></div>",
       "100,20 200x50 | 0,0 300x20 | 0,20 100x50 | 0,70 300x10"},
      {"auto-fill repeats tracks into the room",
       "<div style='display:grid;width:350px;grid-template-columns:repeat(auto-fill,100px);"
       "grid-auto-rows:30px'><div id=a></div><div id=b></div><div id=c></div><div id=d></div>"
       "</div>",
       "0,0 100x30 | 100,0 100x30 | 200,0 100x30 | 0,30 100x30"},
      {"negative lines, spans and gaps",
       "<div style='display:grid;width:320px;grid-template-columns:100px 100px 100px;"
       "grid-gap:10px;grid-auto-rows:10px'><div id=a style='grid-column:-2/-1'></div>"
       "<div id=b style='grid-column:span 2'></div><div id=c style='grid-row:3;"
       "grid-column:2'></div></div>",
       "220,0 100x10 | 0,20 210x10 | 110,40 100x10"},
      {"dense packing fills an earlier hole",
       "<div style='display:grid;grid-template-columns:50px 50px;grid-auto-flow:row dense;"
       "grid-auto-rows:10px'><div id=a></div><div id=b style='grid-column:span 2'></div>"
       "<div id=c></div></div>",
       "0,0 50x10 | 0,10 100x10 | 50,0 50x10"},
      {"the column flow fills columns first",
       "<div style='display:grid;grid-template-rows:10px 10px;grid-auto-flow:column;"
       "grid-auto-columns:40px'><div id=a></div><div id=b></div><div id=c></div></div>",
       "0,0 40x10 | 0,10 40x10 | 40,0 40x10"},
      {"intrinsic tracks fit their content: auto, minmax and fit-content",
       "<div style='display:grid;width:400px;grid-template-columns:auto minmax(60px,1fr) "
       "fit-content(30px);justify-content:start'><div id=a>aaa</div><div id=b>b</div>"
       "<div id=c>cc cc cc</div></div>",
       "0,0 30x30 | 30,0 340x30 | 370,0 30x30"},
      {"self-alignment inside the area",
       "<div style='display:grid;grid-template-columns:100px;grid-template-rows:50px'>"
       "<div id=a style='width:20px;height:10px;justify-self:end;align-self:center'></div>"
       "</div>",
       "80,20 20x10"},
  };
  for (const LayoutCase& c : cases) Expect(c);
}

// Absolutely positioned children of a positioned grid are placed in the grid areas their lines
// name (an auto line is the padding edge); those of flex and grid containers with auto insets
// sit where they would as the container's sole item, aligned as it would be.
TEST_F(FlexGridLayoutFrameTest, OutOfFlowChildrenTakeGridAreasAndAlignedStaticPositions) {
  // Columns 100px at 10 and 200px at 120 (10px padding, a 10px gap); rows 20px at 10, 30px at
  // 40; the padding box is 340x80.
  const std::string grid =
      "<div style='position:relative;display:grid;padding:10px;width:320px;height:60px;"
      "grid-template-columns:[side] 100px [body] 200px;grid-template-rows:20px 30px;gap:10px'>";
  const LayoutCase cases[] = {
      {"lines give the area; insets and percentages are the area's; one line alone runs on to "
       "the padding edge",
       (grid +
        "<div id=a style='position:absolute;grid-column:2/3;grid-row:2/3;left:0;right:0;top:0;"
        "bottom:0'></div><div id=b style='position:absolute;grid-column:1/3;grid-row:1/2;"
        "left:0;top:0;width:50%;height:10px'></div><div id=c style='position:absolute;"
        "grid-column:2;grid-row:2;left:0;right:0;top:0;bottom:0'></div></div>"),
       "120,40 200x30 | 10,10 155x10 | 120,40 220x40"},
      {"auto lines stand for the padding edges; a line the grid lacks is auto",
       (grid +
        "<div id=a style='position:absolute;grid-column:2/auto;right:0;top:0;width:10px;"
        "height:10px'></div><div id=b style='position:absolute;grid-row:auto/2;grid-column:9;"
        "bottom:0;left:0;width:10px;height:10px'></div>"
        "<div id=c style='position:absolute;grid-column:body/span 1;grid-row:span 2/3;"
        "left:0;right:0;top:0;bottom:0'></div></div>"),
       "330,0 10x10 | 0,20 10x10 | 120,10 200x60"},
      {"a right-to-left grid counts its columns from the right",
       "<div style='position:relative;display:grid;direction:rtl;width:300px;height:10px;"
       "grid-template-columns:100px 200px'><div id=a style='position:absolute;grid-column:1/2;"
       "left:0;right:0;top:0;bottom:0'></div></div>",
       "200,0 100x10"},
      {"a row flex: justify-content along the main axis, align-self across",
       "<div style='display:flex;width:100px;height:50px;justify-content:flex-end;"
       "align-items:center'><div id=a style='position:absolute;width:20px;height:10px'></div>"
       "<div id=b style='position:absolute;width:20px;height:10px;align-self:flex-end'></div>"
       "</div>",
       "80,20 20x10 | 80,40 20x10"},
      {"a reversed column flex, centred, and space-around as a centre",
       "<div style='display:flex;flex-direction:column-reverse;width:100px;height:50px;"
       "align-items:center'><div id=a style='position:absolute;width:20px;height:10px'></div>"
       "</div><div style='display:flex;width:100px;height:10px;justify-content:space-around'>"
       "<div id=b style='position:absolute;width:20px;height:10px'></div></div>",
       "40,40 20x10 | 40,50 20x10"},
      {"a grid: justify-self and align-self in the content box; a set inset still wins",
       "<div style='display:grid;width:100px;height:50px;justify-items:center'>"
       "<div id=a style='position:absolute;width:20px;height:10px;align-self:end'></div>"
       "<div id=b style='position:absolute;width:20px;height:10px;left:5px'></div></div>",
       "40,40 20x10 | 5,0 20x10"},
      {"right to left: a row starts at the right, a grid's start is its right edge",
       "<div style='display:flex;direction:rtl;width:100px'>"
       "<div id=a style='position:absolute;width:20px;height:10px'></div></div>"
       "<div style='display:grid;direction:rtl;width:100px;justify-items:end'>"
       "<div id=b style='position:absolute;width:20px;height:10px'></div></div>",
       "80,0 20x10 | 0,0 20x10"},
      {"an auto width shrinks to fit the room its alignment leaves",
       "<div style='display:flex;width:100px;justify-content:flex-end'>"
       "<div id=a style='position:absolute'>aa</div></div>",
       "80,0 20x10"},
  };
  // In the static position cases the containers hold nothing in flow. One without a set height is
  // therefore 0 tall, which is why the second right-to-left container also starts at 0.
  for (const LayoutCase& c : cases) Expect(c);
}

// A grid area that moves takes its absolutely positioned child along; one that changes size
// sizes it again.
TEST_F(FlexGridLayoutFrameTest, OutOfFlowGridChildrenFollowTheirAreas) {
  // The child has all four insets at 0 and no size, so its rectangle is exactly its grid area.
  // Column 2/3 starts after the first 100px column.
  Load(
      "<div id=g style='position:relative;display:grid;width:300px;height:20px;"
      "grid-template-columns:100px 100px'><div id=a style='position:absolute;grid-column:2/3;"
      "left:0;right:0;top:0;bottom:0'></div></div>");
  EXPECT_EQ(Rect("a"), "100,0 100x20");
  // Moves the area without resizing it: the first column grows by 50px and the second stays 100px.
  // The child's size is unchanged, so its position has to be updated even though nothing about the
  // child itself needs sizing again. Elements with an id are reached in the scripts as globals.
  Run("g.style.gridTemplateColumns = '150px 100px'");
  Relayout();
  EXPECT_EQ(Rect("a"), "150,0 100x20");
  // The opposite change: the start stays at 150 and the area's width drops to 50, so here the
  // child must be sized again.
  Run("g.style.gridTemplateColumns = '150px 50px'");
  Relayout();
  EXPECT_EQ(Rect("a"), "150,0 50x20");
  // A child that becomes absolute after layout is placed in its area too.
  Run("const b = document.createElement('div'); b.id = 'b'; g.appendChild(b);"
      "b.style.cssText = 'grid-column:1/2;grid-row:1;height:5px'");
  // This layout places b as an ordinary grid item first, so the next change turns a box that
  // already has an in-flow place into an out-of-flow one.
  Relayout();
  Run("b.style.position = 'absolute'; b.style.right = '0'; b.style.width = '10px'");
  Relayout();
  // Column 1/2 now runs from 0 to 150, so right:0 with a width of 10px gives 150 - 10 = 140. The
  // vertical insets are still auto, which leaves b at the top of its row.
  EXPECT_EQ(Rect("b"), "140,0 10x5");
}

// Percentage gaps are of the container's content size along their axis; along an axis whose size
// is indefinite they come to 0.
TEST_F(FlexGridLayoutFrameTest, PercentageGapsResolveAgainstTheContentBox) {
  // The grid-gap shorthand gives the row gap first. In the definite grid that is 10% of 100 = 10,
  // so the second row is at 20 + 10 = 30, and 20% of 200 = 40, so the second column is at 50 + 40
  // = 90. With an auto height the 50% row gap counts as 0 and c sits directly under the first row
  // at 20, while the column gap still resolves to 10% of 200 = 20.
  const LayoutCase cases[] = {
      {"a grid of definite size: rows 10% of 100px, columns 20% of 200px",
       "<div style='display:grid;width:200px;height:100px;grid-template-columns:50px 50px;"
       "grid-template-rows:20px 20px;grid-gap:10% 20%'><div id=a></div><div id=b></div>"
       "<div id=c></div></div>",
       "0,0 50x20 | 90,0 50x20 | 0,30 50x20"},
      {"an auto height leaves a percentage row gap at 0",
       "<div style='display:grid;width:200px;grid-template-columns:50px 50px;"
       "grid-auto-rows:20px;grid-gap:50% 10%'><div id=a></div><div id=b></div>"
       "<div id=c></div></div>",
       "0,0 50x20 | 70,0 50x20 | 0,20 50x20"},
      {"a flex row: the gap between items is of its width",
       "<div style='display:flex;width:200px;grid-column-gap:10%'>"
       "<div id=a style='width:50px;height:5px'></div><div id=b style='width:50px;height:5px'>"
       "</div></div>",
       "0,0 50x5 | 70,0 50x5"},
  };
  for (const LayoutCase& c : cases) Expect(c);
  // The computed value keeps the percentage.
  Load("<div id=g style='display:grid;grid-column-gap:10%'></div>");
  // Resolving the percentage for layout must not replace it in the style: a script reads back what
  // was specified, not a pixel length.
  EXPECT_EQ(Run("getComputedStyle(g).columnGap"), "10%");
}

// Spans of named lines count lines of that name, and the lines of an automatic repetition carry
// the names given inside it.
TEST_F(FlexGridLayoutFrameTest, NamedSpansAndRepeatedNamesPlaceItems) {
  // In the first grid the lines stand at 0, 10, 30, 60 and 100, and those named b are the second
  // and the fourth. "a/span b 2" ends at the fourth: 60 wide. "span b 2/5" counts back from 100
  // past 60 to 10: 90 wide. In the second grid one line is named b and three are needed, so two
  // implicit lines beyond the grid's end count: 10 + 20 + 5 + 5 = 40. In the third, 350px hold
  // three repetitions, so the col lines are at 0, 100 and 200 and end is at 300.
  const LayoutCase cases[] = {
      {"a named span reaches the nth line of the name, forward or back; an auto-placed one spans "
       "one track",
       "<div style='display:grid;grid-template-columns:[a] 10px [b] 20px 30px [b] 40px;"
       "grid-auto-rows:10px'><div id=a style='grid-column:a/span b 2'></div>"
       "<div id=b style='grid-column:span b 2/5;grid-row:2'></div>"
       "<div id=c style='grid-column:span b 3;grid-row:3'></div></div>",
       "0,0 60x10 | 10,10 90x10 | 0,20 10x10"},
      {"too few lines of the name: the implicit lines past the grid count as named",
       "<div style='display:grid;grid-template-columns:[a] 10px [b] 20px;grid-auto-columns:5px;"
       "grid-auto-rows:10px;justify-content:start'><div id=a style='grid-column:1/span b 3'>"
       "</div></div>",
       "0,0 40x10"},
      {"names inside an auto-fill repetition and right after it",
       "<div style='display:grid;width:350px;grid-template-columns:repeat(auto-fill,[col] 100px)"
       " [end];grid-auto-rows:10px'><div id=a style='grid-column:col 3'></div>"
       "<div id=b style='grid-column:col 2/end'></div>"
       "<div id=c style='grid-column:span col 2/end'></div></div>",
       "200,0 100x10 | 100,10 200x10 | 100,20 200x10"},
  };
  for (const LayoutCase& c : cases) Expect(c);
}

// Items aligned by their last baselines line those up at the end side of their flex line or
// grid row; grid items aligned by their first baselines share their row's.
TEST_F(FlexGridLayoutFrameTest, BaselinesAreSharedAlongAFlexLineOrAGridRow) {
  // In the last baseline cases a's second line has its baseline at 18 and b's text at 8, so b
  // moves down to 10. Its 5px of padding then reach to 25, deeper than a's 20, and a stays at 0.
  // In the first baseline case a's 10px of padding puts its baseline at 18, so b again starts at
  // 10; c is in the next row, at 20, and shares nothing with them.
  const LayoutCase cases[] = {
      {"a flex row: last baselines line up, the group as low as its deepest item reaches",
       "<div style='display:flex;align-items:last baseline'><div id=a>a<br>a</div>"
       "<div id=b style='padding-bottom:5px'>b</div></div>",
       "0,0 10x20 | 10,10 10x15"},
      {"a grid row: first baselines line up and the row grows to hold them",
       "<div style='display:grid;grid-template-columns:50px 50px;align-items:baseline'>"
       "<div id=a style='padding-top:10px'>a</div><div id=b>b</div><div id=c>c</div></div>",
       "0,0 50x20 | 50,10 50x10 | 0,20 50x10"},
      {"a grid row: last baselines line up at its end",
       "<div style='display:grid;grid-template-columns:50px 50px;align-items:last baseline'>"
       "<div id=a>a<br>a</div><div id=b style='padding-bottom:5px'>b</div></div>",
       "0,0 50x20 | 50,10 50x15"},
  };
  for (const LayoutCase& c : cases) Expect(c);
}

// Form controls and legends ask for auto widths that fit their content, in a block, in a row and
// between two insets; a column that stretches its items stretches them too.
TEST_F(FlexGridLayoutFrameTest, FormControlsFitTheirContentWhereABlockWouldFill) {
  // The outer block is 300px wide so that a filling box can be told from a fitting one by that
  // number. Elements a to d are in flow, directly or in the column flex; e and f are absolute with
  // left and right both 0, where the select keeps its own width and the legend takes the whole
  // room.
  Load(
      "<div style='width:300px'><button id=a style='display:block'>aa</button>"
      "<legend id=b>bb</legend><div id=c>cc</div>"
      "<div style='display:flex;flex-direction:column'><button id=d style='display:block'>"
      "dd</button></div>"
      "<div style='position:relative;height:50px'><select id=e style='position:absolute;"
      "left:0;right:0'></select><legend id=f style='position:absolute;left:0;right:0'>ff"
      "</legend></div></div>");
  const struct {
    const char* id;
    // True when the box is exactly as wide as the 300px container. False says just that it is not,
    // without fixing the control's width, which depends on its theme and font.
    bool fills;
  } cases[] = {{"a", false}, {"b", false}, {"c", true}, {"d", true}, {"e", false}, {"f", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Run(std::string(c.id) + ".offsetWidth === 300"), c.fills ? "true" : "false");
  }
}

// Percentage heights inside a flex item resolve against the item's flexed or stretched size.
TEST_F(FlexGridLayoutFrameTest, PercentagesInsideFlexItemsResolveAgainstTheFlexedSize) {
  // Growing item: 200 - 100 = 100, half of it 50. Stretched item: 25% of 80 = 20. Percentage
  // basis: 40% of 100 = 40, half of it 20. In the third case the item's content is already 20px
  // tall while the percentage is unresolved, so stretching changes no size, yet the child must
  // still be resolved against it and come to 10. The 800 is the width of the page.
  const LayoutCase cases[] = {
      {"a column's growing item",
       "<div style='display:flex;flex-direction:column;height:200px'>"
       "<div style='flex:1'><div id=a style='height:50%'></div></div>"
       "<div style='height:100px'></div></div>",
       "0,0 800x50"},
      {"a row's stretched item",
       "<div style='display:flex;height:80px'><div><div id=a style='height:25%;width:10px'>"
       "</div></div></div>",
       "0,0 10x20"},
      {"a stretched item as tall as its content already",
       "<div style='display:flex;height:20px'><div><div id=a style='height:50%;width:10px'>"
       "</div><div style='height:20px'></div></div></div>"
       "<div style='display:grid;height:20px'><div><div id=b style='height:50%;width:10px'>"
       "</div><div style='height:20px'></div></div></div>",
       "0,0 10x10 | 0,20 10x10"},
      {"a column item with a percentage basis in a definite column",
       "<div style='display:flex;flex-direction:column;height:100px'>"
       "<div style='flex:0 0 40%'><div id=a style='height:50%'></div></div></div>",
       "0,0 800x20"},
  };
  for (const LayoutCase& c : cases) Expect(c);
}

// Text in a flex container is an anonymous item, also once the elements beside it went.
TEST_F(FlexGridLayoutFrameTest, TextRunsAreItemsOfTheirOwn) {
  Load(
      "<div id=f style='display:flex;justify-content:center;width:100px'>ab<i id=a>c</i></div>"
      "<div id=g style='display:flex;justify-content:flex-end;width:100px'>cd<span id=b>e</span>"
      "</div>");
  // "ab" is 20px and "c" 10px, so 70px are free and centring starts the text at 35; a follows at
  // 35 + 20 = 55. Reading the node's text back shows that the anonymous item has left the document
  // tree as it was.
  EXPECT_EQ(Run("[a.getBoundingClientRect().left, f.firstChild.nodeValue].join()"), "55,ab");
  // Before this the text started at 100 - 20 - 10 = 70. Without the span it has to move to 100 -
  // 20 = 80. It is measured through a range because a text node has no element rectangle, and the
  // container's own would start at 0.
  Run("b.remove()");
  Relayout();
  // The text left on its own is still an item, at the end of the row.
  EXPECT_EQ(Run("const r = document.createRange(); r.selectNodeContents(g);"
                "r.getBoundingClientRect().left"),
            "80");
}

// Which items' auto widths fit their content and which stretch across their containers.
TEST_F(FlexGridLayoutFrameTest, ItemsFitOrStretchAsTheirContainersAlignThem) {
  // None of these elements sets a width, so the answers come from the container, the alignment and
  // the kind of element. An auto margin or a centring align-self takes a column's item out of
  // stretching, and so does a column that may wrap.
  Load(
      "<div style='display:flex'><div id=row></div></div>"
      "<div style='display:flex;flex-direction:column'><div id=column></div>"
      "<div id=centred style='align-self:center'></div><div id=margin style='margin-left:auto'>"
      "</div></div><div style='display:flex;flex-direction:column;flex-wrap:wrap'>"
      "<div id=wrapped></div></div>"
      "<div style='display:grid'><div id=cell></div><div id=start style='justify-self:start'>"
      "</div><img id=picture style='height:10px'></div>"
      "<div style='display:-webkit-box;-webkit-box-orient:vertical'>"
      "<div id=vertical></div></div><div><div id=block></div></div>");
  // No row has both flags set: an item either fits its content or is stretched by its column. Both
  // are false for a plain block and for a default grid cell, whose auto widths fill the room by
  // their ordinary rules.
  const struct {
    const char* id;
    bool fits;
    bool stretches_in_column;
  } cases[] = {
      {"row", true, false},
      {"column", false, true},
      {"centred", true, false},
      {"margin", true, false},
      {"wrapped", true, false},
      {"cell", false, false},
      {"start", true, false},
      {"vertical", false, true},
      {"block", false, false},
      // Replaced content in a grid sits at the start of its area by default.
      {"picture", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // A static_cast makes no check at run time, so an id in the table has to name an element whose
    // layout object really is a box. A null result stays null through the cast and is caught by
    // the next line.
    auto* box = static_cast<BoxLayoutNode*>(ById(c.id)->GetLayoutBox());
    ASSERT_NE(box, nullptr);
    // The question is asked for the width the box's own style gives, auto for each element here,
    // since the answer depends on the length passed in.
    EXPECT_EQ(box->WidthFitsContent(box->StyleLogicalWidth()), c.fits);
    EXPECT_EQ(box->StretchesInColumnFlex(), c.stretches_in_column);
  }
}

// The resolved value of a track list is in pixels, one entry for each track, with repetitions
// written out.
TEST_F(FlexGridLayoutFrameTest, ComputedTrackListsAreTheUsedSizes) {
  // The grid g has no items at all and still has tracks to report. In f, 350px have room for three
  // 100px repetitions, and its one child occupies the first.
  Load(
      "<div id=g style='display:grid;width:300px;grid-template-columns:repeat(3,1fr)'></div>"
      "<div id=f style='display:grid;width:350px;grid-template-columns:repeat(auto-fit,100px)'>"
      "<div></div></div>");
  EXPECT_EQ(Run("getComputedStyle(g).gridTemplateColumns"), "100px 100px 100px");
  // The repeated tracks no item uses collapse.
  EXPECT_EQ(Run("getComputedStyle(f).gridTemplateColumns"), "100px 0px 0px");
  // A change of the width shows in the next reading.
  Run("g.style.width = '600px'");
  // 600 / 3 = 200. There is no Relayout() between the change and this reading, so reading the
  // computed style has to bring the layout up to date by itself.
  EXPECT_EQ(Run("getComputedStyle(g).gridTemplateColumns"), "200px 200px 200px");
}

// Outside input that would ask for huge grids, huge orders or deep nesting is bounded: the page
// lays out, in bounded time and memory.
TEST_F(FlexGridLayoutFrameTest, HugeValuesAreBounded) {
  // The values include both ends of the signed 32-bit range as well as counts of a million, so
  // adding a span to a line or counting past a line could overflow if done without limits.
  Load(
      "<div id=g style='display:grid;grid-template-columns:repeat(1000000,1px)'>"
      "<div id=a style='grid-column:2147483647'></div><div id=b style='grid-row:-2147483648'>"
      "</div><div style='grid-area:span 1000000/span 1000000'></div>"
      "<div style='grid-row:1;grid-column:span 1000000'></div></div>"
      "<div id=f style='display:flex'></div><div id=n></div>");
  // Splitting at the spaces counts the tracks. The negative row line and the million-row span both
  // ask for far more implicit rows than this.
  EXPECT_EQ(Run("getComputedStyle(g).gridTemplateRows.split(' ').length <= 2001"), "true");
  EXPECT_EQ(Run("getComputedStyle(g).gridTemplateColumns.split(' ').length <= 2001"), "true");
  EXPECT_EQ(Run("a.offsetLeft <= 2000 && b.offsetTop >= 0"), "true");
  // 100,000 items with orders at both ends of the range: the lowest comes first.
  Run("for (let i = 0; i < 100000; ++i) { const d = document.createElement('div');"
      "d.style.order = i % 2 ? '2147483647' : '-2147483648'; d.style.width = '1px';"
      "f.appendChild(d); } f.lastChild.style.order = '-2147483648'; f.lastChild.id = 'last';");
  // Half of the items, 50,000, have the lowest order. The last one joins them and, among equal
  // orders, keeps its document place behind them. At no more than 1px each they put it at about
  // 50,000 at the furthest, below the 60000 checked here. Reading offsetLeft lays out the new
  // items first.
  EXPECT_EQ(Run("last.offsetLeft < 60000"), "true");
  // Flex containers nested 1,000 deep.
  Run("let e = n; for (let i = 0; i < 1000; ++i) { const d = document.createElement('div');"
      "d.style.display = 'flex'; e.appendChild(d); e = d; } e.textContent = 'x';");
  // Asking for the height forces the layout of the whole nest, so the test gets past this line
  // when a thousand nested flex containers can be measured and laid out in reasonable time and
  // stack.
  EXPECT_EQ(Run("n.offsetHeight >= 0"), "true");
  // Huge percentage gaps and named spans past every line, in and out of flow.
  Load(
      "<div id=h style='position:relative;display:grid;width:100px;height:100px;"
      "grid-gap:100000000% 100000000%;grid-template-columns:repeat(auto-fill,[c] 1px)'>"
      "<div id=a style='grid-column:c -2147483648/span c 2147483647'></div>"
      "<div id=b style='position:absolute;grid-column:span c 2147483647/c 5;"
      "grid-row:span x 2147483647/-2147483648;left:0;right:0'></div></div>");
  // A gap of 100000000% of 100px would be 100,000,000px. The container must keep its specified
  // height whatever the gaps and spans come to, and the widths of the in-flow and the absolute
  // child must not wrap round to negative numbers.
  EXPECT_EQ(Run("h.offsetHeight === 100 && a.offsetWidth >= 0 && b.offsetWidth >= 0"), "true");
}

}  // namespace
}  // namespace engine
