/*
 * Runs the settings class against a real preference store in a temporary folder. Each test opens
 * its store through the fixture and wraps it in a settings object that borrows it. The restart
 * test closes the first store, which lets its posted writes finish, before it opens a second one
 * on the same folder. The registration test also checks that the registered defaults agree with
 * what an empty store reads.
 */
#include "app/services/inspection/inspection_front_end_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/files/temporary_directory.h"
#include "base/tasks/task_loop.h"

namespace app {
namespace {

// The loop and the folder belong to the fixture and the store to the test body, so both outlive
// every store a test opens.
class InspectionFrontEndSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.CreateUnique()); }
  std::unique_ptr<PartitionPreferences> Open() {
    return std::make_unique<PartitionPreferences>(folder_.path(), loop_.task_runner());
  }
  // Closes the store (which writes it) and runs the posted writes, as an application that quits.
  void Close(std::unique_ptr<PartitionPreferences> prefs) {
    prefs.reset();
    base::LoopRun run;
    // Asked for before Run, so that Run returns once the queued writes are done instead of waiting
    // for more work.
    run.StopWhenIdle();
    run.Run();
  }

  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  base::TemporaryDirectory folder_;
  // Two displays side by side, sharing the edge x = 1920. A corner exactly there is inside
  // neither: it is not left of the first one's right edge, nor right of the second one's left
  // edge.
  const std::vector<FrontEndRect> displays_ = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
};

TEST_F(InspectionFrontEndSettingsTest, StoredBoundsAreRepairedAndPlaced) {
  struct Case {
    FrontEndRect stored;
    FrontEndRect read;
  } cases[] = {
      {{10, 20, 50, 50}, {10, 20, 800, 600}},  // too small: the default size
      {{10, 20, 1000, 700}, {10, 20, 1000, 700}},
      {{0, 20, 1000, 700}, {460, 190, 1000, 700}},     // on the left edge: centred
      {{10, 0, 1000, 700}, {460, 190, 1000, 700}},     // on the top edge: centred
      {{1930, 5, 400, 300}, {1930, 5, 400, 300}},      // inside the second display
      {{-500, -500, 400, 300}, {760, 390, 400, 300}},  // off every display
      {{10, 10, -5, 300}, {10, 10, 800, 600}},
  };
  auto prefs = Open();
  InspectionFrontEndSettings settings(prefs.get());
  // Each case overwrites the bounds of the one before. SaveWindowBounds stores them unrepaired, so
  // the expected change comes from the read. Centring uses displays_[0]: 400 x 300 lands at 1520 /
  // 2 = 760 and 780 / 2 = 390.
  for (const Case& c : cases) {
    settings.SaveWindowBounds(c.stored);
    EXPECT_EQ(settings.ReadWindowBounds(displays_, 0), c.read)
        << c.stored.x << "," << c.stored.y << " " << c.stored.width << "x" << c.stored.height;
  }
  // Missing or mistyped entries take their defaults.
  prefs->SetValue(kInspectionBoundsKey, base::Value("not a rectangle"));
  // The default 800 x 600 at 0, 0 touches the first display's corner, so it is centred: (1920 -
  // 800) / 2 = 560 and (1080 - 600) / 2 = 240.
  EXPECT_EQ(settings.ReadWindowBounds(displays_, 0), (FrontEndRect{560, 240, 800, 600}));
}

TEST_F(InspectionFrontEndSettingsTest, ZoomMovesBetweenPresetsAndStopsAtTheEnds) {
  auto prefs = Open();
  InspectionFrontEndSettings settings(prefs.get());
  EXPECT_EQ(settings.GetZoomLevel(), 0);
  const double level = settings.ZoomIn();  // 110 %
  EXPECT_NEAR(std::pow(1.2, level), 1.1, 1e-9);
  // Twenty steps exceed the 15 between the lowest and highest of the 16 presets, so both loops run
  // on past an end and show that the level holds there.
  for (int i = 0; i < 20; ++i) settings.ZoomIn();
  EXPECT_NEAR(std::pow(1.2, settings.GetZoomLevel()), 4.0, 1e-9);
  for (int i = 0; i < 20; ++i) settings.ZoomOut();
  EXPECT_NEAR(std::pow(1.2, settings.GetZoomLevel()), 0.25, 1e-9);
  // A level, not a factor: 1.2 to the power 0.3 is about 1.056, between the presets 1.0 and 1.1.
  // Both steps must return it unchanged.
  settings.SetZoomLevel(0.3);  // matches no preset
  EXPECT_EQ(settings.ZoomIn(), 0.3);
  EXPECT_EQ(settings.ZoomOut(), 0.3);
  EXPECT_EQ(settings.ResetZoom(), 0);
}

