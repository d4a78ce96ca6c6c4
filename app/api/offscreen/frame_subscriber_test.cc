/*
 * Runs FrameSubscriber and SavePageCompletion against a real script engine, with script functions
 * that record their calls in a global array. The frame tests submit or invalidate a view, run the
 * posted tasks so that the copy arrives, and then compare the recorded calls as JSON text. The
 * save test drives items by hand through their possible ends. The last test needs neither engine
 * nor view and checks the rectangle arithmetic alone.
 */
#include "app/api/offscreen/frame_subscriber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/offscreen/test/offscreen_view_fixture.h"
#include "app/test/script_engine_fixture.h"
#include "base/tasks/task_loop.h"
#include "win/desktop/monitors.h"

namespace app {
namespace {

class FrameSubscriberTest : public ScriptEngineTest, public test::OffscreenViewHarness {
 protected:
  // The engine comes up first because Run needs it. The monitors are saved so that a test may
  // change the scale.
  void SetUp() override {
    ScriptEngineTest::SetUp();
    monitors_ = win::GetDesktopMonitors();
    Run("globalThis.frames = []");
  }
  // Teardown goes in reverse: the views go while the engine is still up, and the monitors are put
  // back so that a changed scale does not reach later tests.
  void TearDown() override {
    DestroyViews();
    ASSERT_TRUE(win::SetDesktopMonitors(monitors_));
    ScriptEngineTest::TearDown();
  }
  void SetScale(double scale) {
    std::vector<win::MonitorDescription> monitors = monitors_;
    monitors[0].scale = scale;
    ASSERT_TRUE(win::SetDesktopMonitors(monitors));
  }
  // Each call is recorded as eight numbers: the buffer's length, its first three bytes and the
  // rectangle. That is enough to check size, channel order and position without keeping the
  // pixels.
  base::RefPtr<ScriptFunctionHolder> Recorder() {
    v8::Local<v8::Value> function =
        Run("((buffer, rect) => frames.push([buffer.length, buffer[0], buffer[1], buffer[2], "
            "rect.x, rect.y, rect.width, rect.height]))");
    return ScriptFunctionHolder::Create(isolate(), function.As<v8::Function>());
  }
  std::string Frames() {
    // splice(0) empties the array as it reads it, so each call returns just the frames recorded
    // since the last one.
    return *v8::String::Utf8Value(isolate(), Run("JSON.stringify(frames.splice(0))"));
  }

