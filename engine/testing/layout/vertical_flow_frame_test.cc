// Blocks whose lines run vertically, laid out in a frame and read back as a page sees them: where
// their blocks, lines, floats and positioned boxes show, what is painted there and what a point
// there hits. vertical-rl keeps its children's places from its right edge and shows them
// mirrored, so that its first line stands at the right; vertical-lr shows the same flow from the
// left. Text is 10px squares on 10px lines.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class VerticalFlowFrameTest : public LaidOutPageTest {
 protected:
  // A 200 x 100 block of `mode`: two paragraphs (the second with 5px margins across its lines),
  // a 30 x 20 float to the line-left, a box placed 3px from the top and 7px from the right, and
  // one left at its static place after the float.
  void Load(const std::string& mode) {
    frame_ = NewFrame("https", "a.example");
    ShowTextPage("<div id=flow style='writing-mode:" + mode +
                 ";width:200px;height:100px;position:relative'>"
                 "<p id=p1 style='margin:0'>ab cd</p><p id=p2 style='margin:0 5px'>ef</p>"
                 "<div id=f style='float:left;width:30px;height:20px;background:blue'></div>"
                 "<div id=a style='position:absolute;top:3px;right:7px;width:11px;height:13px;"
                 "background:red'></div>"
                 "<div id=s style='position:absolute;width:11px;height:13px'></div>"
                 "<div id=l style='position:absolute;left:5px;top:40px;width:11px;height:13px'>"
                 "</div><div id=o style='position:absolute;writing-mode:" +
                 (mode == "vertical-rl" ? std::string("vertical-lr") : std::string("vertical-rl")) +
                 ";left:9px;top:60px;width:11px;height:13px'></div>"
                 "<div id=b style='position:absolute;writing-mode:horizontal-tb;right:20px;"
                 "bottom:0;width:11px;height:13px'></div></div>");
  }
  // The caret place under (x, y) as "text offset".
  std::string CaretAt(int x, int y) {
    Range* range = frame_->document()->CaretRangeFromPoint(x, y);
    if (range == nullptr || !range->start().container()->IsTextNode()) return "none";
    return RefStringToUtf8(static_cast<CharacterData*>(range->start().container())->data()) + " " +
           std::to_string(range->start().Offset());
  }
  // The rectangle a page reads for the text of `p1` from `start` to `end`.
  std::string TextRect(int start, int end) {
    return Run(
        "(() => { const r = document.createRange(); const t = p1.firstChild;"
        "r.setStart(t, " +
        std::to_string(start) + "); r.setEnd(t, " + std::to_string(end) +
        "); const b = r.getBoundingClientRect();"
        "return [b.left, b.top, b.width, b.height].join(); })()");
  }
};

struct FlowCase {
  const char* mode;
  // Border boxes of the paragraphs, the float, the placed box and the box at its static place.
  const char* p1;
  const char* p2;
  const char* float_box;
  const char* placed;
  const char* at_static_place;
  // The first paragraph and its "cd", as the page reads them.
  const char* p1_client;
  const char* text;
  // Points on the first paragraph's "a" and "c", between its "b" and "c", on the second
  // paragraph's "e", past its "f", and on the float.
  int a_x, c_y, e_x, float_x;
};

const FlowCase kFlowCases[] = {
    {"vertical-rl", "190,0 10x100", "175,0 10x100", "140,0 30x20", "182,3 11x13", "159,0 11x13",
     "190,0,10,100", "190,30,10,20", 195, 35, 180, 155},
    {"vertical-lr", "0,0 10x100", "15,0 10x100", "30,0 30x20", "182,3 11x13", "30,0 11x13",
     "0,0,10,100", "0,30,10,20", 5, 35, 20, 45},
};

