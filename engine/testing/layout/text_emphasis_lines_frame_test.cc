// Emphasis marks in a laid-out frame: a line whose leading leaves too little room for its text's
// marks grows to hold them, on the side the marks stand, and only the lines with marks do; on
// vertical lines the marks stand to the right over the text and to the left under it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/display_list.h"
#include "gfx2d/raster_canvas.h"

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
  // The frame as it shows now (800 x 600), its pixels row after row.
  std::vector<uint32_t> Pixels() {
    std::vector<uint32_t> pixels;
    base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
    if (list == nullptr) return pixels;
    gfx2d::Bitmap bitmap;
    EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(800, 600)));
    gfx2d::RasterCanvas canvas(&bitmap);
    canvas.Clear(0xFFFFFFFF);
    list->Play(&canvas, nullptr);
    for (int32_t y = 0; y < 600; ++y) {
      const uint32_t* row = bitmap.GetRow32(y);
      pixels.insert(pixels.end(), row, row + 800);
    }
    return pixels;
  }
  // Whether anything but the white ground is painted in the columns [`from`, `to`) of the rows
  // [`top`, `bottom`) of the frame as it shows now (800 x 600).
  bool InkedIn(int32_t from, int32_t to, int32_t top, int32_t bottom) {
    base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
    if (list == nullptr) return false;
    gfx2d::Bitmap bitmap;
    EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(800, 600)));
    gfx2d::RasterCanvas canvas(&bitmap);
    canvas.Clear(0xFFFFFFFF);
    list->Play(&canvas, nullptr);
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t x = from; x < to; ++x) {
        if (bitmap.GetRow32(y)[x] != 0xFFFFFFFFu) return true;
      }
    }
    return false;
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

// A vertical line turns its text a quarter clockwise: the side over the text is the right, so
// marks over it stand right of the characters and marks under it left of them, in either
// vertical mode. The 30px line holds the 10px text in its middle third (columns 10-20).
TEST_F(TextEmphasisLinesTest, MarksOnVerticalLinesStandRightOverTheTextAndLeftUnderIt) {
  const struct {
    const char* style;
    bool right;  // marks in columns 22-30
    bool left;   // marks in columns 0-8
  } cases[] = {
      {"writing-mode:vertical-rl; -webkit-text-emphasis:dot", true, false},
      {"writing-mode:vertical-lr; -webkit-text-emphasis:dot", true, false},
      {"writing-mode:vertical-rl; -webkit-text-emphasis:dot; "
       "-webkit-text-emphasis-position:under",
       false, true},
      {"writing-mode:vertical-lr; -webkit-text-emphasis:dot; "
       "-webkit-text-emphasis-position:under",
       false, true},
      {"writing-mode:vertical-rl", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    Measure(std::string("<div id=d style='height:200px; line-height:30px; color:black; ") +
            c.style + "'><span id=t>abcdefgh</span></div>");
    // The line's text shows, down the middle of the line.
    EXPECT_TRUE(InkedIn(10, 21, 0, 60));
    EXPECT_EQ(InkedIn(22, 30, 0, 200), c.right);
    EXPECT_EQ(InkedIn(0, 8, 0, 200), c.left);
  }
}

// A mark given by its fill alone is a dot across horizontal lines and sesame down vertical ones:
// it paints as the shape named outright does.
TEST_F(TextEmphasisLinesTest, AFillAloneMarksWithADotAcrossAndSesameDown) {
  const struct {
    const char* mode;
    const char* named;  // the shape the fill alone stands for
    const char* other;  // a shape it does not
  } cases[] = {
      {"horizontal-tb", "dot", "sesame"},
      {"vertical-rl", "sesame", "dot"},
      {"vertical-lr", "sesame", "dot"},
  };
  const auto paint = [&](const std::string& mode, const std::string& mark) {
    Measure(
        "<div id=d style='height:200px; width:200px; line-height:30px; color:black; "
        "writing-mode:" +
        mode + "; -webkit-text-emphasis-style:" + mark + "'><span id=t>abcdefgh</span></div>");
    return Pixels();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::vector<uint32_t> alone = paint(c.mode, "filled");
    ASSERT_FALSE(alone.empty());
    EXPECT_TRUE(alone == paint(c.mode, std::string("filled ") + c.named));
    EXPECT_FALSE(alone == paint(c.mode, std::string("filled ") + c.other));
  }
}

}  // namespace
}  // namespace engine
