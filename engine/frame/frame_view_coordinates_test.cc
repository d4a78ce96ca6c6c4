// Converting points between a view's contents, its frame and the root frame, through a child
// view placed in its scrolled parent's contents. The views' documents have no layout tree: the
// tests set their contents sizes directly.

#include <memory>

#include <gtest/gtest.h>

#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/scaled_viewport.h"
#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

class FrameViewCoordinatesTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    root_ = FrameView::Create(NewFrame("https", "a.example"), {800, 600});
    root_->SetContentsSize({3000, 3000});
  }
  void TearDown() override {
    child_.reset();
    root_.reset();
    FrameTest::TearDown();
  }
  // A child view of 300 x 150 at (100, 200) of the root's contents.
  FrameView& Child() {
    child_ = FrameView::Create(NewFrame("https", "b.example"));
    child_->SetParentView(root_.get());
    child_->SetFrameRect({100, 200, 300, 150});
    child_->SetContentsSize({1000, 1000});
    return *child_;
  }

  std::unique_ptr<FrameView> root_;
  std::unique_ptr<FrameView> child_;
};

TEST_F(FrameViewCoordinatesTest, TheFlooredScrollOffsetSeparatesContentsAndFrame) {
  root_->SetScrollOffset(10.7f, 3.2f);
  EXPECT_EQ(root_->ContentsToFrame(IntPoint{20, 20}), (IntPoint{10, 17}));
  EXPECT_EQ(root_->FrameToContents(IntPoint{10, 17}), (IntPoint{20, 20}));
  EXPECT_EQ(root_->ContentsToFrame(IntRect{20, 20, 5, 6}), (IntRect{10, 17, 5, 6}));
  // The float form keeps the fraction of the point and floors the offset, as whole points do.
  const FloatPoint in_contents = root_->FrameToContentsFloat({10.5f, 17.25f});
  EXPECT_FLOAT_EQ(in_contents.x, 20.5f);
  EXPECT_FLOAT_EQ(in_contents.y, 20.25f);
  // The main view is the root frame.
  EXPECT_EQ(root_->ContentsToRootFrame(IntPoint{20, 20}), (IntPoint{10, 17}));
  EXPECT_EQ(root_->RootFrameToContents(IntPoint{10, 17}), (IntPoint{20, 20}));
  // The viewport is the root frame: a float point is floored first, a rectangle keeps its size.
  EXPECT_EQ(root_->UnscaledViewportToContents({10.9f, 17.5f}), (IntPoint{20, 20}));
  EXPECT_EQ(root_->UnscaledViewportToContents({-0.5f, 1e20f}), (IntPoint{9, INT32_MAX}));
  EXPECT_EQ(root_->ViewportRectToContents(IntRect{10, 17, 5, 6}), (IntRect{20, 20, 5, 6}));
  EXPECT_EQ(root_->VisibleContentRect(false), (IntRect{10, 3, 785, 585}));
  EXPECT_EQ(root_->VisibleContentRect(true), (IntRect{10, 3, 800, 600}));
}

// The input scale is the view's own times the page's visual viewport scale; the offset is kept
// as given.
TEST_F(FrameViewCoordinatesTest, TheInputScaleFollowsThePageScale) {
  EXPECT_EQ(root_->InputOffset(), (IntPoint{0, 0}));
  EXPECT_FLOAT_EQ(root_->InputScale(), 1.0f);
  root_->SetInputOffsetAndScale({3, -4}, 2.0f);
  EXPECT_EQ(root_->InputOffset(), (IntPoint{3, -4}));
  ASSERT_NE(root_->frame()->page(), nullptr);
  struct Case {
    float page_scale;
    float input_scale;
  } cases[] = {{1.0f, 2.0f}, {1.5f, 3.0f}, {4.0f, 8.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page_scale);
    root_->frame()->page()->scaled_viewport().SetScale(c.page_scale);
    EXPECT_FLOAT_EQ(root_->InputScale(), c.input_scale);
  }
}

TEST_F(FrameViewCoordinatesTest, AChildViewsPointsPassThroughItsScrolledParent) {
  FrameView& child = Child();
  root_->SetScrollOffset(10, 3);
  child.SetScrollOffset(0, 50);
  // The child's frame point sits in the parent's contents at the child's frame rectangle.
  EXPECT_EQ(child.ConvertPointToContainingView(IntPoint{5, 10}), (IntPoint{95, 207}));
  EXPECT_EQ(child.ConvertPointFromContainingView(IntPoint{95, 207}), (IntPoint{5, 10}));
  EXPECT_EQ(child.ConvertRectToContainingView(IntRect{5, 10, 7, 8}), (IntRect{95, 207, 7, 8}));
  // A point of the child's contents reaches the root frame through both scroll offsets.
  EXPECT_EQ(child.ContentsToRootFrame(IntPoint{5, 60}), (IntPoint{95, 207}));
  EXPECT_EQ(child.RootFrameToContents(IntPoint{95, 207}), (IntPoint{5, 60}));
  const FloatPoint in_child = child.RootFrameToContentsFloat({95.75f, 207.5f});
  EXPECT_FLOAT_EQ(in_child.x, 5.75f);
  EXPECT_FLOAT_EQ(in_child.y, 60.5f);
}

TEST_F(FrameViewCoordinatesTest, ConversionsSaturateAtTheEndsOfTheRange) {
  root_->SetScrollOffset(10, 3);
  EXPECT_EQ(root_->FrameToContents(IntPoint{INT32_MAX - 1, INT32_MIN}),
            (IntPoint{INT32_MAX, INT32_MIN + 3}));
  EXPECT_EQ(root_->ContentsToFrame(IntPoint{INT32_MIN + 1, INT32_MAX}),
            (IntPoint{INT32_MIN, INT32_MAX - 3}));
}

// A view whose owner shows no box is placed in its owner by its frame rectangle, which scrolling
// either view does not move.
TEST_F(FrameViewCoordinatesTest, WithoutAnOwnerBoxTheBoundingBoxIsTheFrameRectangle) {
  FrameView& child = Child();
  EXPECT_EQ(root_->BoundingBoxInOwner(), (IntRect{0, 0, 800, 600}));
  EXPECT_EQ(child.BoundingBoxInOwner(), (IntRect{100, 200, 300, 150}));
  root_->SetScrollOffset(30, 40);
  child.SetScrollOffset(5, 5);
  EXPECT_EQ(child.BoundingBoxInOwner(), (IntRect{100, 200, 300, 150}));
  // Without a layout root there is nothing for viewport units to measure.
  const ViewportSizeForUnits units = child.ViewportUnitSize();
  EXPECT_EQ(units.width, 0.0f);
  EXPECT_EQ(units.height, 0.0f);
}

}  // namespace
}  // namespace engine
