// OffscreenViewHarness: a page view of the stand-in page (SizedPageView) with its widget, and view
// hosts over them whose deferred work goes to a manual task runner and whose pacing reads a
// manual clock, so tests run every posted task and move time themselves.
//
//   ViewHost* view = MakeView();                 // main view, painting, 60 per second
//   view->SetSize({40, 30});
//   SubmitFrame(view, 0xFF0000FF);               // a frame of one colour, damaged whole
//   paints().back().damage == gfx2d::IntRect{0, 0, 40, 30};
//
// Views the test makes are destroyed by DestroyViews (OffscreenViewTest's TearDown) through
// their widgets (a test that destroys one itself leaves the widget to the harness). Main thread
// only.

#ifndef APP_API_OFFSCREEN_TEST_OFFSCREEN_VIEW_FIXTURE_H_
#define APP_API_OFFSCREEN_TEST_OFFSCREEN_VIEW_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/api/offscreen/view_host.h"
#include "base/tasks/test/manual_task_runner.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/page/hosted_page_contents.h"
#include "runtime_base/page/widget_host.h"

namespace app::test {

class OffscreenViewHarness {
 public:
  struct Paint {
    gfx2d::IntRect damage;
    gfx2d::Bitmap bitmap;  // shares the frame's pixels
    gfx2d::Bitmap copy;    // the pixels as they were during the call
  };

  void DestroyViews();

  // A widget over the fixture's page, shown unless `hidden`.
  runtime_base::WidgetHost* MakeWidget(bool hidden = false);
  // A view of a new widget; paints go to paints() (and, for a popup, to its parent).
  ViewHost* MakeView(ViewHost* parent = nullptr, int32_t rate = 60, bool software = true,
                     bool transparent = false);
  ViewHostEnvironment Environment(bool software = true);
  PaintCallback RecordingCallback();

  // A frame of one colour at the view's size, damaged in `damage` (the whole frame when empty).
  void SubmitFrame(ViewHost* view, uint32_t argb, gfx2d::IntRect damage = {});
  // Runs the tasks posted so far whose delay is at most `max_delay` (not those they post).
  void RunPostedUpTo(base::Duration max_delay);
  size_t pending_count() const;

  const std::vector<Paint>& paints() const { return paints_; }
  base::ManualTickClock& clock() { return clock_; }
  base::ManualTaskRunner& runner() { return *runner_; }
  runtime_base::SizedPageView& page() { return page_; }
  // Runs during each paint callback, after it was recorded.
  std::function<void(ViewHost* view)> during_paint;
  ViewHost* painted_view = nullptr;

 private:
  base::ManualTickClock clock_;
  base::RefPtr<base::ManualTaskRunner> runner_ = base::MakeRefCounted<base::ManualTaskRunner>();
  runtime_base::SizedPageView page_;
  std::vector<std::unique_ptr<runtime_base::WidgetHost>> widgets_;
  std::vector<Paint> paints_;
  int32_t next_routing_id_ = 100;
};

class OffscreenViewTest : public ::testing::Test, public OffscreenViewHarness {
 protected:
  void TearDown() override { DestroyViews(); }
};

}  // namespace app::test

#endif  // APP_API_OFFSCREEN_TEST_OFFSCREEN_VIEW_FIXTURE_H_
