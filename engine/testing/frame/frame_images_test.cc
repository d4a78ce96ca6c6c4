// Drag images of a laid-out page: a node's image cut from the page's paint at the device scale
// times the page scale, the refusals (no box, no size, a caret, a surface too large), and the
// document found under a viewport point.

#include "engine/frame/frame_images.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/frame/frame_selection_hooks.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/scaled_viewport.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/bitmap.h"

namespace engine {
namespace {

constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kBlue = 0xff0000ff;

// A selection the test sets, in place of the editing layer's.
class FixedSelection final : public FrameSelectionSource {
 public:
  FrameSelectionState SelectionOf(InProcessFrame&) override { return state; }
  FrameSelectionState state;
};

class FrameImagesTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage(
        "<!doctype html><body style='margin: 0'>"
        "<div id=red style='width: 20px; height: 10px; background: red'></div>"
        "<div id=blue style='width: 30px; height: 8px; background: blue'></div>"
        "<div id=flat style='width: 0; height: 10px'></div>"
        "<div style='display: none'><span id=hidden>x</span></div>"
        "<div id=tall style='height: 2000px'></div>");
    view_->RunFullLifecycle();
  }
  void TearDown() override {
    FrameSelectionSource::Install(nullptr);
    RenderedFrameTest::TearDown();
  }

  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
  static uint32_t ColorAt(const DragImage& image, int32_t x, int32_t y) {
    return image.image->GetPixels()->GetColor(x, y);
  }
};

TEST_F(FrameImagesTest, ANodesImageIsItsBoxAtTheDeviceScale) {
  std::unique_ptr<DragImage> image = frame_->NodeImage(*ById("red"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->image->width(), 20);
  EXPECT_EQ(image->image->height(), 10);
  EXPECT_EQ(ColorAt(*image, 0, 0), kRed);
  EXPECT_EQ(ColorAt(*image, 19, 9), kRed);
  EXPECT_FLOAT_EQ(image->opacity, 1);
  EXPECT_EQ(image->interpolation_quality, kDragImageInterpolationQuality);

  // The second box is cut from its own place in the page, even with the view scrolled.
  view_->SetScrollOffset(0, 100);
  std::unique_ptr<DragImage> blue = frame_->NodeImage(*ById("blue"));
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(blue->image->width(), 30);
  EXPECT_EQ(ColorAt(*blue, 29, 7), kBlue);

  // A device scale of 2 and a page scale of 1.5 make each document pixel 3 x 3.
  frame_->set_device_scale_factor(2);
  frame_->page()->scaled_viewport().SetSize(800, 600);
  frame_->page()->scaled_viewport().SetScale(1.5f);
  std::unique_ptr<DragImage> scaled = frame_->NodeImage(*ById("red"));
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->image->width(), 60);
  EXPECT_EQ(scaled->image->height(), 30);
  EXPECT_EQ(ColorAt(*scaled, 59, 29), kRed);
}

TEST_F(FrameImagesTest, NodesWithoutBoxesOrSizeGiveNoImage) {
  // Inside a display-none subtree, and with a zero width.
  EXPECT_EQ(frame_->NodeImage(*ById("hidden")), nullptr);
  EXPECT_EQ(frame_->NodeImage(*ById("flat")), nullptr);
  // A node whose box becomes display: none loses its image with the next lifecycle.
  Run("document.getElementById('red').style.display = 'none'");
  EXPECT_EQ(frame_->NodeImage(*ById("red")), nullptr);
}

TEST_F(FrameImagesTest, OnlyARangeSelectionHasAnImage) {
  // The stand-in selects nothing.
  EXPECT_EQ(frame_->SelectionImage(0.75f), nullptr);

  FixedSelection selection;
  FrameSelectionSource::Install(&selection);
  selection.state = {FrameSelectionKind::kCaret, frame_->document(), {0, 0, 1, 10}};
  EXPECT_EQ(frame_->SelectionImage(0.75f), nullptr);

  selection.state = {FrameSelectionKind::kRange, frame_->document(), {5, 12, 10, 4}};
  std::unique_ptr<DragImage> image = frame_->SelectionImage(0.75f);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->image->width(), 10);
  EXPECT_EQ(image->image->height(), 4);
  EXPECT_FLOAT_EQ(image->opacity, 0.75f);
  // The selected part of the page lies over the blue box (y 10 to 18).
  EXPECT_EQ(ColorAt(*image, 0, 0), kBlue);
}

