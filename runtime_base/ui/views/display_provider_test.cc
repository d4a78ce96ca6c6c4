#include "runtime_base/ui/views/display_provider.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "runtime_base/ui/views/test/widget_test_support.h"
#include "win/desktop/monitors.h"

namespace runtime_base {
namespace {

struct Notice {
  char kind;  // 'a'dded, 'r'emoved, 'c'hanged
  int64_t id;
  uint32_t metrics;
  bool operator==(const Notice&) const = default;
};

class RecordingDisplayObserver : public DisplayObserver {
 public:
  void OnDisplayAdded(const Display& display) override { notices.push_back({'a', display.id, 0}); }
  void OnDisplayRemoved(const Display& display) override {
    notices.push_back({'r', display.id, 0});
  }
  void OnDisplayMetricsChanged(const Display& display, uint32_t metrics) override {
    notices.push_back({'c', display.id, metrics});
    last_changed = display;
  }
  std::vector<Notice> notices;
  Display last_changed;
};

win::MonitorDescription Monitor(int x, int width, int height, double scale) {
  win::MonitorDescription monitor;
  monitor.bounds = {x, 0, x + width, height};
  monitor.work_area = {x, 0, x + width, height - 40};
  monitor.scale = scale;
  return monitor;
}

class DisplayProviderTest : public test::WidgetTestBase {
 protected:
  void SetUp() override {
    WidgetTestBase::SetUp();
    DisplayProvider::Get()->AddObserver(&observer_);
  }
  void TearDown() override {
    DisplayProvider::Get()->RemoveObserver(&observer_);
    WidgetTestBase::TearDown();
  }
  RecordingDisplayObserver observer_;
};

TEST_F(DisplayProviderTest, DisplaysAreTheMonitorsInDip) {
  ASSERT_TRUE(
      win::SetDesktopMonitors({Monitor(0, 1920, 1080, 1.0), Monitor(1920, 3000, 2000, 2.0)}));
  const std::vector<Display> displays = DisplayProvider::Get()->GetAllDisplays();
  ASSERT_EQ(displays.size(), 2u);
  EXPECT_EQ(displays[0].bounds, (UiRect{0, 0, 1920, 1080}));
  EXPECT_EQ(displays[0].work_area, (UiRect{0, 0, 1920, 1040}));
  EXPECT_EQ(displays[1].bounds, (UiRect{960, 0, 1500, 1000}));
  EXPECT_EQ(displays[1].work_area, (UiRect{960, 0, 1500, 980}));
  EXPECT_FLOAT_EQ(displays[1].scale_factor, 2.0f);
  EXPECT_EQ(DisplayProvider::Get()->GetPrimaryDisplay(), displays[0]);
  // DIP rectangles of displays at different scales may overlap: the first one containing wins.
  EXPECT_EQ(DisplayProvider::Get()->GetDisplayNearestPoint({1000, 10}), displays[0]);
  EXPECT_EQ(DisplayProvider::Get()->GetDisplayNearestPoint({2000, 10}), displays[1]);
  EXPECT_EQ(DisplayProvider::Get()->GetDisplayNearestPoint({5000, -50}), displays[1]);
  EXPECT_EQ(DisplayProvider::Get()->GetDisplayNearestPoint({-50, 500}), displays[0]);
  EXPECT_EQ(DisplayProvider::Get()->GetDisplayNearestWindow(nullptr), displays[0]);
}

TEST_F(DisplayProviderTest, HotPlugReachesObserversThroughAWidgetsWindow) {
  test::TestDelegate delegate;
  auto widget = test::MakeWidget(&delegate, {100, 100, 300, 200});
  const int64_t primary = DisplayProvider::Get()->GetPrimaryDisplay().id;

  // Added: the widget hears WM_DISPLAYCHANGE and refreshes.
  ASSERT_TRUE(
      win::SetDesktopMonitors({Monitor(0, 1920, 1080, 1.0), Monitor(1920, 1280, 1024, 1.0)}));
  test::RunUntilIdle();
  ASSERT_EQ(observer_.notices.size(), 1u);
  EXPECT_EQ(observer_.notices[0].kind, 'a');
  const int64_t second = observer_.notices[0].id;
  EXPECT_NE(second, primary);

  // Changed: the second one's scale and the first one's work area.
  observer_.notices.clear();
  win::MonitorDescription first = Monitor(0, 1920, 1080, 1.0);
  first.work_area.bottom = 1000;
  ASSERT_TRUE(win::SetDesktopMonitors({first, Monitor(1920, 1280, 1024, 1.25)}));
  test::RunUntilIdle();
  EXPECT_EQ(observer_.notices, (std::vector<Notice>{{'c', primary, kDisplayMetricWorkArea},
                                                    {'c', second,
                                                     kDisplayMetricBounds | kDisplayMetricWorkArea |
                                                         kDisplayMetricScaleFactor}}));
  EXPECT_FLOAT_EQ(observer_.last_changed.scale_factor, 1.25f);

  // Removed, and a refresh with nothing new tells nothing.
  observer_.notices.clear();
  ASSERT_TRUE(win::SetDesktopMonitors({first}));
  test::RunUntilIdle();
  EXPECT_EQ(observer_.notices, (std::vector<Notice>{{'r', second, 0}}));
  observer_.notices.clear();
  DisplayProvider::Get()->Refresh();
  EXPECT_TRUE(observer_.notices.empty());
}

TEST_F(DisplayProviderTest, ANewPrimaryIsAMetricChangeOfBoth) {
  ASSERT_TRUE(
      win::SetDesktopMonitors({Monitor(0, 1920, 1080, 1.0), Monitor(1920, 1280, 1024, 1.0)}));
  DisplayProvider::Get()->Refresh();
  observer_.notices.clear();
  ASSERT_TRUE(
      win::SetDesktopMonitors({Monitor(1920, 1280, 1024, 1.0), Monitor(0, 1920, 1080, 1.0)}));
  DisplayProvider::Get()->Refresh();
  ASSERT_EQ(observer_.notices.size(), 2u);
  EXPECT_EQ(observer_.notices[0].metrics, kDisplayMetricPrimary);
  EXPECT_EQ(observer_.notices[1].metrics, kDisplayMetricPrimary);
}

// Removes itself when told of an addition.
class LeavingObserver : public DisplayObserver {
 public:
  void OnDisplayAdded(const Display&) override {
    ++added;
    DisplayProvider::Get()->RemoveObserver(this);
  }
  int added = 0;
};

TEST_F(DisplayProviderTest, AnObserverMayLeaveWhileTold) {
  LeavingObserver leaving;
  DisplayProvider::Get()->AddObserver(&leaving);
  ASSERT_TRUE(win::SetDesktopMonitors(
      {Monitor(0, 1920, 1080, 1.0), Monitor(1920, 100, 100, 1.0), Monitor(2020, 100, 100, 1.0)}));
  DisplayProvider::Get()->Refresh();
  EXPECT_EQ(leaving.added, 1);
  EXPECT_EQ(observer_.notices.size(), 2u);
}

TEST_F(DisplayProviderTest, AnotherThreadMayRefreshWhileThisOneReads) {
  // The other thread changes the monitors and refreshes; this one reads meanwhile. The observer
  // hears the addition on the refreshing thread, and the join hands its record over.
  std::thread other([] {
    win::SetDesktopMonitors({Monitor(0, 1920, 1080, 1.0), Monitor(1920, 800, 600, 1.0)});
    DisplayProvider::Get()->Refresh();
  });
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(DisplayProvider::Get()->GetAllDisplays().empty());
  other.join();
  ASSERT_EQ(observer_.notices.size(), 1u);
  EXPECT_EQ(observer_.notices[0].kind, 'a');
}

}  // namespace
}  // namespace runtime_base