TEST_F(VerticalFlowFrameTest, BlocksLinesAndFloatsStandAcrossTheBlockAxis) {
  for (const FlowCase& c : kFlowCases) {
    SCOPED_TRACE(c.mode);
    Load(c.mode);
    EXPECT_EQ(Rect("flow"), "0,0 200x100");
    EXPECT_EQ(Rect("p1"), c.p1);
    EXPECT_EQ(Rect("p2"), c.p2);
    EXPECT_EQ(Rect("f"), c.float_box);
    EXPECT_EQ(Rect("a"), c.placed);
    EXPECT_EQ(Rect("s"), c.at_static_place);
    // Boxes of other writing modes keep the insets they are given, from either side.
    EXPECT_EQ(Rect("l"), "5,40 11x13");
    EXPECT_EQ(Rect("o"), "9,60 11x13");
    EXPECT_EQ(Rect("b"), "169,87 11x13");
    EXPECT_EQ(Run("(() => { const b = p1.getBoundingClientRect();"
                  "return [b.left, b.top, b.width, b.height].join(); })()"),
              c.p1_client);
    EXPECT_EQ(TextRect(3, 5), c.text);
  }
}

TEST_F(VerticalFlowFrameTest, TextIsPaintedAndHitWhereItsLinesShow) {
  constexpr uint32_t kText = 0xFF000000u;
  for (const FlowCase& c : kFlowCases) {
    SCOPED_TRACE(c.mode);
    Load(c.mode);
    PaintView();
    // Down the first line: "ab", a space, "cd"; the second line holds "ef" only.
    EXPECT_EQ(Pixel(c.a_x, 5), kText);
    EXPECT_EQ(Pixel(c.a_x, 15), kText);
    EXPECT_NE(Pixel(c.a_x, 25), kText);
    EXPECT_EQ(Pixel(c.a_x, c.c_y), kText);
    EXPECT_EQ(Pixel(c.e_x, 5), kText);
    EXPECT_NE(Pixel(c.e_x, 25), kText);
    // Nothing of the lines is painted where they would lie unturned.
    EXPECT_NE(Pixel(c.a_x < 100 ? 45 : 150, 5), kText);
    EXPECT_EQ(HitAt(c.a_x, 5), "\"ab cd\" in p1");
    EXPECT_EQ(HitAt(c.e_x, 15), "\"ef\" in p2");
    EXPECT_EQ(HitAt(c.e_x, 45), "p2");
    EXPECT_EQ(HitAt(c.float_x, 5), "f");
    EXPECT_EQ(HitAt(185, 5), "a");
    EXPECT_EQ(Run("document.elementFromPoint(" + std::to_string(c.a_x) + ", 35).id"), "p1");
  }
}

// A point finds its line across the block (from the right in vertical-rl) and its place down
// the line: the nearer edge of the character under it.
TEST_F(VerticalFlowFrameTest, APointTakesTheCaretPlaceDownItsLine) {
  for (const FlowCase& c : kFlowCases) {
    SCOPED_TRACE(c.mode);
    Load(c.mode);
    EXPECT_EQ(CaretAt(c.a_x, 2), "ab cd 0");
    EXPECT_EQ(CaretAt(c.a_x, 12), "ab cd 1");
    EXPECT_EQ(CaretAt(c.a_x, 38), "ab cd 4");
    EXPECT_EQ(CaretAt(c.e_x, 12), "ef 1");
    EXPECT_EQ(CaretAt(c.e_x, 90), "ef 2");
  }
}

