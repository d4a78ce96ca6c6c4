// Lines cut short in a frame: a clipping block's over-long line ends with an ellipsis inside its
// content box (text-overflow), and a block in a vertical legacy box shows only its clamped lines,
// the last ending with an ellipsis (-webkit-line-clamp).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/layout/box_layout_node.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/display_list.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/layout/line_box_sequence.h"

namespace engine {
namespace {

class LineTruncationTest : public RenderedFrameTest {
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
  }
  BoxLayoutNode* Box(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    EXPECT_NE(element, nullptr) << id;
    return element != nullptr ? static_cast<BoxLayoutNode*>(element->GetLayoutBox()) : nullptr;
  }
  // The lines of the block `id`, or of the first box inside it when it has none of its own (the
  // anonymous block holding a legacy box's text).
  const std::vector<runtime_base::RootLineBox>* Lines(const char* id) {
    runtime_base::LayoutNodeBase* box = Box(id);
    if (box != nullptr && (box->line_boxes() == nullptr || box->line_boxes()->empty())) {
      box = static_cast<LayoutNode*>(box)->FirstChild();
    }
    if (box == nullptr || box->line_boxes() == nullptr) return nullptr;
    return &box->line_boxes()->lines();
  }
  // Whether anything but the white ground is painted in the column span [`from`, `to`) of the
  // pixel row band [`top`, `bottom`).
  bool InkedIn(int32_t from, int32_t to, int32_t top, int32_t bottom) {
    if (bitmap_ == nullptr) {
      base::RefPtr<gfx2d::DisplayList> list = PaintViewDocument(*view_);
      if (list == nullptr) return false;
      bitmap_ = std::make_unique<gfx2d::Bitmap>();
      EXPECT_TRUE(bitmap_->Allocate(gfx2d::ImageInfo::MakeN32Premul(800, 600)));
      gfx2d::RasterCanvas canvas(bitmap_.get());
      canvas.Clear(0xFFFFFFFF);
      list->Play(&canvas, nullptr);
    }
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t x = from; x < to; ++x) {
        if (bitmap_->GetRow32(y)[x] != 0xFFFFFFFFu) return true;
      }
    }
    return false;
  }
  std::unique_ptr<gfx2d::Bitmap> bitmap_;
};

constexpr char kLongLine[] = "abcdefghij abcdefghij abcdefghij abcdefghij";

struct OverflowCase {
  const char* style;
  bool ellipsis;
};

TEST_F(LineTruncationTest, AClippingBlockEndsAnOverlongLineWithAnEllipsisInsideIt) {
  const OverflowCase cases[] = {
      {"overflow:hidden; text-overflow:ellipsis", true},
      {"overflow:auto; text-overflow:ellipsis", true},
      {"overflow:hidden; text-overflow:clip", false},
      // Nothing clips the line: it shows whole past the box.
      {"text-overflow:ellipsis", false},
  };
  for (const OverflowCase& c : cases) {
    SCOPED_TRACE(c.style);
    Load(std::string("<div id=d style='width:100px; white-space:nowrap; ") + c.style + "'>" +
         kLongLine + "</div><div id=short style='width:100px; white-space:nowrap; " + c.style +
         "'>abc</div>");
    const auto* lines = Lines("d");
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->size(), 1u);
    const runtime_base::RootLineBox& line = (*lines)[0];
    EXPECT_EQ(line.ellipsis.has_value(), c.ellipsis);
    // A line that fits keeps its text whole, without an ellipsis.
    const auto* short_lines = Lines("short");
    ASSERT_NE(short_lines, nullptr);
    ASSERT_EQ(short_lines->size(), 1u);
    EXPECT_FALSE((*short_lines)[0].ellipsis.has_value());
    if (!c.ellipsis) continue;
    ASSERT_TRUE(line.ellipsis.has_value());
    // The ellipsis ends inside the content box, right after the text kept before it, and the
    // text boxes keep their characters for the caret and hit tests.
    const SubpixelRect& mark = line.ellipsis->rect;
    EXPECT_GT(mark.width(), SubpixelLength());
    EXPECT_LE(mark.MaxX(), SubpixelLength::FromInt(100));
    EXPECT_GT(mark.MaxX(), SubpixelLength::FromInt(70));
    ASSERT_FALSE(line.text_boxes.empty());
    EXPECT_EQ(line.text_boxes.front().rect.MaxX(), mark.x());
    EXPECT_EQ(line.text_boxes.front().length, sizeof(kLongLine) - 1);
    // The cut-off text paints nothing past the ellipsis, and the ellipsis paints.
    const int32_t mark_end = (mark.MaxX().Raw() + 63) / 64;
    EXPECT_TRUE(InkedIn(mark.x().Raw() / 64, mark_end, 0, 10));
    EXPECT_FALSE(InkedIn(mark_end + 1, 100, 0, 10));
  }
}

struct RightToLeftCase {
  const char* name;
  const char* text;
};

