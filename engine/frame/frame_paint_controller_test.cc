// The paint step of a frame view on laid-out documents, 800 x 600 with the default sheet: the
// display list each paint records is rastered onto a bitmap and its pixels read back, at box
// centres, at the middles of border sides, inside and outside line boxes, and where no box lies.

#include "engine/frame/frame_paint_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/frame/frame_view.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_dom_hooks.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/layout/test/test_font_families.h"

namespace engine {
namespace {

class FramePaintTest : public testing::Test {
 protected:
  FramePaintTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        services_({.style = GetStyleDomHooks(),
                   .layout = GetLayoutDomHooks(),
                   .frame = &frames_,
                   .html = GetHtmlElementFactoryHooks()}) {
    SetSheetOwnerQuery(&StyleElement::SheetOfOwner);
    InstallStyleResolutionEngineHooks();
    DefaultStyleSheetsForTesting();
    handle_.Install(runner_);
  }
  ~FramePaintTest() override { handle_.Remove(); }

  void SetUp() override {
    record_ = frames_.NewFrame("main");
    document()->Initialize();
    html_ = Add(document(), "html");
    body_ = Add(html_, "body");
    ASSERT_TRUE(fonts_.Install());
    view_ = std::make_unique<FrameView>(record_->frame, document());
    view_->Resize({800, 600});
  }
  void TearDown() override {
    fonts_.Restore();
    view_.reset();
    document()->TearDown();
    for (Node* node = html_; node != nullptr; node = TreeTraversal::NextWithin(node, html_)) {
      if (!node->IsElementNode()) continue;
      if (ElementExtraData* extra = static_cast<Element*>(node)->ElementExtra()) {
        extra->SetNonAttachedStyle(nullptr);
      }
    }
    frames_.Clear();
    CollectGarbageNow();
    SetStyleResolutionEngineHooks(nullptr);
  }

  Document* document() const { return record_->document; }
  Element* Add(Node* parent, const char* tag, const char* style = nullptr) {
    Element* element = document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
    if (style != nullptr) SetStyle(element, style);
    parent->AppendChild(element, &errors_);
    return element;
  }
  void AddText(Element* parent, const char* text) {
    parent->AppendChild(document()->CreateTextNode(StyleText(text)), &errors_);
  }
  void SetStyle(Element* element, const char* style) {
    element->SetAttributeByName(StyleText("style"), StyleText(style), &errors_);
  }

  // Brings the document through style, layout and paint, and rasters the list the paint step
  // recorded onto a bitmap of the view's size.
  void Paint() {
    document()->SetLifecycleState(kLifecycleUpdatePending);
    base::RefPtr<gfx2d::DisplayList> list = PaintFrameViewContents(view_.get());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(document()->lifecycle_state(), kLifecyclePaintClean);
    ASSERT_TRUE(bitmap_.Allocate(
        gfx2d::ImageInfo::MakeN32Premul(view_->size().width, view_->size().height)));
    gfx2d::RasterCanvas canvas(&bitmap_);
    canvas.Clear(0xFF00FF00);  // a colour no test paints: whatever the list leaves shows
    list->Play(&canvas, nullptr);
  }
  uint32_t Pixel(int32_t x, int32_t y) const { return bitmap_.GetRow32(y)[x]; }

