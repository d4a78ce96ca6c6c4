#include "runtime_base/page/page_zoom_controller.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace runtime_base {
namespace {

class Listener final : public PageZoomObserver {
 public:
  void OnZoomLevelChanged(const void* page, double level, bool) override {
    levels.push_back(level);
    if (remove_on_change != nullptr) controller->RemoveObserver(remove_on_change);
  }
  PageZoomController* controller = nullptr;
  PageZoomObserver* remove_on_change = nullptr;
  std::vector<double> levels;
};

TEST(PageZoomControllerTest, ManualLevelsAreKeptAndOtherModesFollowTheSite) {
  double site = 1.5;
  PageZoomController zoom(&site, [&site] { return site; });
  Listener listener;
  zoom.AddObserver(&listener);
  EXPECT_EQ(zoom.GetZoomLevel(), 1.5);
  EXPECT_TRUE(zoom.SetZoomLevel(3));  // kept for the manual mode; the site's level shows
  EXPECT_EQ(zoom.GetZoomLevel(), 1.5);
  EXPECT_TRUE(listener.levels.empty());
  zoom.SetZoomMode(PageZoomController::kManual);
  EXPECT_EQ(zoom.GetZoomLevel(), 3);
  EXPECT_FALSE(zoom.SetZoomLevel(std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(zoom.SetZoomLevel(3));  // no change, no notice
  EXPECT_EQ(listener.levels, std::vector<double>{3});
}

// A site level given later answers from then on; its owner's word that it changed is told outside
// the manual mode only, where the controller's own level shows.
TEST(PageZoomControllerTest, ALaterSiteLevelIsToldWhenItChangesOutsideTheManualMode) {
  PageZoomController zoom(nullptr);
  Listener listener;
  zoom.AddObserver(&listener);
  EXPECT_EQ(zoom.GetZoomLevel(), 0);
  double site = 2;
  zoom.SetSiteLevel([&site] { return site; });
  EXPECT_TRUE(listener.levels.empty()) << "setting the function tells nobody";
  EXPECT_EQ(zoom.GetZoomLevel(), 2);
  zoom.SiteLevelChanged();
  site = -1;
  zoom.SiteLevelChanged();
  EXPECT_EQ(listener.levels, (std::vector<double>{2, -1}));
  zoom.SetZoomMode(PageZoomController::kManual);  // back to the stored level 0
  listener.levels.clear();
  site = 4;
  zoom.SiteLevelChanged();
  EXPECT_TRUE(listener.levels.empty());
  zoom.SetSiteLevel(nullptr);
  zoom.SetZoomMode(PageZoomController::kDefault);
  EXPECT_EQ(zoom.GetZoomLevel(), 0);
}

// An observer may remove itself and others while it is told: the removed ones are skipped and
// the list is compacted once the notice is over.
TEST(PageZoomControllerTest, ObserversRemovedDuringANoticeAreSkipped) {
  PageZoomController zoom(nullptr);
  zoom.SetZoomMode(PageZoomController::kManual);
  Listener first, second, third;
  first.controller = &zoom;
  first.remove_on_change = &second;
  third.controller = &zoom;
  third.remove_on_change = &third;
  zoom.AddObserver(&first);
  zoom.AddObserver(&second);
  zoom.AddObserver(&third);
  zoom.SetZoomLevel(1);
  EXPECT_EQ(first.levels.size(), 1u);
  EXPECT_TRUE(second.levels.empty());
  EXPECT_EQ(third.levels.size(), 1u);
  EXPECT_FALSE(zoom.HasObserver(&second));
  EXPECT_FALSE(zoom.HasObserver(&third));
  first.remove_on_change = nullptr;
  zoom.SetZoomLevel(2);
  EXPECT_EQ(first.levels.size(), 2u);
  EXPECT_EQ(third.levels.size(), 1u);
}

}  // namespace
}  // namespace runtime_base