TEST_F(LineTruncationTest, ARightToLeftLineIsCutAtItsLeftEndWhereTheEllipsisStands) {
  const RightToLeftCase cases[] = {
      // Left-to-right words in a right-to-left block: the line starts at the right.
      {"latin", kLongLine},
      // Right-to-left letters throughout.
      {"hebrew",
       "\xd7\x90\xd7\x91\xd7\x92\xd7\x93\xd7\x94 \xd7\x90\xd7\x91\xd7\x92\xd7\x93\xd7\x94 "
       "\xd7\x90\xd7\x91\xd7\x92\xd7\x93\xd7\x94 \xd7\x90\xd7\x91\xd7\x92\xd7\x93\xd7\x94 "
       "\xd7\x90\xd7\x91\xd7\x92\xd7\x93\xd7\x94 \xd7\x90\xd7\x91\xd7\x92\xd7\x93\xd7\x94"},
  };
  for (const RightToLeftCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The box stands 100px from the left so that text cut off past its left end would show.
    Load(std::string("<div id=d style='margin-left:100px; width:100px; white-space:nowrap; "
                     "direction:rtl; overflow:hidden; text-overflow:ellipsis'>") +
         c.text + "</div>");
    const auto* lines = Lines("d");
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->size(), 1u);
    const runtime_base::RootLineBox& line = (*lines)[0];
    ASSERT_TRUE(line.ellipsis.has_value());
    ASSERT_FALSE(line.text_boxes.empty());
    // The ellipsis starts inside the content box, at its left end, and the kept text follows it
    // up to the right end, where the line starts.
    const SubpixelRect& mark = line.ellipsis->rect;
    EXPECT_GT(mark.width(), SubpixelLength());
    EXPECT_GE(mark.x(), SubpixelLength());
    EXPECT_LT(mark.x(), SubpixelLength::FromInt(30));
    SubpixelLength kept_left = SubpixelLength::FromInt(100);
    SubpixelLength kept_right;
    for (const runtime_base::TextBox& box : line.text_boxes) {
      if (box.rect.width() <= SubpixelLength()) continue;
      kept_left = std::min(kept_left, box.rect.x());
      kept_right = std::max(kept_right, box.rect.MaxX());
    }
    EXPECT_EQ(kept_left, mark.MaxX());
    EXPECT_EQ(kept_right, SubpixelLength::FromInt(100));
    // Nothing paints left of the ellipsis (the cut-off text, up to where the box clips), and
    // the ellipsis and the kept text paint.
    const int32_t mark_left = 100 + mark.x().Raw() / 64;
    EXPECT_FALSE(InkedIn(100, std::max(100, mark_left - 1), 0, 10));
    EXPECT_TRUE(InkedIn(mark_left, 100 + (mark.MaxX().Raw() + 63) / 64, 0, 10));
    EXPECT_TRUE(InkedIn(170, 200, 0, 10));
  }
}

struct ClampCase {
  const char* style;
  int32_t height;    // of the clamped box; -1: not checked (a row lays the text out unbroken)
  int32_t ellipsis;  // the line that ends with one; -1: none
};

// Eight words, each on its own line in the 80px box.
constexpr char kEightLines[] =
    "abcdefghij abcdefghij abcdefghij abcdefghij abcdefghij abcdefghij abcdefghij abcdefghij";

TEST_F(LineTruncationTest, AVerticalLegacyBoxShowsOnlyItsClampedLines) {
  const ClampCase cases[] = {
      {"display:-webkit-box; -webkit-box-orient:vertical; -webkit-line-clamp:2", 20, 1},
      {"display:-webkit-box; -webkit-box-orient:vertical; -webkit-line-clamp:1", 10, 0},
      // A share of the lines, rounded up: 3 of 8.
      {"display:-webkit-box; -webkit-box-orient:vertical; -webkit-line-clamp:30%", 30, 2},
      // No more lines than the clamp: nothing is cut.
      {"display:-webkit-box; -webkit-box-orient:vertical; -webkit-line-clamp:9", 80, -1},
      {"display:-webkit-box; -webkit-box-orient:vertical; -webkit-line-clamp:none", 80, -1},
      // The clamp counts only in a vertical legacy box.
      {"display:-webkit-box; -webkit-line-clamp:2", -1, -1},
      {"display:block; -webkit-line-clamp:2", 80, -1},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(c.style);
    Load(std::string("<div id=c style='width:80px; overflow:hidden; ") + c.style + "'>" +
         kEightLines + "</div>");
    BoxLayoutNode* box = Box("c");
    ASSERT_NE(box, nullptr);
    const auto* lines = Lines("c");
    ASSERT_NE(lines, nullptr);
    if (c.height >= 0) {
      EXPECT_EQ(box->FrameRect().height(), SubpixelLength::FromInt(c.height));
      // The lines past the clamp stay laid out.
      ASSERT_EQ(lines->size(), 8u);
    }
    for (size_t i = 0; i < lines->size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ((*lines)[i].ellipsis.has_value(), static_cast<int32_t>(i) == c.ellipsis);
    }
    if (c.ellipsis < 0) continue;
    // The clamped line's text fits, so the ellipsis follows it.
    const runtime_base::RootLineBox& last = (*lines)[static_cast<size_t>(c.ellipsis)];
    ASSERT_FALSE(last.text_boxes.empty());
    ASSERT_TRUE(last.ellipsis.has_value());
    EXPECT_EQ(last.ellipsis->rect.x(), last.text_boxes.back().rect.MaxX());
    EXPECT_LE(last.ellipsis->rect.MaxX(), SubpixelLength::FromInt(80));
  }
}

}  // namespace
}  // namespace engine