// A record drawn under a state: the translation moves the page under the image, the clip cuts it
// (in the translated coordinates), and the nodes live while a state holds them.
TEST_F(FrameImagesTest, PaintStateMovesAndCutsTheRecord) {
  base::RefPtr<gfx2d::DisplayList> record = PaintViewDocumentUnscrolled(*view_);
  const FloatRect bounds{0, 0, 30, 18};
  const PaintStateNodes root = PaintStateNodes::Root();
  EXPECT_EQ(root.transform->parent(), nullptr);

  std::unique_ptr<DragImage> plain = PaintRecordToImage(*frame_, bounds, 1, 0, *record, root);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(ColorAt(*plain, 0, 0), kRed);

  PaintStateNodes moved = root;
  moved.transform =
      PaintStateNode::Translation(PaintStateNode::Translation(root.transform, {0, -4}), {0, -6});
  std::unique_ptr<DragImage> up = PaintRecordToImage(*frame_, bounds, 1, 0, *record, moved);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(ColorAt(*up, 0, 0), kBlue);  // the blue box starts at y 10
  // The inner node keeps its parent although no handle names it.
  EXPECT_FLOAT_EQ(moved.transform->parent()->offset().y, -4);

  PaintStateNodes cut = root;
  cut.clip = PaintStateNode::Clip(root.clip, {0, 0, 10, 18});
  std::unique_ptr<DragImage> clipped = PaintRecordToImage(*frame_, bounds, 1, 0, *record, cut);
  ASSERT_NE(clipped, nullptr);
  EXPECT_EQ(ColorAt(*clipped, 5, 5), kRed);
  EXPECT_EQ(ColorAt(*clipped, 15, 5), 0u);  // outside the clip nothing was drawn
}

TEST_F(FrameImagesTest, LayersAsTextShowsTheLayerTreeAndAsksForTheInvalidations) {
  frame_->page()->scaled_viewport().CreateLayers();
  const std::string layers = frame_->LayersAsText(0);
  // The root first, its descendants indented under it.
  EXPECT_EQ(layers.rfind("Viewport root container at (0, 0)", 0), 0u) << layers;
  EXPECT_NE(layers.find("\n  Viewport size clip"), std::string::npos) << layers;
  EXPECT_NE(layers.find("Viewport scroll at"), std::string::npos) << layers;
  EXPECT_EQ(layers.find(InProcessFrame::kTrackedInvalidationsHeading), std::string::npos);

  // The invalidations follow only when asked for and only while the view tracks them.
  EXPECT_EQ(frame_->LayersAsText(InProcessFrame::kLayersTextWithInvalidations), layers);
  view_->SetTracksInvalidations(true);
  view_->RecordTrackedInvalidation(*ById("red")->GetLayoutNode(), 0);
  const std::string with = frame_->LayersAsText(InProcessFrame::kLayersTextWithInvalidations);
  ASSERT_EQ(with.rfind(layers, 0), 0u);
  const std::string tail = with.substr(layers.size());
  EXPECT_EQ(tail.rfind(std::string(InProcessFrame::kTrackedInvalidationsHeading) + "\n  ", 0), 0u)
      << tail;
  EXPECT_NE(tail.find(": repaint of what changed\n"), std::string::npos) << tail;
  EXPECT_EQ(frame_->LayersAsText(0), layers);
  view_->SetTracksInvalidations(false);
}

TEST(CreateRasterSurfaceTest, RefusesSizesAndTypesItCannotHold) {
  struct Case {
    const char* what;
    int32_t width;
    int32_t height;
    gfx2d::ColorType type;
    bool made;
  };
  const Case cases[] = {
      {"plain", 16, 8, gfx2d::kN32ColorType, true},
      {"no width", 0, 8, gfx2d::kN32ColorType, false},
      {"negative height", 16, -1, gfx2d::kN32ColorType, false},
      {"a type the canvas cannot draw", 16, 8, gfx2d::ColorType::kAlpha8, false},
      {"a row of 2^31 bytes", 1 << 29, 1, gfx2d::kN32ColorType, false},
      {"2^31 bytes in all", 1, 1 << 29, gfx2d::kN32ColorType, false},
      {"rows whose product overflows", 1 << 20, 1 << 20, gfx2d::kN32ColorType, false},
      {"the largest sizes", INT32_MAX, INT32_MAX, gfx2d::kN32ColorType, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    base::RefPtr<gfx2d::RasterSurface> surface =
        CreateRasterSurface(c.width, c.height, c.type, gfx2d::AlphaType::kPremul);
    EXPECT_EQ(surface != nullptr, c.made);
  }
  EXPECT_EQ(CreateRasterSurface(16, 8, gfx2d::kN32ColorType, gfx2d::AlphaType::kUnpremul), nullptr);
}

TEST_F(FrameImagesTest, TheDocumentAtAPointTakesTheScrollOffset) {
  EXPECT_EQ(frame_->DocumentAtPoint({5, 5}), frame_->document());
  view_->SetScrollOffset(0, 500);
  EXPECT_EQ(frame_->DocumentAtPoint({5, 5}), frame_->document());
  // Outside the view nothing is hit; extreme points saturate instead of wrapping.
  EXPECT_EQ(frame_->DocumentAtPoint({900, 5}), nullptr);
  EXPECT_EQ(frame_->DocumentAtPoint({INT32_MAX, INT32_MAX}), nullptr);
}

}  // namespace
}  // namespace engine
