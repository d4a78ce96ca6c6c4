// Block children in a laid-out frame: where the flow puts each child by its collapsed margins,
// clearance and direction, where the boxes out of the flow go among them, which empty blocks
// let margins through, and how a box that keeps clear of floats sits beside them. Text is 10px
// squares on 10px lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class BlockChildrenFrameTest : public LaidOutPageTest {
 protected:
  void Load(const std::string& markup) {
    if (frame_ == nullptr) frame_ = NewFrame("https", "a.example");
    ShowTextPage(markup);
  }
};

struct PlacementCase {
  const char* what;
  const char* markup;
  // Element ids and their border boxes in the document, "x,y wxh".
  std::vector<std::pair<const char*, const char*>> rects;
};

TEST_F(BlockChildrenFrameTest, ChildrenGoWhereTheirMarginsAndTheFlowPutThem) {
  const PlacementCase cases[] = {
      {"an out-of-flow box after a bottom margin starts below it; the margin stays outside",
       "<div id=box style='width:100px'><div style='height:10px; margin-bottom:20px'></div>"
       "<div id=abs style='position:absolute; width:5px; height:5px'></div></div>"
       "<div id=after style='height:5px'></div>",
       {{"abs", "0,30 5x5"}, {"box", "0,0 100x10"}, {"after", "0,30 800x5"}}},
      {"a float between two children sits below the pending margin",
       "<div><div style='height:10px; margin-bottom:20px'></div>"
       "<div id=f style='float:left; width:10px; height:10px'></div>"
       "<div id=next style='height:10px'></div></div>",
       {{"f", "0,30 10x10"}, {"next", "0,30 800x10"}}},
      {"a float first in a block goes above the margin that collapses through the block's top",
       "<div style='height:5px'></div><div id=outer>"
       "<div id=f style='float:left; width:10px; height:10px'></div>"
       "<div id=next style='margin-top:20px; height:10px'></div></div>",
       {{"f", "0,25 10x10"}, {"next", "0,25 800x10"}, {"outer", "0,25 800x10"}}},
      {"right to left, a child starts its margin from the right content edge",
       "<div style='direction:rtl; width:200px; padding-right:5px'>"
       "<div id=c style='width:50px; margin-right:10px; height:5px'></div></div>",
       {{"c", "140,0 50x5"}}},
      // It sits where its top would be with a bottom border: below the margins before it.
      {"an empty block lets the margins around it collapse through it",
       "<div style='height:10px; margin-bottom:10px'></div><div id=empty></div>"
       "<div id=next style='margin-top:30px; height:10px'></div>",
       {{"empty", "0,20 800x0"}, {"next", "0,40 800x10"}}},
      {"with a min-height an empty block keeps the margins apart",
       "<div style='height:10px; margin-bottom:10px'></div>"
       "<div id=empty style='min-height:1px'></div>"
       "<div id=next style='margin-top:30px; height:10px'></div>",
       {{"empty", "0,20 800x1"}, {"next", "0,51 800x10"}}},
      {"a block that makes a formatting context grows around its float; another lets it hang out",
       "<div id=root style='overflow:hidden'>"
       "<div style='float:left; width:10px; height:50px'></div></div>"
       "<div id=plain><div style='float:left; width:10px; height:50px'></div></div>",
       {{"root", "0,0 800x50"}, {"plain", "0,50 800x0"}}},
      {"clearance puts a child below the float it clears, its margin given up to the float",
       "<div style='float:left; width:10px; height:40px'></div>"
       "<div id=cleared style='clear:left; margin-top:10px; height:10px'></div>",
       {{"cleared", "0,40 800x10"}}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.markup);
    for (const auto& [id, rect] : c.rects) EXPECT_EQ(Rect(id), rect) << id;
  }
}

// A box that keeps clear of floats beside a float on its start side: a start margin wider than
// the float holds the float inside it, so the box is as wide as without the float; a narrower
// one is used up by the float, and the box starts after it. An auto-width box narrows; a fixed
// one moves only.
TEST_F(BlockChildrenFrameTest, ABoxClearOfFloatsTakesTheRoomBesideThemAndItsMargins) {
  const PlacementCase cases[] = {
      {"a wide margin holds the float",
       "<div style='width:200px'><div style='float:left; width:30px; height:20px'></div>"
       "<div id=b style='overflow:hidden; margin-left:50px; height:10px'></div></div>",
       {{"b", "50,0 150x10"}}},
      {"a narrow margin is used up by the float",
       "<div style='width:200px'><div style='float:left; width:30px; height:20px'></div>"
       "<div id=b style='overflow:hidden; margin-left:10px; height:10px'></div></div>",
       {{"b", "30,0 170x10"}}},
      // Its margins are those it has in the whole content width (50px each side).
      {"an auto start margin stays whole beside the float",
       "<div style='width:200px'><div style='float:left; width:30px; height:20px'></div>"
       "<div id=b style='overflow:hidden; width:100px; margin-left:auto; margin-right:auto;"
       " height:10px'></div></div>",
       {{"b", "80,0 100x10"}}},
      {"right to left, the float on the start side",
       "<div style='width:200px; direction:rtl'>"
       "<div style='float:right; width:30px; height:20px'></div>"
       "<div id=b style='overflow:hidden; margin-right:10px; height:10px'></div></div>",
       {{"b", "0,0 170x10"}}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.markup);
    for (const auto& [id, rect] : c.rects) EXPECT_EQ(Rect(id), rect) << id;
  }
}

}  // namespace
}  // namespace engine