TEST_F(InspectionFrontEndSettingsTest, BoundsZoomAndSettingsSurviveARestart) {
  {
    auto prefs = Open();
    InspectionFrontEndSettings settings(prefs.get());
    // Large enough and strictly inside the first display, so the read after the restart needs no
    // repair and must give the same numbers.
    settings.SaveWindowBounds({100, 120, 900, 640});
    settings.ZoomIn();
    settings.SetSetting(kDockStateSetting, "bottom");
    // The dot checks that the name is stored as one key and not as a path into a nested
    // dictionary.
    settings.SetSetting("panel.width", "320");
    settings.SetSetting("gone", "1");
    settings.RemoveSetting("gone");
    // `settings` still points at the store destroyed here, so nothing in this block may use it
    // afterwards.
    Close(std::move(prefs));
  }
  auto prefs = Open();
  InspectionFrontEndSettings settings(prefs.get());
  EXPECT_EQ(settings.ReadWindowBounds(displays_, 0), (FrontEndRect{100, 120, 900, 640}));
  EXPECT_NEAR(std::pow(1.2, settings.GetZoomLevel()), 1.1, 1e-9);
  EXPECT_EQ(settings.DockState(), "bottom");
  std::string width;
  EXPECT_TRUE(settings.GetSettings().LookupStringForKey("panel.width", &width));
  EXPECT_EQ(width, "320");
  EXPECT_FALSE(settings.GetSettings().ContainsKey("gone"));
  settings.ClearSettings();
  EXPECT_TRUE(settings.GetSettings().empty());
}

// Added as a registration function, the keys reach every partition's registry with their
// defaults; a store that has none of them reads those same defaults.
TEST_F(InspectionFrontEndSettingsTest, EveryPartitionRegistersTheKeysWithTheirDefaults) {
  AddPreferenceRegistrationFunction(&RegisterInspectionFrontEndPreferences);
  PreferenceRegistry registry;
  RunPreferenceRegistrationFunctions(&registry);
  // The list of functions is shared by the process, so the entry is taken out again before other
  // tests run.
  RemovePreferenceRegistrationFunction(&RegisterInspectionFrontEndPreferences);
  ASSERT_NE(registry.GetDefault(kInspectionBoundsKey), nullptr);
  ASSERT_NE(registry.GetDefault(kInspectionZoomKey), nullptr);
  ASSERT_NE(registry.GetDefault(kInspectionSettingsKey), nullptr);
  EXPECT_TRUE(registry.GetDefault(kInspectionSettingsKey)->is_dictionary());
  // Starts at 1 so that a 0 below can only come from the registered value.
  double zoom = 1;
  EXPECT_TRUE(registry.GetDefault(kInspectionZoomKey)->AsDouble(&zoom));
  EXPECT_EQ(zoom, 0);
  const base::ValueDictionary* bounds = nullptr;
  ASSERT_TRUE(registry.GetDefault(kInspectionBoundsKey)->AsDictionary(&bounds));
  int32_t width = 0, height = 0;
  EXPECT_TRUE(bounds->LookupIntegerForKey("width", &width));
  EXPECT_TRUE(bounds->LookupIntegerForKey("height", &height));
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);

  auto prefs = Open();
  InspectionFrontEndSettings settings(prefs.get());
  // With no displays there is nothing to centre on, so the default rectangle keeps its origin.
  EXPECT_EQ(settings.ReadWindowBounds({}, 0), (FrontEndRect{0, 0, 800, 600}));
  EXPECT_EQ(settings.GetZoomLevel(), 0);
  EXPECT_TRUE(settings.GetSettings().empty());
}

}  // namespace
}  // namespace app