// Columns of a block of vertical lines are cut across the lines and stand one below the other,
// the gap between them: four one-line blocks in two balanced columns 50px long (the 110px
// height less the 10px gap, halved), the first two in the first column, across it from the
// right in vertical-rl and from the left in vertical-lr. Text, hits and places follow.
TEST_F(VerticalFlowFrameTest, ColumnsStandAlongTheInlineAxis) {
  struct Case {
    const char* mode;
    const char* first[2];   // the first column's blocks
    const char* second[2];  // the second column's
    int first_x;            // on the first line of each column
  } cases[] = {
      {"vertical-rl", {"10,0 10x50", "0,0 10x50"}, {"10,60 10x50", "0,60 10x50"}, 15},
      {"vertical-lr", {"0,0 10x50", "10,0 10x50"}, {"0,60 10x50", "10,60 10x50"}, 5},
  };
  constexpr uint32_t kText = 0xFF000000u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    frame_ = NewFrame("https", "a.example");
    ShowTextPage("<div id=cols style='writing-mode:" + std::string(c.mode) +
                 ";height:110px;column-count:2;column-gap:10px'>"
                 "<div id=d0>ab</div><div id=d1>cd</div><div id=d2>ef</div><div id=d3>gh</div>"
                 "</div>");
    EXPECT_EQ(Rect("cols"), "0,0 20x110");
    EXPECT_EQ(Rect("d0"), c.first[0]);
    EXPECT_EQ(Rect("d1"), c.first[1]);
    EXPECT_EQ(Rect("d2"), c.second[0]);
    EXPECT_EQ(Rect("d3"), c.second[1]);
    PaintView();
    EXPECT_EQ(Pixel(c.first_x, 5), kText);
    EXPECT_EQ(Pixel(c.first_x, 65), kText);
    EXPECT_NE(Pixel(c.first_x, 55), kText);  // the gap
    EXPECT_EQ(HitAt(c.first_x, 65), "\"ef\" in d2");
    EXPECT_EQ(HitAt(20 - c.first_x, 75), "\"gh\" in d3");
    EXPECT_EQ(CaretAt(c.first_x, 72), "ef 1");
  }
}

// A vertical-rl block measures its children's places from its right border: a box placed by
// its right inset, one at its static place after the first paragraph and the paragraph itself
// keep to the right border however wide the left one is.
TEST_F(VerticalFlowFrameTest, PlacesFromTheRightStartAtTheRightBorder) {
  frame_ = NewFrame("https", "a.example");
  ShowTextPage(
      "<div style='writing-mode:vertical-rl;width:200px;height:100px;position:relative;"
      "border-style:solid;border-width:0 2px 0 10px'>"
      "<p id=p1 style='margin:0'>ab</p>"
      "<div id=s style='position:absolute;width:11px;height:13px'></div>"
      "<div id=a style='position:absolute;top:3px;right:7px;width:11px;height:13px'></div>"
      "<div id=l style='position:absolute;writing-mode:horizontal-tb;left:5px;top:0;"
      "width:11px;height:13px'></div></div>");
  EXPECT_EQ(Rect("p1"), "200,0 10x100");
  EXPECT_EQ(Rect("s"), "189,0 11x13");
  EXPECT_EQ(Rect("a"), "192,3 11x13");
  EXPECT_EQ(Rect("l"), "15,0 11x13");
}

