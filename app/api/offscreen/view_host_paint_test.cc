#include <gtest/gtest.h>

#include <memory>

#include "app/api/offscreen/frame_readback.h"
#include "app/api/offscreen/test/offscreen_view_fixture.h"
#include "app/api/offscreen/view_host.h"
#include "app/graphics/page_frame_producer.h"
#include "gfx2d/picture.h"
#include "runtime_base/page/page_messages.h"

namespace app {
namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;

gfx2d::Bitmap Filled(int32_t width, int32_t height, uint32_t argb,
                     gfx2d::ColorType type = gfx2d::kN32ColorType) {
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(
      bitmap.Allocate(gfx2d::ImageInfo::Make(width, height, type, gfx2d::AlphaType::kPremul)));
  bitmap.EraseColor(argb);
  return bitmap;
}

TEST(CopyBitmapRectTest, PastesOnlyWithinBothBitmaps) {
  const struct {
    const char* what;
    gfx2d::IntRect rect;
    int32_t source_size;
    gfx2d::IntRect covered;  // in the destination
  } kCases[] = {
      {"inside", {2, 3, 4, 4}, 4, {2, 3, 4, 4}},
      {"past the right edge", {8, 2, 4, 4}, 4, {8, 2, 2, 4}},
      {"past the bottom edge", {1, 9, 4, 4}, 4, {1, 9, 4, 1}},
      {"at a negative position", {-2, -3, 4, 4}, 4, {0, 0, 2, 1}},
      {"a rectangle larger than the source", {0, 0, 9, 9}, 3, {0, 0, 3, 3}},
      {"wholly outside", {12, 0, 4, 4}, 4, {}},
      {"an empty rectangle", {1, 1, 0, 4}, 4, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    gfx2d::Bitmap destination = Filled(10, 10, kBlue);
    EXPECT_TRUE(CopyBitmapRect(&destination, Filled(c.source_size, c.source_size, kRed), c.rect));
    for (int32_t y = 0; y < 10; ++y) {
      for (int32_t x = 0; x < 10; ++x) {
        const bool covered = x >= c.covered.x && y >= c.covered.y &&
                             x < c.covered.x + c.covered.width &&
                             y < c.covered.y + c.covered.height;
        ASSERT_EQ(destination.GetColor(x, y), covered ? kRed : kBlue) << x << ", " << y;
      }
    }
  }
  // Bitmaps that step differently are refused rather than misread.
  gfx2d::Bitmap destination = Filled(10, 10, kBlue);
  EXPECT_FALSE(
      CopyBitmapRect(&destination, Filled(4, 4, kRed, gfx2d::ColorType::kRgb565), {0, 0, 4, 4}));
  EXPECT_EQ(destination.GetColor(0, 0), kBlue);
  EXPECT_FALSE(CopyBitmapRect(&destination, gfx2d::Bitmap(), {0, 0, 4, 4}));
}

using ViewHostPaintTest = test::OffscreenViewTest;

TEST_F(ViewHostPaintTest, SoftwareFramesReachTheCallbackWithTheirDamage) {
  ViewHost* view = MakeView();
  view->SetSize({40, 30});
  ASSERT_NE(view->software_paint_target(), nullptr);
  SubmitFrame(view, kRed);
  ASSERT_EQ(paints().size(), 1u);
  EXPECT_EQ(paints()[0].damage, (gfx2d::IntRect{0, 0, 40, 30}));
  EXPECT_EQ(paints()[0].copy.GetColor(39, 29), kRed);
  SubmitFrame(view, kBlue, {10, 20, 100, 5});
  ASSERT_EQ(paints().size(), 2u);
  EXPECT_EQ(paints()[1].damage, (gfx2d::IntRect{10, 20, 30, 5})) << "clipped to the view";
  EXPECT_EQ(paints()[1].copy.GetColor(12, 22), kBlue);
  EXPECT_EQ(paints()[1].copy.GetColor(0, 0), kRed) << "outside the damage the last frame stays";

  PageSurfaceFrame empty;
  view->SubmitCompositorFrame(2, std::move(empty), {});
  EXPECT_EQ(paints().size(), 2u) << "a frame without passes is dropped";
  EXPECT_EQ(view->frame_sink_host()->submitted_count(), 2);

  // Off and on again: the whole area, once.
  view->StopPainting();
  SubmitFrame(view, kGreen);
  EXPECT_EQ(paints().size(), 2u);
  view->StartPainting();
  ASSERT_EQ(paints().size(), 3u);
  EXPECT_EQ(paints()[2].damage, (gfx2d::IntRect{0, 0, 40, 30}));
  EXPECT_EQ(paints()[2].copy.GetColor(5, 5), kGreen);
  view->StartPainting();
  EXPECT_EQ(paints().size(), 3u);
}

TEST_F(ViewHostPaintTest, ThePageProcesssFramesReachTheSinkOnceCheckedAgainstTheirBuffer) {
  ViewHost* view = MakeView();
  view->SetSize({40, 30});
  runtime_base::WidgetHost::FrameSink* sink = view->widget_host()->frame_sink();
  ASSERT_NE(sink, nullptr);
  // The page side's messages, as the page process sends them for a 40 x 30 view.
  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent;
  PageFrameProducer producer(view->widget_host()->routing_id(), [&](auto message) {
    sent.push_back(std::move(message));
    return true;
  });
  auto list = base::MakeRefCounted<gfx2d::DisplayList>();
  gfx2d::PictureRecorder recorder;
  recorder.BeginRecording(gfx2d::Rect::MakeWH(40, 30))
      ->DrawRect(gfx2d::Rect::MakeWH(40, 30), gfx2d::Paint(kBlue));
  list->AppendDrawing(recorder.FinishRecordingAsPicture(), {0, 0, 40, 30});
  list->Finalize();
  ASSERT_TRUE(producer.ProduceFrame(1, *list, {40, 30}));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_FALSE(sink->OnPageFrameMessage(*sent[0], {40, 30}));  // the buffer: no frame yet
  // A frame checked against a view of another size is refused: nothing is shown.
  EXPECT_FALSE(sink->OnPageFrameMessage(*sent[1], {20, 30}));
  EXPECT_TRUE(paints().empty());
  ASSERT_TRUE(sink->OnPageFrameMessage(*sent[1], {40, 30}));
  ASSERT_EQ(paints().size(), 1u);
  EXPECT_EQ(paints()[0].damage, (gfx2d::IntRect{0, 0, 40, 30}));
  EXPECT_EQ(paints()[0].copy.GetColor(20, 15), kBlue);
  // A frame naming a buffer the page never announced leaves the view as it was.
  runtime_base::PageFrameMessage forged(
      view->widget_host()->routing_id(), std::string(16, 'x'), runtime_base::HostSize{40, 30},
      runtime_base::HostRect{0, 0, 40, 30}, runtime_base::HostRect{0, 0, 40, 30},
      runtime_base::HostRect{0, 0, 40, 30}, 2, 0, 0);
  EXPECT_FALSE(sink->OnPageFrameMessage(forged, {40, 30}));
  EXPECT_EQ(paints().size(), 1u);

  // The page's scroll offset comes with its frames, and the view keeps the last one.
  EXPECT_EQ(view->last_scroll_y(), 0);
  auto scrolled = base::MakeRefCounted<gfx2d::DisplayList>();
  recorder.BeginRecording(gfx2d::Rect::MakeWH(40, 30))
      ->DrawRect(gfx2d::Rect::MakeWH(40, 30), gfx2d::Paint(kRed));
  scrolled->AppendDrawing(recorder.FinishRecordingAsPicture(), {0, 0, 40, 30});
  scrolled->Finalize();
  ASSERT_TRUE(producer.ProduceFrame(3, *scrolled, {40, 30}, nullptr, {15, 120}));
  ASSERT_EQ(sent.size(), 3u) << "the same buffer";
  ASSERT_TRUE(sink->OnPageFrameMessage(*sent[2], {40, 30}));
  EXPECT_EQ(paints().back().copy.GetColor(20, 15), kRed);
  EXPECT_EQ(view->last_scroll_x(), 15);
  EXPECT_EQ(view->last_scroll_y(), 120);
  // A scroll that changes no pixel still tells its offset; the view paints nothing for it.
  ASSERT_TRUE(producer.ProduceFrame(4, *scrolled, {40, 30}, nullptr, {15, 200}));
  ASSERT_EQ(sent.size(), 4u);
  const size_t painted = paints().size();
  EXPECT_FALSE(sink->OnPageFrameMessage(*sent[3], {40, 30})) << "no frame of the page is shown";
  EXPECT_EQ(paints().size(), painted);
  EXPECT_EQ(view->last_scroll_y(), 200);
  EXPECT_EQ(view->widget_host()->page()->CopyBitmap()[0], kRed) << "the captured pixels stay";
}

TEST_F(ViewHostPaintTest, APopupIsPastedIntoItsParentsFrameForTheCallbackAndTakenOutAfter) {
  ViewHost* view = MakeView();
  view->SetSize({40, 30});
  SubmitFrame(view, kBlue);
  ViewHost* popup = MakeView(view);
  popup->InitAsPopup(view, {30, 20, 20, 20});  // reaches past the right and bottom edges
  OverlayProxy overlay({-5, -5, 10, 10});
  overlay.SetBitmap(Filled(10, 10, kGreen, gfx2d::ColorType::kRgba8888));
  view->AddOverlayProxy(&overlay);
  const size_t before = paints().size();
  SubmitFrame(popup, kRed);
  ASSERT_EQ(paints().size(), before + 1) << "the popup's frame reaches the parent's callback";
  const auto& paint = paints().back();
  EXPECT_EQ(paint.damage, (gfx2d::IntRect{30, 20, 10, 10})) << "the popup, cut to the view";
  EXPECT_EQ(paint.copy.GetColor(35, 25), kRed);
  EXPECT_EQ(paint.copy.GetColor(29, 25), kBlue);
  EXPECT_EQ(paint.copy.GetColor(2, 2), kGreen) << "an overlay converted to the frame's type";
  EXPECT_EQ(paint.copy.GetColor(6, 6), kBlue) << "cut at its right and bottom";
  // Afterwards the frame is as the page drew it.
  EXPECT_EQ(paint.bitmap.GetColor(35, 25), kBlue);
  EXPECT_EQ(paint.bitmap.GetColor(2, 2), kBlue);
  view->RemoveOverlayProxy(&overlay);
}

TEST_F(ViewHostPaintTest, AResizeDuringTheCallbackIsAppliedOnceAfterwardsWithTheLastSize) {
  ViewHost* view = MakeView();
  view->SetSize({40, 30});
  const int32_t resized = view->widget_host()->resized_count();
  during_paint = [](ViewHost* painted) {
    EXPECT_TRUE(painted->paint_callback_running());
    painted->SetSize({50, 50});
    painted->SetSize({60, 70});
  };
  SubmitFrame(view, kRed);
  during_paint = nullptr;
  EXPECT_FALSE(view->paint_callback_running());
  EXPECT_EQ(view->root_layer()->bounds(), (gfx2d::IntRect{0, 0, 40, 30})) << "not yet";
  EXPECT_EQ(pending_count(), 1u);
  RunPostedUpTo(base::Duration());
  EXPECT_EQ(view->root_layer()->bounds(), (gfx2d::IntRect{0, 0, 60, 70}));
  EXPECT_EQ(view->widget_host()->resized_count(), resized + 1);
}

TEST_F(ViewHostPaintTest, CopiesAreDeliveredAtTheFrameRate) {
  ViewHost* view = MakeView(nullptr, 60, /*software=*/false);
  view->SetSize({8, 8});
  ASSERT_EQ(view->software_paint_target(), nullptr);
  const base::MonotonicTime start = clock().NowTicks();
  SubmitFrame(view, kRed);
  ASSERT_EQ(paints().size(), 1u) << "the first frame goes at once";
  EXPECT_EQ(paints()[0].copy.GetColor(7, 7), kRed);
  const base::Duration frame = base::Duration::FromMicroseconds(16666);
  EXPECT_EQ(view->frame_readback()->next_frame_time(), start + frame);

  // 5 ms before its time (more than a quarter frame): held back 5 ms.
  clock().Advance(frame - base::Duration::FromMicroseconds(5000));
  SubmitFrame(view, kBlue);
  EXPECT_EQ(paints().size(), 1u);
  ASSERT_EQ(pending_count(), 1u);
  EXPECT_EQ(runner().posted().back().delay.ToMicroseconds(), 5000);
  RunPostedUpTo(base::Duration::FromMicroseconds(5000));
  ASSERT_EQ(paints().size(), 2u);
  EXPECT_EQ(paints()[1].copy.GetColor(0, 0), kBlue);

  // 3 ms early (within a quarter frame): at once, and the next frame is a whole frame on.
  clock().Advance(base::Duration::FromMicroseconds(5000 + 16666 - 3000));
  SubmitFrame(view, kGreen);
  EXPECT_EQ(paints().size(), 3u);
  EXPECT_EQ(view->frame_readback()->next_frame_time(), clock().NowTicks() + frame);

  // Not painting: no copy at all.
  view->StopPainting();
  clock().Advance(frame);
  SubmitFrame(view, kRed);
  EXPECT_EQ(paints().size(), 3u);
  EXPECT_EQ(pending_count(), 0u);
}

TEST_F(ViewHostPaintTest, ThreeFailedCopiesGiveTwoRetries) {
  ViewHost* view = MakeView(nullptr, 60, /*software=*/false);
  // A view of no size has nothing to copy: every copy fails.
  SubmitFrame(view, kRed, {0, 0, 1, 1});
  EXPECT_EQ(view->frame_readback()->retry_count(), 1);
  int retries = 0;
  while (pending_count() != 0) {
    RunPostedUpTo(base::Duration());
    ++retries;
  }
  EXPECT_EQ(retries, 2);
  EXPECT_EQ(view->frame_readback()->retry_count(), 3);
  EXPECT_TRUE(paints().empty());
  // A success resets the count.
  view->SetSize({4, 4});
  SubmitFrame(view, kRed);
  EXPECT_EQ(view->frame_readback()->retry_count(), 0);
  EXPECT_EQ(paints().size(), 1u);
}

TEST_F(ViewHostPaintTest, ThePacerTicksAtTheIntervalWhileThePageAsksForFrames) {
  ViewHost* view = MakeView();
  view->SetNeedsBeginFrames(true);
  ASSERT_EQ(pending_count(), 1u);
  EXPECT_EQ(runner().posted().back().delay.ToMicroseconds(),
            16666 - clock().NowTicks().ToMicroseconds() % 16666);
  clock().Advance(runner().posted().back().delay);
  RunPostedUpTo(base::Duration::FromMicroseconds(16666));
  const auto& sent = view->widget_host()->sent_begin_frames();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0].frame_time, clock().NowTicks());
  EXPECT_EQ(sent[0].interval.ToMicroseconds(), 16666);
  view->SetNeedsBeginFrames(false);
  EXPECT_FALSE(view->frame_pacer()->active());
}

