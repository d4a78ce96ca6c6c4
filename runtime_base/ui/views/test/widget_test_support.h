// Helpers of the widget layer's tests: a UI task loop on the test thread, the desktop's monitors
// reset around each test, and a delegate with a contents view.

#ifndef RUNTIME_BASE_UI_VIEWS_TEST_WIDGET_TEST_SUPPORT_H_
#define RUNTIME_BASE_UI_VIEWS_TEST_WIDGET_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/tasks/task_loop.h"
#include "runtime_base/ui/views/display_provider.h"
#include "runtime_base/ui/views/view.h"
#include "runtime_base/ui/views/widget.h"
#include "runtime_base/ui/views/window_frame_area.h"
#include "win/desktop/monitors.h"

namespace runtime_base::test {

// Runs the thread's messages and tasks until nothing is left.
inline void RunUntilIdle() {
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
}

// One monitor of `width` x `height` pixels at the origin with a 40-pixel taskbar, at `scale`.
inline std::vector<win::MonitorDescription> OneMonitor(double scale, int width = 1920,
                                                       int height = 1080) {
  win::MonitorDescription monitor;
  monitor.bounds = {0, 0, width, height};
  monitor.work_area = {0, 0, width, height - 40};
  monitor.scale = scale;
  return {monitor};
}

// A test on a UI task loop with the desktop's default monitors before and after.
class WidgetTestBase : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(win::SetDesktopMonitors(win::DefaultMonitors()));
    DisplayProvider::Get()->Refresh();
  }
  void TearDown() override {
    RunUntilIdle();
    win::SetDesktopMonitors(win::DefaultMonitors());
    DisplayProvider::Get()->Refresh();
  }

  base::TaskLoop loop_{base::TaskLoop::kTypeUi};
};

// A delegate whose answers the test sets; the contents view is owned by the widget.
class TestDelegate : public WindowContentsDelegate {
 public:
  bool CanResize() const override { return can_resize; }
  bool CanMaximize() const override { return can_resize; }
  bool CanMinimize() const override { return true; }
  std::u16string GetWindowTitle() const override { return title; }
  Widget* GetWidget() override { return widget; }
  View* GetContentsView() override {
    if (contents == nullptr) contents = new View;
    return contents;
  }
  WindowContentView* CreateWindowContentView(Widget* owner) override {
    if (!refuse_close) return WindowContentsDelegate::CreateWindowContentView(owner);
    return new RefusingWindowContentView(owner, GetContentsView(), this);
  }
  void OnWidgetMove() override { ++moves; }
  void WindowClosing() override { ++closings; }

  bool can_resize = true;
  bool refuse_close = false;
  int can_close_questions = 0;
  int moves = 0;
  int closings = 0;
  std::u16string title = u"Test";
  Widget* widget = nullptr;
  View* contents = nullptr;

 private:
  class RefusingWindowContentView : public WindowContentView {
   public:
    RefusingWindowContentView(Widget* widget, View* contents, TestDelegate* delegate)
        : WindowContentView(widget, contents), delegate_(delegate) {}
    bool CanClose() override {
      ++delegate_->can_close_questions;
      return false;
    }

   private:
    TestDelegate* delegate_;
  };
};

// Records what a widget's observers hear.
class RecordingObserver : public WidgetObserver {
 public:
  void OnWidgetActivationChanged(Widget*, bool active) override { activations.push_back(active); }
  void OnWidgetBoundsChanged(Widget*, const UiRect& bounds) override {
    bounds_changes.push_back(bounds);
  }
  void OnWidgetDestroying(Widget*) override { ++destroyings; }

  std::vector<bool> activations;
  std::vector<UiRect> bounds_changes;
  int destroyings = 0;
};

// A framed widget with the delegate at `bounds` (DIP).
inline std::unique_ptr<Widget> MakeWidget(TestDelegate* delegate, const UiRect& bounds,
                                          bool frameless = false) {
  auto widget = std::make_unique<Widget>();
  delegate->widget = widget.get();
  WidgetInitParams params;
  params.delegate = delegate;
  params.bounds = bounds;
  params.remove_standard_frame = frameless;
  widget->Init(std::move(params));
  return widget;
}

}  // namespace runtime_base::test

#endif  // RUNTIME_BASE_UI_VIEWS_TEST_WIDGET_TEST_SUPPORT_H_
