// Inline formatting seen in a running page: blocks inside inline boxes, preserved line breaks
// under nested white-space values, the painting order of inline boxes' edges against the line
// above, and decorations a block draws across its descendants. The fixed test font draws every
// glyph as a full square.

#include <gtest/gtest.h>

#include <string>

#include "engine/frame/frame_paint_controller.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/display_list.h"
#include "gfx2d/raster_canvas.h"

namespace engine {
namespace {

class InlineFormattingPageTest : public RenderedFrameTest {
 protected:
  // Shows `html`, runs its lifecycle and paints it into `bitmap_` (`width` x `height`).
  void Paint(const std::string& html, int32_t width, int32_t height) {
    ShowPage(html);
    view_->Resize({width, height});
    view_->RunFullLifecycle();
    base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(bitmap_.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
    gfx2d::RasterCanvas canvas(&bitmap_);
    canvas.Clear(0xFFFFFFFF);
    list->Play(&canvas, nullptr);
  }
  uint32_t Pixel(int32_t x, int32_t y) const { return bitmap_.GetRow32(y)[x]; }

  gfx2d::Bitmap bitmap_;
};

constexpr char kPage[] = "<!doctype html><style>body{margin:0;font:20px/1 monospace}</style>";

TEST_F(InlineFormattingPageTest, ABlockInsideAnInlineSplitsItIntoLinesAroundTheBlock) {
  // The block sits between the lines before and after it, as wide as the block it is in, its
  // margins kept; nothing else shares its line. `b` is the block's rectangle, `a` the outer
  // block's height.
  struct Case {
    const char* outer;  // the outer block's attributes
    const char* html;
    const char* a;
    const char* b;
  } cases[] = {
      {"", "<span>X<div id=b>X</div>X</span>", "60", "0,20,800,20"},
      {"", "<span><div id=b>X</div>X</span>", "40", "0,0,800,20"},
      {"", "<span>X<div id=b></div>X</span>", "40", "0,20,800,0"},
      {"", "<span>X <b>X<div id=b style='margin:5px 3px'>X</div>X</b> X</span>", "70",
       "3,25,794,20"},
      {"", "<span>X<br><div id=b>X</div>X</span>", "60", "0,20,800,20"},
      // text-align places the lines' content, not the block; right to left, its margins fill
      // on the left.
      {"style='text-align:center'", "<span>X<div id=b style='width:40px'>X</div>X</span>", "60",
       "0,20,40,20"},
      {"dir=rtl", "<span>X<div id=b style='width:40px'>X</div>X</span>", "60", "760,20,40,20"},
      // A float narrows the lines beside it; the block lies over it, where the flow has it.
      {"", "<div style='float:left;width:10px;height:50px'></div><span>X<div id=b>X</div>X</span>",
       "60", "0,20,800,20"},
      // With first-line styles the first line is laid out on its own: the block there too.
      {"", "<style>#a::first-line{color:red}</style><span><div id=b>X</div>X</span>", "40",
       "0,0,800,20"},
      // The inline's relative offset moves the block inside it too.
      {"", "<span style='position:relative;left:7px;top:3px'>X<div id=b>X</div></span>", "40",
       "7,23,800,20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    ShowPage(std::string(kPage) + "<div id=a " + c.outer + ">" + c.html + "</div>");
    view_->RunFullLifecycle();
    EXPECT_EQ(Run("a.offsetHeight"), c.a);
    EXPECT_EQ(Run("var r = b.getBoundingClientRect(); [r.left, r.top, r.width, r.height].join()"),
              c.b);
  }
  // The block's text paints on its own line, with no part of the inline's background there.
  Paint(std::string(kPage) +
            "<div style='color:#000'><span style='background:#00a'>X<div>X</div>X</span></div>",
        60, 60);
  EXPECT_EQ(Pixel(10, 30), 0xFF000000u);
  EXPECT_EQ(Pixel(30, 30), 0xFFFFFFFFu);
  // The line after the block paints after the block's own lines: its box's padding reaching up
  // covers the block's glyph.
  Paint(std::string(kPage) +
            "<div style='color:#000'><span>X<div>X</div><span style='background:#0a0;"
            "padding-top:20px'>X</span></span></div>",
        60, 60);
  EXPECT_EQ(Pixel(10, 30), 0xFF00AA00u);
  EXPECT_EQ(Pixel(10, 50), 0xFF000000u);
  // Shrunk to fit, the outer block is as wide as the widest of the block and the lines.
  ShowPage(std::string(kPage) +
           "<div id=a style='float:left'><span>X<div>XXXX</div>XX</span></div>");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("a.offsetWidth"), "80");
}

// A float inside an inline box that stops floating is a block inside it: it takes a line of its
// own between the inline's content before and after it, at the lines' start; floating again it
// goes back beside the line. `f` is the box's rectangle, `c` where the text after it starts.
TEST_F(InlineFormattingPageTest, AFloatInsideAnInlineThatStopsFloatingTakesALineOfItsOwn) {
  ShowPage(std::string(kPage) +
           "<div id=a><span>X<div id=f style='float:left;width:30px;height:10px'></div>"
           "<span id=c>X</span></span></div>");
  view_->RunFullLifecycle();
  struct Case {
    const char* float_value;
    const char* f;
    const char* c;
    const char* a;  // the outer block's height
  } cases[] = {
      {"none", "0,20,30,10", "0,30", "50"},
      {"right", "770,0,30,10", "20,0", "20"},
      {"none", "0,20,30,10", "0,30", "50"},
      {"left", "0,0,30,10", "50,0", "20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.float_value);
    Run(std::string("f.style.cssFloat = '") + c.float_value + "'");
    view_->RunFullLifecycle();
    EXPECT_EQ(Run("var r = f.getBoundingClientRect(); [r.left, r.top, r.width, r.height].join()"),
              c.f);
    EXPECT_EQ(Run("var r = c.getBoundingClientRect(); [r.left, r.top].join()"), c.c);
    EXPECT_EQ(Run("a.offsetHeight"), c.a);
  }
}

TEST_F(InlineFormattingPageTest, PreservedLineBreaksSurviveNestedWhiteSpaceValues) {
  // Shrunk to fit: the lines are "aaaa", "bc de", "fg hi" and "j": the breaks after a, e and i
  // are kept, those inside the normal span collapse to spaces.
  ShowPage(std::string(kPage) +
           "<div id=a style='white-space:pre-line;float:left'>aaaa\nb<span id=n "
           "style='white-space:normal'>c\nd<span id=p style='white-space:pre'>e\nf</span>g\nh"
           "</span>i\nj</div>");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("a.offsetHeight"), "80");
  EXPECT_EQ(Run("a.offsetWidth"), "100");
  // Swapped by script, the middle span keeps its breaks and the inner one collapses its own:
  // "aaaa", "bc", "de fg", "hi", "j".
  Run("n.style.whiteSpace = 'pre'; p.style.whiteSpace = 'normal'");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("a.offsetHeight"), "100");
  EXPECT_EQ(Run("a.offsetWidth"), "100");
}

TEST_F(InlineFormattingPageTest, AnInlineBoxsPaddingPaintsOverTheLineAbove) {
  Paint(std::string(kPage) +
            "<div style='color:#000'>X<br><span style='background:#0a0;padding-top:20px'>X"
            "</span></div>",
        60, 60);
  // The second line's box reaches up over the first line's glyph and paints after it.
  EXPECT_EQ(Pixel(10, 10), 0xFF00AA00u);
  EXPECT_EQ(Pixel(10, 30), 0xFF000000u);
}

// The row of the first red pixel in column `x`, or -1.
int32_t FirstRedRow(const gfx2d::Bitmap& bitmap, int32_t x) {
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    if (bitmap.GetRow32(y)[x] == 0xFFFF0000u) return y;
  }
  return -1;
}

TEST_F(InlineFormattingPageTest, ABlocksDecorationsStayAtItsBaselineAcrossAlignedDescendants) {
  // Each descendant raised or lowered by vertical-align keeps the block's lines where the
  // block's own text has them.
  for (const char* align : {"super", "sub", "10px", "-6px", "text-top", "middle"}) {
    SCOPED_TRACE(align);
    for (const char* lines : {"underline", "overline", "line-through"}) {
      SCOPED_TRACE(lines);
      Paint(std::string(kPage) + "<div style='color:transparent;line-height:3;text-decoration:" +
                lines + " #f00'>X<span style='vertical-align:" + align +
                "'>X</span><span style='font-size:10px'>X</span></div>",
            60, 80);
      const int32_t row = FirstRedRow(bitmap_, 10);
      EXPECT_GE(row, 0);
      EXPECT_EQ(FirstRedRow(bitmap_, 30), row);
      EXPECT_EQ(FirstRedRow(bitmap_, 43), row);
    }
  }
}

}  // namespace
}  // namespace engine
