// Emphasis marks in a laid-out frame: a line whose leading leaves too little room for its text's
// marks grows to hold them, on the side the marks stand, and only the lines with marks do.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class TextEmphasisLinesTest : public RenderedFrameTest {
 protected:
  // Lays out `markup` (10px text, no body margin) and answers "height top": the height of the
  // element `d` and the top of the element `t` inside it.
  std::string Measure(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    ShowPage("<!doctype html><style>body { margin: 0; font-size: 10px }</style>" + markup);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
    return Run("[d.getBoundingClientRect().height, t.getBoundingClientRect().top].join(' ')");
  }
};

// The marks are half the font's size: over the text they push the line's text down by that much
// when the leading leaves no room, under it they grow the line below; a tall line already holds
// them, and a line without marks keeps its height beside one that grows.
TEST_F(TextEmphasisLinesTest, ALineGrowsToHoldItsEmphasisMarks) {
  const struct {
    const char* markup;
    const char* measured;  // height of d, top of t
  } cases[] = {
      {"<div id=d style='line-height:10px'><span id=t>ab</span></div>", "10 0"},
      {"<div id=d style='line-height:10px;-webkit-text-emphasis:dot'><span id=t>ab</span></div>",
       "15 5"},
      {"<div id=d style='line-height:10px;-webkit-text-emphasis:dot;"
       "-webkit-text-emphasis-position:under'><span id=t>ab</span></div>",
       "15 0"},
      {"<div id=d style='line-height:30px;-webkit-text-emphasis:dot'><span id=t>ab</span></div>",
       "30 10"},
      {"<div id=d style='line-height:10px'>ab<br><span id=t style='-webkit-text-emphasis:dot'>cd"
       "</span><br>ef</div>",
       "35 15"},
      {"<div id=d style='line-height:10px;-webkit-text-emphasis:\"x\"'><span id=t>ab</span></div>",
       "15 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    EXPECT_EQ(Measure(c.markup), c.measured);
  }
}

// Marks set by a script lay the lines out again: the line grows, and shrinks when they go.
TEST_F(TextEmphasisLinesTest, MarksAScriptSetsLayTheLineOutAgain) {
  EXPECT_EQ(Measure("<div id=d style='line-height:10px'><span id=t>ab</span></div>"), "10 0");
  const char* const kMeasure =
      "[d.getBoundingClientRect().height, t.getBoundingClientRect().top].join(' ')";
  Run("d.style.webkitTextEmphasisStyle = 'circle'");
  EXPECT_EQ(Run(kMeasure), "15 5");
  Run("d.style.webkitTextEmphasisStyle = 'none'");
  EXPECT_EQ(Run(kMeasure), "10 0");
}

}  // namespace
}  // namespace engine
