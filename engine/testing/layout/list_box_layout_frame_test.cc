// A list box (a select with `multiple` or a size above 1) laid out in a frame: it is as wide as
// its widest option, and its option rows span that width.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/display_list.h"
#include "gfx2d/raster_canvas.h"

namespace engine {
namespace {

class ListBoxLayoutTest : public RenderedFrameTest {
 protected:
  // A frame showing `markup` at 800 x 600 with no body margin and 10px text on 10px lines.
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    ShowPage(
        "<!doctype html><style>body { margin: 0; font-size: 10px; line-height: 10px }</style>" +
        markup);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
    bitmap_.reset();
    Run("function box(e) { var r = e.getBoundingClientRect();"
        " return [r.left, r.top, r.width, r.height].join(' ') }");
  }
  // The colour painted at (`x`, `y`) over a green ground.
  uint32_t PaintedAt(int32_t x, int32_t y) {
    if (bitmap_ == nullptr) {
      base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
      if (list == nullptr) return 0;
      bitmap_ = std::make_unique<gfx2d::Bitmap>();
      EXPECT_TRUE(bitmap_->Allocate(gfx2d::ImageInfo::MakeN32Premul(800, 600)));
      gfx2d::RasterCanvas canvas(bitmap_.get());
      canvas.Clear(0xFF00FF00);
      list->Play(&canvas, nullptr);
    }
    return bitmap_->GetRow32(y)[x];
  }
  std::unique_ptr<gfx2d::Bitmap> bitmap_;
};

struct BoxCase {
  const char* id;
  const char* box;  // left top width height
};

// The select is as wide as its widest option (options in a group count too) plus its border and
// padding; every row spans that width, whatever its own text.
TEST_F(ListBoxLayoutTest, AListBoxIsAsWideAsItsWidestOption) {
  Load(
      "<select id=s size=3><option id=a selected>one</option><option id=b>a longer option"
      "</option><option id=c>x</option></select>"
      "<div><select id=t multiple><option id=d>abc</option><optgroup label=g id=g>"
      "<option id=e>abcdef</option></optgroup></select></div>");
  const BoxCase cases[] = {
      {"s", "0 0 156 41.5"},  {"a", "3 2 150 12.5"},   {"b", "3 14.5 150 12.5"},
      {"c", "3 27 150 12.5"}, {"t", "0 41.5 66 54"},   {"d", "3 43.5 60 12.5"},
      {"g", "3 56 60 25"},    {"e", "3 68.5 60 12.5"},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Run(std::string("box(") + c.id + ")"), c.box);
  }
  // The selected row's highlight reaches past its short text to the row's end, and an unselected
  // row keeps the field's white there.
  EXPECT_EQ(PaintedAt(100, 8), 0xFF0078D7u);
  EXPECT_EQ(PaintedAt(150, 8), 0xFF0078D7u);
  EXPECT_EQ(PaintedAt(100, 32), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace engine
