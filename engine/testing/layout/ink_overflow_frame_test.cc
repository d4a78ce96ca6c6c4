// What boxes of a laid-out page paint beyond their border boxes (their ink overflow: their own
// shadows and outlines, what their in-flow descendants paint), and the hit tests that pass over
// the boxes whose ink overflow misses the point. Text is 10px squares on 10px lines.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class InkOverflowFrameTest : public LaidOutPageTest {
 protected:
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    ShowTextPage(markup);
  }
  BoxLayoutNode* Box(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    EXPECT_NE(element, nullptr) << id;
    return element != nullptr ? static_cast<BoxLayoutNode*>(element->GetLayoutBox()) : nullptr;
  }
  // The id of what elementFromPoint finds ("" for an element without one, "null" for none).
  std::string IdAt(int x, int y) {
    return Run("(e => e ? e.id : 'null')(document.elementFromPoint(" + std::to_string(x) + ", " +
               std::to_string(y) + "))");
  }
};

TEST_F(InkOverflowFrameTest, BoxesRecordWhatTheyAndTheirInFlowDescendantsPaintOutsideThem) {
  Load(
      "<body id=body><div id=fits style='width:100px; height:20px'><div "
      "style='height:10px'></div></div>"
      "<div id=wide style='width:100px; height:20px'><div style='width:150px; height:30px'>"
      "</div></div>"
      "<div id=pulled style='width:100px; height:20px; padding:1px 0 0 5px'>"
      "<div style='margin:-8px 0 0 -12px; height:5px'></div></div>"
      "<div id=shadow style='width:100px; height:20px; box-shadow:4px 6px 2px 1px #000'></div>"
      "<div id=outline style='width:100px; height:20px; outline:3px solid; outline-offset:2px'>"
      "</div>"
      "<div id=edge_image style='width:100px; height:20px; border:5px solid;"
      " border-image:linear-gradient(red, blue) 10 / 5px / 4px 1'></div>"
      "<div id=clips style='width:100px; height:20px; overflow:hidden'>"
      "<div style='width:300px; height:300px'></div></div>"
      "<div id=holds_clipper style='width:100px; height:20px'>"
      "<div style='width:50px; height:30px; overflow:hidden'><div style='height:500px'></div>"
      "</div></div>"
      "<div id=relative style='width:100px; height:20px'>"
      "<div style='position:relative; left:300px; height:10px'></div></div>"
      "<div id=reflected_below style='width:100px; height:20px'><div style='height:10px;"
      " -webkit-box-reflect:below 5px'></div></div>"
      "<div id=reflected_right style='width:100px; height:20px'><div style='width:60px;"
      " height:10px; -webkit-box-reflect:right 2px'></div></div>"
      "<div id=rotated style='width:100px; height:20px'><div style='width:40px; height:40px;"
      " transform:rotate(45deg)'></div></div>"
      "<div id=text style='width:20px; height:10px'>abcdef</div>"
      "<div id=inline_block style='width:20px; height:10px'><span>"
      "<span style='display:inline-block; width:60px; height:15px'></span></span></div>");
  struct Case {
    const char* id;
    const char* ink;  // in the box's own space
  } cases[] = {
      // Nothing beyond the border box: the border box itself.
      {"fits", "0,0 100x20"},
      {"wide", "0,0 150x30"},
      // A child pulled out by negative margins.
      {"pulled", "-7,-7 112x28"},
      // An outer shadow: offset 4,6, blur 2 and spread 1.
      {"shadow", "0,0 107x29"},
      // The outline's width and offset on every side.
      {"outline", "-5,-5 110x30"},
      // A border image's outsets: 4px above and below, one border width (5px) on either side.
      {"edge_image", "-5,-4 120x38"},
      // A clipping box shows nothing of its contents outside itself, nor does its parent.
      {"clips", "0,0 100x20"},
      {"holds_clipper", "0,0 100x30"},
      // A relatively positioned child paints in a layer of its own.
      {"relative", "0,0 100x20"},
      // A child's reflection: 5px below its 10px box, and 2px right of its 60px box.
      {"reflected_below", "0,0 100x25"},
      {"reflected_right", "0,0 122x20"},
      // A 40px square turned by 45 degrees about its middle reaches its corners 20px * sqrt(2)
      // from there, each way: from -8.3 to 48.3, to whole pixels outwards.
      {"rotated", "-9,-9 109x58"},
      // Text and boxes on the lines, through the inline boxes holding them (the line grows to
      // hold the inline block above the text's baseline).
      {"text", "0,0 60x10"},
      {"inline_block", "0,0 60x17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    BoxLayoutNode* box = Box(c.id);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(RectText(box->InkOverflowRect()), c.ink);
  }
  // A box whose descendants all fit keeps no ink record; one with a positioned descendant
  // knows it has one.
  EXPECT_EQ(Box("fits")->overflow_record(), nullptr);
  EXPECT_TRUE(Box("fits")->KnownToHoldNoPositionedBox());
  EXPECT_FALSE(Box("relative")->KnownToHoldNoPositionedBox());
  EXPECT_FALSE(Box("body")->KnownToHoldNoPositionedBox());
}

// A box keeps one overflow record once anything reaches beyond its border box: a shadow alone
// gives one whose scrollable area is the client area; dropping the scrollable overflow keeps the
// record while ink remains and frees it otherwise.
TEST_F(InkOverflowFrameTest, OneRecordHoldsWhatScrollsAndWhatPaintsBeyondTheBox) {
  Load(
      "<div id=fits style='width:100px; height:20px'><div style='height:10px'></div></div>"
      "<div id=shadow style='width:100px; height:20px; border:2px solid; "
      "box-shadow:4px 6px 0 0 #000'></div>"
      "<div id=tall style='width:100px; height:20px'><div style='height:50px'></div></div>"
      "<div id=both style='width:100px; height:20px; box-shadow:0 0 0 3px #000'>"
      "<div style='height:50px'></div></div>"
      "<div id=margin style='width:100px; height:20px'>"
      "<div style='height:20px; margin-bottom:30px'></div></div>");
  struct Case {
    const char* id;
    bool record;
    const char* scrollable;
    const char* self_ink;
    bool record_after_clearing;
  } cases[] = {
      {"fits", false, "", "", false},
      {"shadow", true, "2,2 100x20", "0,0 108x30", true},
      // The child paints below the box too: that ink keeps the record.
      {"tall", true, "0,0 100x50", "0,0 100x20", true},
      {"both", true, "0,0 100x50", "-3,-3 106x26", true},
      // Only the margin after the child scrolls beyond the box; nothing paints there.
      {"margin", true, "0,0 100x50", "0,0 100x20", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    BoxLayoutNode* box = Box(c.id);
    const BoxOverflowRecord* record = box->overflow_record();
    ASSERT_EQ(record != nullptr, c.record);
    if (record == nullptr) continue;
    EXPECT_EQ(RectText(record->scrollable_overflow), c.scrollable);
    EXPECT_EQ(RectText(record->self_ink_overflow), c.self_ink);
    box->ClearScrollableOverflow();
    EXPECT_EQ(box->overflow_record() != nullptr, c.record_after_clearing);
    EXPECT_EQ(RectText(box->ScrollableOverflowRect()), RectText(box->OverflowClientRect()));
  }
}

// A transformed box scrolls to where its matrix carries it, not where its box was laid out: a
// scroller's range grows by the transformed box, through an untransformed child as well, and
// what a scroller cannot scroll to (above and left of it) is still cut off. The scrollers show no
// scrollbars, so each client area is 100px square.
TEST_F(InkOverflowFrameTest, TransformedBoxesWidenTheScrollRangeWhereTheyShow) {
  Load(
      "<style>.s { overflow:hidden; width:100px; height:100px } .b { width:50px; height:50px }"
      "</style>"
      "<div class=s id=moved><div class=b style='transform:translate(120px, 30px)'></div></div>"
      "<div class=s id=turned><div style='width:200px; height:20px; transform:rotate(90deg)'>"
      "</div></div>"
      "<div class=s id=grown><div class=b style='transform:scale(4)'></div></div>"
      "<div class=s id=shifted><div class=b style='translate:0 130px'></div></div>"
      "<div class=s id=left_out><div class=b style='transform:translate(-200px, -200px)'>"
      "</div></div>"
      "<div class=s id=nested><div><div class=b style='transform:translateY(150px)'></div>"
      "</div></div>"
      "<div class=s id=relative><div class=b style='position:relative; left:80px; top:10px'>"
      "</div></div>"
      "<div class=s id=plain><div style='width:150px; height:20px'></div></div>"
      "<div class=s id=flattened><div style='width:150px; height:150px; transform:scale(0)'>"
      "</div></div>"
      "<div class=s id=with_bars style='overflow:auto'>"
      "<div class=b style='transform:translate(120px, 30px)'></div></div>");
  struct Case {
    const char* id;
    const char* size;  // scrollWidth x scrollHeight
  } cases[] = {
      // Moved right and down by its translation.
      {"moved", "170x100"},
      // A 200x20 box turned about its middle (100,10): 20 wide and 200 tall, from x 90 to 110
      // and from y -90 to 110; the part above the scroller is out of reach.
      {"turned", "110x110"},
      // Four times as large about its middle: from -75 to 125 each way.
      {"grown", "125x125"},
      // The individual transform properties count as the transform list does.
      {"shifted", "100x180"},
      // Moved wholly up and left, out of reach: nothing to scroll.
      {"left_out", "100x100"},
      // A transformed grandchild widens its parent's overflow, which the scroller takes.
      {"nested", "100x200"},
      {"relative", "130x100"},
      {"plain", "150x100"},
      // Flattened to nothing, the box shows nowhere and widens nothing.
      {"flattened", "100x100"},
      // A scroller that shows scrollbars: the horizontal one takes 15px off the client height,
      // which the moved box (down to y 80) still fits in.
      {"with_bars", "170x85"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Run(std::string("(e => e.scrollWidth + 'x' + e.scrollHeight)(") + c.id + ")"),
              c.size);
  }
}

TEST_F(InkOverflowFrameTest, HitTestsStillFindWhatPaintsOutsideItsParents) {
  // Rows 100px wide and 20px tall, one under the other, each with something that paints
  // outside it.
  Load(
      "<style>.row { width:100px; height:20px }</style>"
      "<div class=row><div id=wide style='width:150px; height:30px'></div></div>"
      "<div class=row style='padding:1px 0 0 50px; width:50px; height:19px'>"
      "<div id=pulled style='margin-left:-40px; margin-top:-5px; width:20px; height:10px'></div>"
      "</div>"
      "<div class=row><div><div>"
      "<div id=moved style='position:relative; left:300px; top:30px; width:20px; height:10px'>"
      "</div></div></div></div>"
      "<div class=row><div style='width:20px'><span id=words>abcdefghijklmno</span></div></div>"
      "<div class=row><div style='height:0'>"
      "<div id=floated style='float:left; width:30px; height:15px'></div></div></div>");
  struct Case {
    int x;
    int y;
    const char* id;
  } cases[] = {
      // A child wider and taller than its parent, beyond the parent's border box.
      {120, 5, "wide"},
      {120, 25, "wide"},
      // Pulled by negative margins out of its parent, above it.
      {12, 17, "pulled"},
      // Moved by its relative offset far from the boxes that hold it.
      {310, 75, "moved"},
      {10, 45, ""},
      // Text that overflows its narrow block and its row.
      {130, 65, "words"},
      // A float inside an empty block, which it overhangs.
      {10, 90, "floated"},
      // Past everything: the root element.
      {500, 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(IdAt(c.x, c.y), c.id);
  }
  // A box that becomes positioned after a layout is found where it moves: the boxes around it
  // learn that they hold a positioned box.
  EXPECT_EQ(IdAt(410, 5), "");
  Run("wide.style.position = 'relative'; wide.style.left = '300px'");
  EXPECT_EQ(IdAt(410, 5), "wide");
  EXPECT_EQ(IdAt(120, 5), "");
  // And the other way: a relative box put back in flow is found at its place in flow.
  Run("moved.style.position = 'static'");
  EXPECT_EQ(IdAt(10, 45), "moved");
  EXPECT_EQ(IdAt(310, 75), "");
}

}  // namespace
}  // namespace engine