// Boxes on vertical lines stand on them as text does: an inline block of the block's mode takes
// its place down the line after the text before it, as wide across the line as the text (its
// width, not its height, is what it takes across a vertical line), and the text after it
// follows below it; all of it on the first line, at the right in vertical-rl.
TEST_F(VerticalFlowFrameTest, InlineBlocksStandDownTheirLine) {
  struct Case {
    const char* mode;
    const char* block;   // the inline block's border box
    const char* client;  // and as the page reads it
    int line_x;          // on the first line
  } cases[] = {
      {"vertical-rl", "190,20 10x20", "190,20,10,20", 195},
      {"vertical-lr", "0,20 10x20", "0,20,10,20", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    frame_ = NewFrame("https", "a.example");
    ShowTextPage("<div id=flow style='writing-mode:" + std::string(c.mode) +
                 ";width:200px;height:100px'>ab<span id=ib style='display:inline-block;"
                 "background:blue'>cd</span>ef</div>");
    EXPECT_EQ(Rect("ib"), c.block);
    EXPECT_EQ(Run("(() => { const b = ib.getBoundingClientRect();"
                  "return [b.left, b.top, b.width, b.height].join(); })()"),
              c.client);
    EXPECT_EQ(HitAt(c.line_x, 25), "\"cd\" in ib");
    EXPECT_EQ(HitAt(c.line_x, 45), "\"ef\" in flow");
    PaintView();
    EXPECT_EQ(Pixel(c.line_x, 25), 0xFF000000u);
    EXPECT_EQ(Pixel(c.line_x, 45), 0xFF000000u);
    EXPECT_NE(Pixel(200 - c.line_x, 25), 0xFF000000u);
  }
}

// Replaced content on vertical lines: a canvas 8 wide and 14 high takes 14px down the line and
// 8px across it, its bottom edge on the text's baseline; the
// text after it follows below it.
TEST_F(VerticalFlowFrameTest, ReplacedBoxesStandDownTheirLine) {
  struct Case {
    const char* mode;
    int line_x;        // on the first line
    const char* rect;  // the canvas's
  } cases[] = {{"vertical-rl", 195, "192,20 8x14"}, {"vertical-lr", 5, "2,20 8x14"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    frame_ = NewFrame("https", "a.example");
    ShowTextPage("<div id=flow style='writing-mode:" + std::string(c.mode) +
                 ";width:200px;height:100px'>ab<canvas id=cv width=8 height=14></canvas>ef</div>");
    EXPECT_EQ(Run("(() => { const b = cv.getBoundingClientRect();"
                  "return [b.top, b.width, b.height].join(); })()"),
              "20,8,14");
    EXPECT_EQ(HitAt(c.line_x, 25), "cv");
    EXPECT_EQ(HitAt(c.line_x, 40), "\"ef\" in flow");
    // Each line's first side, where the turned text's tops face, is its right one: the canvas
    // stands from the baseline to the right in both modes.
    EXPECT_EQ(Rect("cv"), c.rect);
  }
}

// An inline box on vertical lines reads the rectangles of its pieces where its lines show them:
// turned with the line, as its text is.
TEST_F(VerticalFlowFrameTest, InlineBoxesReadTheirPiecesWhereTheirLinesShow) {
  struct Case {
    const char* mode;
    const char* span;    // the span's bounding rectangle
    const char* pieces;  // its two pieces, on the first and second lines
  } cases[] = {
      {"vertical-rl", "180,0,20,100", "190,80,10,20 180,0,10,10"},
      {"vertical-lr", "0,0,20,100", "0,80,10,20 10,0,10,10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    frame_ = NewFrame("https", "a.example");
    ShowTextPage("<div id=flow style='writing-mode:" + std::string(c.mode) +
                 ";width:200px;height:100px'>abcdefg <span id=s>ij k</span></div>");
    EXPECT_EQ(Run("(() => { const b = s.getBoundingClientRect();"
                  "return [b.left, b.top, b.width, b.height].join(); })()"),
              c.span);
    EXPECT_EQ(Run("Array.from(s.getClientRects(), b => [b.left, b.top, b.width, b.height].join())"
                  ".join(' ')"),
              c.pieces);
  }
}

// A box whose lines run the other way stands on a line by its own sides: a horizontal block
// 16 wide and 20 high on a vertical line takes 20px down the line and 16 across it, and the
// text after it follows below it; a vertical block on a horizontal line takes its width along
// the line and its height across it.
TEST_F(VerticalFlowFrameTest, BoxesOfTheOtherModeStandOnALineByTheirOwnSides) {
  struct Case {
    const char* mode;
    const char* box_mode;
    const char* box;     // the inline block's border box
    const char* after;   // the text after it, as the page reads it
    int line_x, line_y;  // a point on the box
  } cases[] = {
      {"vertical-rl", "horizontal-tb", "184,20 16x20", "182,40,10,20", 190, 30},
      {"vertical-lr", "horizontal-tb", "2,20 16x20", "0,40,10,20", 8, 30},
      {"horizontal-tb", "vertical-rl", "20,0 16x20", "36,12,20,10", 30, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    frame_ = NewFrame("https", "a.example");
    ShowTextPage("<div id=flow style='writing-mode:" + std::string(c.mode) +
                 ";width:200px;height:100px'>ab<span id=ib style='display:inline-block;"
                 "writing-mode:" +
                 c.box_mode +
                 ";width:16px;height:20px;background:blue'></span><span id=t>ef</span></div>");
    EXPECT_EQ(Rect("ib"), c.box);
    EXPECT_EQ(Run("(() => { const b = t.getBoundingClientRect();"
                  "return [b.left, b.top, b.width, b.height].join(); })()"),
              c.after);
    EXPECT_EQ(HitAt(c.line_x, c.line_y), "ib");
    PaintView();
    EXPECT_EQ(Pixel(c.line_x, c.line_y), 0xFF0000FFu);
  }
}

// A float reaching past the end of the block that holds it stands beside the lines of the blocks
// after it, measured along their block axis: a 30px float in a block one line across holds
// back the first two lines of the next block down to its foot, and the third line starts at
// the top again. The float is painted and hit where it shows, in the flow that holds both.
TEST_F(VerticalFlowFrameTest, FloatsHangingOutOfABlockStandBesideTheLinesAfterIt) {
  struct Case {
    const char* mode;
    const char* float_box;  // the float's border box
    const char* x_line;     // the line beside it in its own block
    const char* lines[3];   // the next block's lines
    int float_x;            // a point on the float
  } cases[] = {
      {"vertical-rl",
       "160,0 30x20",
       "180,20,10,10",
       {"170,20,10,20", "160,20,10,20", "150,0,10,20"},
       165},
      {"vertical-lr",
       "10,0 30x20",
       "10,20,10,10",
       {"20,20,10,20", "30,20,10,20", "40,0,10,20"},
       35},
  };
  constexpr uint32_t kBlue = 0xFF0000FFu;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    frame_ = NewFrame("https", "a.example");
    ShowTextPage("<div id=flow style='writing-mode:" + std::string(c.mode) +
                 ";width:200px;height:100px'><p id=z style='margin:0'>z</p><div id=d1>"
                 "<div id=f style='float:left;width:30px;height:20px;background:blue'></div>"
                 "<span id=x>x</span></div><div id=d2><span id=l0>ab</span><br>"
                 "<span id=l1>cd</span><br><span id=l2>ef</span></div></div>");
    EXPECT_EQ(Rect("f"), c.float_box);
    const auto client = [&](const std::string& id) {
      return Run(
          "(() => { const b = " + id +
          ".getBoundingClientRect(); return [b.left, b.top, b.width, b.height].join(); })()");
    };
    EXPECT_EQ(client("x"), c.x_line);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(client("l" + std::to_string(i)), c.lines[i]);
    }
    EXPECT_EQ(HitAt(c.float_x, 5), "f");
    EXPECT_EQ(Run("document.elementFromPoint(" + std::to_string(c.float_x) + ", 15).id"), "f");
    PaintView();
    EXPECT_EQ(Pixel(c.float_x, 5), kBlue);
    EXPECT_EQ(Pixel(c.float_x, 15), kBlue);
    EXPECT_NE(Pixel(c.float_x, 25), kBlue);
  }
}

// Lines reaching past a block of vertical lines make it scroll down the page, along them, and
// across the block when they stand past its far side: a word 15 squares long in a block 100px
// high reaches 150px down, and six lines in a child 30px across stand 60px across the block.
TEST_F(VerticalFlowFrameTest, LinesPastTheBlockReachAlongAndAcrossIt) {
  struct Case {
    const char* mode;
    const char* text;
    const char* sizes;  // scrollWidth, scrollHeight
  } cases[] = {
      {"vertical-rl", "abcdefghijklmno", "50,150"},
      {"vertical-lr", "abcdefghijklmno", "50,150"},
      {"vertical-rl", "a<br>b<br>c<br>d<br>e<br>f", "60,100"},
      {"vertical-lr", "a<br>b<br>c<br>d<br>e<br>f", "60,100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.text);
    frame_ = NewFrame("https", "a.example");
    ShowTextPage("<div id=flow style='writing-mode:" + std::string(c.mode) +
                 ";width:50px;height:100px;overflow:hidden'><div style='width:" +
                 (std::string(c.text).find('<') == std::string::npos ? "10px" : "30px") + "'>" +
                 c.text + "</div></div>");
    EXPECT_EQ(Run("[flow.scrollWidth, flow.scrollHeight].join()"), c.sizes);
  }
}

// Relatively positioned boxes in a block of vertical lines move by their offsets on the page:
// left and top move them right and down whatever the mode, a block child, a box on a line and
// a float alike.
TEST_F(VerticalFlowFrameTest, RelativeOffsetsMoveBoxesOnThePage) {
  struct Case {
    const char* mode;
    const char* block;         // the block child, moved 3 right and 5 down
    const char* inline_block;  // the inline block on the next line, moved the same
    const char* float_box;     // a float in the block after it, moved the same
  } cases[] = {
      {"vertical-rl", "193,5 10x100", "183,25 10x20", "173,5 10x10"},
      {"vertical-lr", "3,5 10x100", "13,25 10x20", "23,5 10x10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    frame_ = NewFrame("https", "a.example");
    ShowTextPage(
        "<div id=flow style='writing-mode:" + std::string(c.mode) +
        ";width:200px;height:100px'><div id=b style='position:relative;left:3px;"
        "top:5px'>a</div><div>ab<span id=ib style='display:inline-block;"
        "position:relative;left:3px;top:5px'>cd</span></div><div><div id=rf style='float:left;"
        "position:relative;left:3px;top:5px;width:10px;height:10px'></div></div></div>");
    EXPECT_EQ(Rect("b"), c.block);
    EXPECT_EQ(Rect("ib"), c.inline_block);
    EXPECT_EQ(Rect("rf"), c.float_box);
  }
}

// A scroller of vertical-rl lines has its content stand from its right edge and reach out to the
// left: it starts scrolled to its right end (scrollLeft at its greatest) and scrolls left to
// reach the rest; a vertical-lr one reaches out to the right from a scrollLeft of 0. An 80px
// line in a 30px scroller can be scrolled 50px either way.
TEST_F(VerticalFlowFrameTest, AScrollerReachesTheOverflowOnItsFarSide) {
  struct Case {
    const char* mode;
    const char* initial;  // scrollLeft, and where the content's left edge shows
    int far_left;         // the scrollLeft that shows the content's left edge
    int near_right;       // ... and its right edge
  } cases[] = {
      {"vertical-rl", "50,-50", 0, 50},
      {"vertical-lr", "0,0", 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    frame_ = NewFrame("https", "a.example");
    ShowTextPage("<div id=s style='writing-mode:" + std::string(c.mode) +
                 ";overflow:auto;width:30px;height:50px'><div id=w style='width:80px;height:10px;"
                 "background:blue'></div></div>");
    const std::string left = "(w.getBoundingClientRect().left - s.getBoundingClientRect().left)";
    EXPECT_EQ(Run("[s.scrollLeft, " + left + "].join()"), c.initial);
    EXPECT_EQ(Run("s.scrollLeft = " + std::to_string(c.far_left) + "; [s.scrollLeft, " + left +
                  "].join()"),
              std::to_string(c.far_left) + ",0");
    EXPECT_EQ(HitAt(2, 5), "w");
    EXPECT_EQ(Run("s.scrollLeft = " + std::to_string(c.near_right) + "; [s.scrollLeft, " + left +
                  "].join()"),
              std::to_string(c.near_right) + ",-50");
    EXPECT_EQ(HitAt(28, 5), "w");
    PaintView();
    EXPECT_EQ(Pixel(28, 5), 0xFF0000FFu);
  }
}

}  // namespace
}  // namespace engine