  // The border box in the view's space, in whole pixels.
  static gfx2d::IntRect ViewRect(Element* element) {
    LayoutNode* node = element->GetLayoutNode();
    SubpixelLength x, y;
    for (LayoutNode* n = node; n != nullptr; n = n->Parent()) {
      if (!n->IsBox()) continue;
      x += static_cast<BoxLayoutNode*>(n)->FrameRect().x();
      y += static_cast<BoxLayoutNode*>(n)->FrameRect().y();
    }
    const SubpixelRect& frame = static_cast<BoxLayoutNode*>(node)->FrameRect();
    return {x.Round(), y.Round(), frame.width().Round(), frame.height().Round()};
  }

  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  ScopedDomServices services_;
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  BindingErrorState errors_;
  TestFrame* record_ = nullptr;
  runtime_base::TestFontFamilies fonts_;
  std::unique_ptr<FrameView> view_;
  Element* html_ = nullptr;
  Element* body_ = nullptr;
  gfx2d::Bitmap bitmap_;
};

TEST_F(FramePaintTest, BoxesShowTheirBackgroundsAndEachBorderSideItsColour) {
  Element* outer = Add(body_, "div",
                       "height:100px;padding:10px;background-color:#3366cc;"
                       "border:4px solid #aa0000;border-left-color:#00aa00;"
                       "border-top-style:dashed;border-bottom-color:#0000aa");
  // A nested box paints over its parent; a margin leaves the parent's colour around it.
  Element* inner = Add(outer, "div", "height:40px;margin:0 20px;background-color:#ffcc00");
  // A box without a background shows what lies under it, here the canvas.
  Element* plain = Add(body_, "div", "height:30px;border-right:4px solid #102030");
  Paint();
  const gfx2d::IntRect o = ViewRect(outer);
  const gfx2d::IntRect i = ViewRect(inner);
  const gfx2d::IntRect p = ViewRect(plain);
  const struct {
    const char* what;
    int32_t x, y;
    uint32_t argb;
  } cases[] = {
      {"inner centre", i.x + i.width / 2, i.y + i.height / 2, 0xFFFFCC00},
      {"outer inside its padding", o.x + 6, o.y + o.height / 2, 0xFF3366CC},
      {"outer below the inner box", o.x + o.width / 2, i.y + i.height + 5, 0xFF3366CC},
      {"top side (dashed: a dash at the middle)", o.x + o.width / 2, o.y + 2, 0xFFAA0000},
      {"right side", o.x + o.width - 2, o.y + o.height / 2, 0xFFAA0000},
      {"bottom side", o.x + o.width / 2, o.y + o.height - 2, 0xFF0000AA},
      {"left side", o.x + 2, o.y + o.height / 2, 0xFF00AA00},
      {"plain box centre", p.x + p.width / 2, p.y + p.height / 2, 0xFFFFFFFF},
      {"plain right side", p.x + p.width - 2, p.y + p.height / 2, 0xFF102030},
      {"canvas below every box", 400, 590, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Pixel(c.x, c.y), c.argb) << std::hex << Pixel(c.x, c.y);
  }
}

TEST_F(FramePaintTest, TextPaintsInsideItsLineBoxesInTheStyleColour) {
  // Test font: every glyph a full em square, 10 px wide at 10 px; the block wraps to two lines.
  Element* block =
      Add(body_, "div", "width:60px;font-size:10px;color:#cc0066;background-color:#eeeeee");
  AddText(block, "aa bb cc");
  Paint();
  const gfx2d::IntRect b = ViewRect(block);
  auto* box = static_cast<BoxLayoutNode*>(block->GetLayoutNode());
  const runtime_base::LineBoxSequence* lines = box->line_boxes();
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->lines().size(), 2u);
  std::vector<gfx2d::IntRect> line_rects;
  for (const runtime_base::RootLineBox& line : lines->lines()) {
    const gfx2d::IntRect r = runtime_base::PixelSnappedRect(line.rect);
    line_rects.push_back({b.x + r.x, b.y + r.y, r.width, r.height});
  }
  int inside = 0;
  for (int32_t y = b.y; y < b.y + b.height; ++y) {
    for (int32_t x = b.x; x < b.x + b.width; ++x) {
      bool in_line = false;
      for (const gfx2d::IntRect& r : line_rects) {
        in_line |= x >= r.x && x < r.right() && y >= r.y && y < r.bottom();
      }
      const uint32_t pixel = Pixel(x, y);
      if (!in_line) {
        ASSERT_EQ(pixel, 0xFFEEEEEEu) << "outside the lines at " << x << "," << y;
      } else if (pixel == 0xFFCC0066u) {
        ++inside;
      }
    }
  }
  // Each line's first glyph is solid text colour at its centre.
  for (const gfx2d::IntRect& r : line_rects) {
    EXPECT_EQ(Pixel(r.x + 5, r.y + 5), 0xFFCC0066u);
  }
  EXPECT_GT(inside, 0);
}

TEST_F(FramePaintTest, GlyphsCoverWholeRowsOnLinesOfFractionalHeight) {
  // Lines 23.3 px high put each glyph's baseline at a fractional place (the half leading and the
  // lines before); each glyph (a full em square of the test font, 20 px here, with an ascent of
  // 16 px) still covers exactly 20 whole rows, with no half-covered row above or below.
  Element* block = Add(body_, "div", "width:20px;font-size:20px;line-height:23.3px;color:#000000");
  AddText(block, "a a a");
  Paint();
  const gfx2d::IntRect b = ViewRect(block);
  int covered = 0;
  int partly = 0;
  for (int32_t y = b.y - 2; y < b.y + b.height + 2; ++y) {
    const uint32_t pixel = Pixel(b.x + 10, y);
    if (pixel == 0xFF000000u) {
      ++covered;
    } else if (pixel != 0xFFFFFFFFu) {
      ++partly;
    }
  }
  EXPECT_EQ(covered, 60);
  EXPECT_EQ(partly, 0);
}

TEST_F(FramePaintTest, TheCanvasTakesTheRootsColourElseTheBodysElseWhite) {
  const struct {
    const char* root;
    const char* body;
    uint32_t canvas;
    uint32_t body_centre;
  } cases[] = {
      {"", "", 0xFFFFFFFF, 0xFFFFFFFF},
      {"background-color:#112233", "", 0xFF112233, 0xFF112233},
      // The body's colour moves to the canvas and is not painted again over it.
      {"", "background-color:#445566", 0xFF445566, 0xFF445566},
      // With both, the root's goes to the canvas and the body paints its own box.
      {"background-color:#112233", "background-color:#445566", 0xFF112233, 0xFF445566},
      {"background-color:transparent", "background-color:#778899", 0xFF778899, 0xFF778899},
  };
  Add(body_, "div", "height:50px");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " / " + c.body);
    SetStyle(html_, c.root);
    SetStyle(body_, c.body);
    Paint();
    const gfx2d::IntRect body = ViewRect(body_);
    EXPECT_EQ(Pixel(799, 599), c.canvas);
    EXPECT_EQ(Pixel(body.x + body.width / 2, body.y + body.height / 2), c.body_centre);
  }
}