  std::vector<win::MonitorDescription> monitors_;
};

TEST_F(FrameSubscriberTest, ADisplayAtTwiceTheScaleDoublesTheBitmapAndItsBuffer) {
  SetScale(2.0);
  ViewHost* view = MakeView();
  view->SetScaleFactor(2.0f);
  view->SetSize({300, 200});
  SubmitFrame(view, 0xFFFF0000);
  FrameSubscriber subscriber(isolate(), view, Recorder(), /*only_repainted=*/false);
  view->set_frame_subscriber(&subscriber);
  // The earlier frame was submitted before the subscriber was set, so this is the one that gets
  // recorded.
  SubmitFrame(view, 0xFFFF0000);
  EXPECT_EQ(Frames(), "[]") << "the copy comes later";
  RunPostedUpTo(base::Duration());
  // 600 x 4 x 400 bytes, red first (the pixels' bytes are R, G, B, X).
  EXPECT_EQ(Frames(), "[[960000,255,0,0,0,0,600,400]]");
  // The subscriber lives on the stack and the view lasts until TearDown, so it has to be taken off
  // here.
  view->set_frame_subscriber(nullptr);
}

TEST_F(FrameSubscriberTest, OnlyTheRepaintedRegionAndNothingForEmptyRepaintsOrFailedCopies) {
  ViewHost* view = MakeView();
  view->SetSize({100, 100});
  SubmitFrame(view, 0xFF00FF00);
  auto subscriber =
      std::make_unique<FrameSubscriber>(isolate(), view, Recorder(), /*only_repainted=*/true);
  view->set_frame_subscriber(subscriber.get());
  view->InvalidateBounds({10, 20, 30, 40});
  RunPostedUpTo(base::Duration());
  // The repainted area alone is copied: 30 x 40 pixels of 4 bytes are 4800 bytes, and green shows
  // as 0, 255, 0.
  EXPECT_EQ(Frames(), "[[4800,0,255,0,10,20,30,40]]");

  // Comparing the number of posted tasks shows that no copy was asked for, without having to run
  // the tasks.
  const size_t posted = runner().posted().size();
  EXPECT_FALSE(subscriber->ShouldCaptureFrame({10, 20, 0, 40}, base::MonotonicTime()));
  EXPECT_EQ(runner().posted().size(), posted) << "an empty repaint asks no copy";
  subscriber->OnFrameDelivered({0, 0, 4, 4}, gfx2d::Bitmap(), 1);
  EXPECT_EQ(Frames(), "[]") << "a failed copy calls nothing";

  // A copy that comes back after the subscriber went is dropped.
  view->InvalidateBounds({0, 0, 10, 10});
  // The copy is already on its way when the subscriber is taken off and destroyed, so its answer
  // meets a dead weak link.
  view->set_frame_subscriber(nullptr);
  subscriber.reset();
  RunPostedUpTo(base::Duration());
  EXPECT_EQ(Frames(), "[]");
}

using SavePageCompletionTest = ScriptEngineTest;

TEST_F(SavePageCompletionTest, ReportsOnceWithNullForACompleteSaveAndAnErrorOtherwise) {
  Run("globalThis.saves = []");
  auto record = [&] {
    return ScriptFunctionHolder::Create(
        isolate(),
        Run("((error) => saves.push(error === null ? 'done' : error.message))").As<v8::Function>());
  };
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);  // the items' owner thread
  runtime_base::ItemManager items(nullptr, base::FilePath::FromUtf8Text("/tmp"));
  runtime_base::ItemDescription description;
  description.url_chain = {runtime_base::ParsedUrl("http://127.0.0.1/page")};
  description.path = base::FilePath::FromUtf8Text("/tmp/kiln-saved-page.html");
  runtime_base::Item* complete = items.RestoreItem(description);
  runtime_base::Item* cancelled = items.RestoreItem(description);
  runtime_base::Item* removed = items.RestoreItem(description);
  ASSERT_NE(complete, nullptr);
  // These are never deleted here, since each completion deletes itself when it reports.
  new SavePageCompletion(record(), complete);
  new SavePageCompletion(record(), cancelled);
  new SavePageCompletion(record(), removed);
  complete->OnDone(runtime_base::kItemReasonNone, 0, 10);
  // A completion still registered would add a second "done" to the list.
  complete->OnDone(runtime_base::kItemReasonNone, 0, 10);  // no longer observed
  cancelled->OnDone(runtime_base::kItemReasonFileFailed, 0, 0);
  // This item goes while its save is unfinished, which has to give the same error as a failed
  // save.
  items.RemoveItem(removed);
  EXPECT_EQ(*v8::String::Utf8Value(isolate(), Run("JSON.stringify(saves)")),
            std::string(R"(["done","The page could not be saved.",)") +
                R"("The page could not be saved."])");
}

TEST(FrameCopyRectTest, SizesStayWithinInt32) {
  // The rows cover plain doubling, rounding up (4.5 to 5), a scale below 1 that changes nothing, a
  // far edge cut to the int32 limit (2147483647 - 10 = 2147483637) and a negative width that
  // becomes 0.
  const struct {
    gfx2d::IntRect area;
    double scale;
    gfx2d::IntRect copy;
  } kCases[] = {
      {{0, 0, 300, 200}, 2.0, {0, 0, 600, 400}},
      {{0, 0, 3, 3}, 1.5, {0, 0, 5, 5}},
      {{5, 5, 30, 40}, 0.5, {5, 5, 30, 40}},
      {{10, 0, 2147483647, 1}, 1.0, {10, 0, 2147483637, 1}},
      {{0, 0, -4, 3}, 1.0, {0, 0, 0, 3}},
  };
  for (const auto& c : kCases) {
    // The widths differ from row to row, so the width is enough to identify a failing one.
    SCOPED_TRACE(c.area.width);
    EXPECT_EQ(FrameSubscriber::ComputeCopyRect(c.area, c.scale), c.copy);
  }
}

}  // namespace
}  // namespace app