TEST_F(ViewHostPaintTest, AGuestsFrameRepaintsItsPartOfTheEmbedderEachTime) {
  ViewHost* view = MakeView();
  view->SetSize({40, 30});
  view->SetScaleFactor(2.0f);
  SubmitFrame(view, kBlue);
  ViewHost* guest = MakeView(view);
  guest->SetScaleFactor(2.0f);
  guest->SetSize({5, 4});
  guest->InitAsGuest();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const size_t before = paints().size();
    SubmitFrame(guest, kRed);
    // The guest's own frame, then the embedder's repaint of the guest's bounds in pixels, the
    // guest's frame composited into it for the callback and taken out again afterwards.
    ASSERT_EQ(paints().size(), before + 2);
    const auto& paint = paints().back();
    EXPECT_EQ(paint.damage, (gfx2d::IntRect{0, 0, 10, 8}));
    EXPECT_EQ(paint.copy.GetColor(9, 7), kRed);
    EXPECT_EQ(paint.copy.GetColor(10, 7), kBlue);
    EXPECT_EQ(paint.copy.GetColor(9, 8), kBlue);
    EXPECT_EQ(paint.bitmap.GetColor(9, 7), kBlue);
  }
}

// The page's frames are of the size before a resize until the page draws the new one: the view
// holds further resizes meanwhile (the resize lock), and lets them go at the page's frame of the
// new size, or after the lock's time-out. A widget that sizes itself takes no lock.
TEST_F(ViewHostPaintTest, AResizeWaitsForThePagesFrameOfTheSizeBeforeIt) {
  ViewHost* view = MakeView();
  view->SetSize({40, 30});
  SubmitFrame(view, kBlue);
  EXPECT_FALSE(view->resize_locked()) << "the frame is of the view's size";
  view->SetSize({50, 30});
  EXPECT_TRUE(view->resize_locked());
  EXPECT_TRUE(view->frame_sink_host()->holds_resize_lock());
  SubmitFrame(view, kRed);  // at 50 x 30
  EXPECT_FALSE(view->resize_locked());
  EXPECT_FALSE(view->frame_sink_host()->holds_resize_lock());

  view->SetSize({60, 30});
  EXPECT_EQ(view->root_layer()->bounds(), (gfx2d::IntRect{0, 0, 60, 30}));
  EXPECT_TRUE(view->resize_locked()) << "the frame is 50 wide, the view 60";
  view->SetSize({70, 30});
  EXPECT_EQ(view->root_layer()->bounds(), (gfx2d::IntRect{0, 0, 60, 30})) << "held";
  // No frame of 60 x 30 comes: the lock's time-out lets the waiting size go.
  RunPostedUpTo(ViewCompositor::kLockTimeout);
  EXPECT_FALSE(view->frame_sink_host()->holds_resize_lock());
  RunPostedUpTo(base::Duration());
  EXPECT_EQ(view->root_layer()->bounds(), (gfx2d::IntRect{0, 0, 70, 30}));

  ViewHost* sized = MakeView();
  sized->widget_host()->set_auto_resize_enabled(true);
  sized->SetSize({40, 30});
  SubmitFrame(sized, kBlue);
  sized->SetSize({50, 30});
  sized->SetSize({60, 30});
  EXPECT_FALSE(sized->resize_locked());
  EXPECT_EQ(sized->root_layer()->bounds(), (gfx2d::IntRect{0, 0, 60, 30}));
}

}  // namespace
}  // namespace app