TEST_F(FramePaintTest, AResizeRepaintsAtTheNewSizeAndEveryPaintCommitsANewList) {
  Element* div = Add(body_, "div", "height:20px;background-color:#3366cc");
  Paint();
  const base::RefPtr<gfx2d::DisplayList> first = view_->paint_controller()->display_list();
  PaintListBuilder* controller = view_->paint_controller();
  EXPECT_EQ(ViewRect(div).width, 784);
  view_->Resize({400, 300});
  Paint();
  EXPECT_EQ(bitmap_.width(), 400);
  EXPECT_EQ(ViewRect(div).width, 384);
  EXPECT_EQ(Pixel(8 + 383, 15), 0xFF3366CCu);
  EXPECT_EQ(Pixel(399, 15), 0xFFFFFFFFu);
  EXPECT_NE(view_->paint_controller()->display_list(), first);
  EXPECT_EQ(view_->paint_controller()->paint_count(), 2);
  // The controller is made once, in the paint mode the switches had then, and stays the view's.
  EXPECT_EQ(view_->paint_controller(), controller);
  EXPECT_FALSE(controller->paint_artifact_mode());
}

TEST_F(FramePaintTest, TheLayoutRecordListsTheBoxesAndLinesAsPainted) {
  SetStyle(body_, "background-color:#445566");
  Element* div = Add(body_, "div",
                     "width:60px;font-size:10px;border-top:4px solid #aa0000;"
                     "background-color:#3366cc;color:#ffffff");
  AddText(div, "aa bb cc");
  Paint();
  std::string error;
  std::unique_ptr<base::Value> value = base::ReadJsonReportingErrors(
      LayoutRecordOfView(*view_), 0, nullptr, &error, nullptr, nullptr);
  ASSERT_NE(value, nullptr) << error;
  // The root, the body (its colour went to the canvas) and the div, in tree order.
  std::string text;
  base::JsonWriter::WriteWithFlags(*value, 0, &text);
  EXPECT_EQ(text,
            "{\"boxes\":["
            "{\"background\":null,\"borders\":[[0,\"#FF000000\"],[0,\"#FF000000\"],"
            "[0,\"#FF000000\"],[0,\"#FF000000\"]],\"color\":\"#FF000000\",\"lines\":[],"
            "\"rect\":[0,0,800,40]},"
            "{\"background\":null,\"borders\":[[0,\"#FF000000\"],[0,\"#FF000000\"],"
            "[0,\"#FF000000\"],[0,\"#FF000000\"]],\"color\":\"#FF000000\",\"lines\":[],"
            "\"rect\":[8,8,784,24]},"
            "{\"background\":\"#FF3366CC\",\"borders\":[[4,\"#FFAA0000\"],[0,\"#FFFFFFFF\"],"
            "[0,\"#FFFFFFFF\"],[0,\"#FFFFFFFF\"]],\"color\":\"#FFFFFFFF\","
            "\"lines\":[[8,12,50,10],[8,22,20,10]],\"rect\":[8,8,60,24]}],"
            "\"canvas\":\"#FF445566\",\"size\":[800,600]}");
}

}  // namespace
}  // namespace engine
