/*
 * Checks TaskbarIntegration by sending toolbars, progress and overlays to a window made for each
 * test and reading back, through GetTaskbarWindowState, what its taskbar button then holds.
 * Callbacks made by Recorder append their number to the fixture's list through the file-level
 * pointer, so a test sees both which callbacks ran and in what order. Clicks arrive by calling
 * HandleButtonClick directly or through the window's Procedure, which needs routed set first. Live
 * counts of icons and taskbar list objects, taken before and after, show that nothing made on the
 * way is kept.
 */
#include "app/api/window/taskbar_integration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "gfx2d/bitmap.h"
#include "win/desktop/icons.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/taskbar_state.h"

namespace app {
namespace {

// What the clicks of a test ran, in order.
std::vector<int>* clicks = nullptr;

// The number is bound when the callback is made, but clicks is read when it runs, so the callback
// may run only between SetUp and TearDown, while the pointer is set.
NoArgumentScriptCallback Recorder(int which) {
  return base::BindRepeating([](int id) { clicks->push_back(id); }, which);
}

// The color goes into a premultiplied bitmap as it stands. The tests pass alpha 0xFF only, for
// which premultiplied and plain values are equal.
runtime_base::ImageValue SolidImage(int32_t width, int32_t height, uint32_t color) {
  gfx2d::Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = bitmap.GetRow32(y);
    for (int32_t x = 0; x < width; ++x) row[x] = color;
  }
  return runtime_base::ImageValue::FromBitmap(bitmap);
}

// At the call sites {} stands for no flag texts, an empty image or no callback, depending on its
// position.
TaskbarButtonSpec Spec(const std::string& caption, std::vector<std::string> modes,
                       runtime_base::ImageValue image, NoArgumentScriptCallback callback) {
  TaskbarButtonSpec spec;
  spec.caption = caption;
  spec.modes = std::move(modes);
  spec.image = std::move(image);
  spec.callback = std::move(callback);
  return spec;
}

// The window's procedure sends thumbnail clicks to the integration, as the host window does.
TaskbarIntegration* routed = nullptr;
// The loop that a routed click ends; null in tests that do not wait for one.
base::LoopRun* running = nullptr;

win::LRESULT Procedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                       win::LPARAM lparam) {
  // The notification code is in the high word and the button id in the low one. Id 40001 is above
  // the signed 16-bit maximum of 32767, so it is masked out and widened to int32_t, which keeps it
  // positive.
  if (message == win::kWmCommand && (wparam >> 16) == win::kThbnClicked && routed != nullptr) {
    routed->HandleButtonClick(static_cast<int32_t>(wparam & 0xFFFF));
    // Quits whatever HandleButtonClick answered, so a click that ran no callback shows up as a
    // wrong click list and not as a test that hangs.
    if (running != nullptr) running->Quit();
    return 0;
  }
  return win::DefWindowProcW(window, message, wparam, lparam);
}

class TaskbarIntegrationTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own fixture object, so the list starts out empty.
    clicks = &clicks_;
    win::WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &Procedure;
    window_class.lpszClassName = u"KilnTaskbarIntegrationTestClass";
    ASSERT_NE(win::RegisterClassExW(&window_class), 0);
    window_ = win::CreateWindowExW(0, u"KilnTaskbarIntegrationTestClass", u"Taskbar",
                                   win::kWsOverlappedWindow | win::kWsVisible, 0, 0, 300, 200,
                                   nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // The window goes before its class, because a class that still has windows cannot be
    // unregistered.
    win::DestroyWindow(window_);
    win::UnregisterClassW(u"KilnTaskbarIntegrationTestClass", nullptr);
    // Availability is a setting of the desktop, not of the fixture: without this, the test that
    // turns it off would make the later ones fail.
    win::SetTaskbarAvailable(true);
    clicks = nullptr;
    routed = nullptr;
    running = nullptr;
  }
  // Gives a snapshot that does not follow later calls, so tests take a new one after each change.
  win::TaskbarWindowState State() {
    win::TaskbarWindowState state;
    EXPECT_TRUE(win::GetTaskbarWindowState(window_, &state));
    return state;
  }

  win::HWND window_ = nullptr;
  std::vector<int> clicks_;
};

TEST_F(TaskbarIntegrationTest, ThreeSpecsShowThreeButtonsAndHideTheOtherFour) {
  TaskbarIntegration taskbar;
  // The three specs cover a button with everything set, one with nothing but a callback, and one
  // with a caption and a flag but no image.
  const std::vector<TaskbarButtonSpec> specs = {
      Spec("Play", {"dismissonclick", "nobackground"}, SolidImage(16, 16, 0xFFFF0000), Recorder(1)),
      Spec("", {}, runtime_base::ImageValue(), Recorder(2)),
      Spec("Stop", {"disabled"}, runtime_base::ImageValue(), Recorder(3))};
  ASSERT_TRUE(taskbar.SetThumbnailButtons(window_, specs));
  EXPECT_TRUE(taskbar.buttons_added());
  EXPECT_EQ(taskbar.buttons().size(), 3u);

  win::TaskbarWindowState state = State();
  ASSERT_TRUE(state.buttons_added);
  ASSERT_EQ(state.buttons.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(state.buttons[i].id, 40001u + i);
    EXPECT_EQ((state.buttons[i].flags & win::kThbfHidden) != 0, i >= 3);
  }
  // The mask says which fields of the button are filled in; this spec has flags, an image and a
  // caption, so three bits are expected.
  EXPECT_EQ(state.buttons[0].mask, win::kThbFlags | win::kThbIcon | win::kThbTooltip);
  EXPECT_EQ(state.buttons[0].flags, win::kThbfDismissOnClick | win::kThbfNoBackground);
  EXPECT_EQ(state.buttons[0].tip, u"Play");
  ASSERT_TRUE(state.buttons[0].icon.has_value());
  EXPECT_EQ(state.buttons[0].icon->width, 16);
  // An empty tooltip and an empty image set only the flags.
  EXPECT_EQ(state.buttons[1].mask, win::kThbFlags);
  EXPECT_EQ(state.buttons[1].flags, win::kThbfEnabled);
  EXPECT_EQ(state.buttons[2].flags, win::kThbfDisabled);

  // The lookup goes by callback alone and not by flags: 40003 is disabled and still runs its
  // callback when asked directly. 40004 is one of the hidden buttons that fill up the seven, so it
  // has no entry.
  EXPECT_TRUE(taskbar.HandleButtonClick(40003));
  EXPECT_TRUE(taskbar.HandleButtonClick(40001));
  EXPECT_FALSE(taskbar.HandleButtonClick(40004));
  EXPECT_EQ(clicks_, (std::vector<int>{3, 1}));

  // A second list updates the toolbar; buttons of the older list click nothing.
  clicks_.clear();
  ASSERT_TRUE(taskbar.SetThumbnailButtons(window_, {Spec("Next", {}, {}, Recorder(4))}));
  state = State();
  EXPECT_EQ(state.buttons[0].tip, u"Next");
  // 40002 was visible with the first list. The shorter list has to hide it, since the toolbar
  // keeps its seven buttons.
  EXPECT_NE(state.buttons[1].flags & win::kThbfHidden, 0u);
  EXPECT_FALSE(taskbar.HandleButtonClick(40003));
  EXPECT_TRUE(taskbar.HandleButtonClick(40001));
  EXPECT_EQ(clicks_, (std::vector<int>{4}));
}

TEST_F(TaskbarIntegrationTest, ABadSecondFlagTextSendsNothingAndKeepsOneCallback) {
  const int64_t icons = win::LiveIconCountForTesting();
  TaskbarIntegration taskbar;
  // The specs are worked through in order. The second one passes its first text and fails on
  // "Disabled", which differs from the accepted text only in case. By then the first callback is
  // stored, the second is not yet, and the third spec is never reached.
  const std::vector<TaskbarButtonSpec> specs = {
      Spec("One", {"hidden"}, SolidImage(8, 8, 0xFF00FF00), Recorder(1)),
      Spec("Two", {"noninteractive", "Disabled"}, {}, Recorder(2)),
      Spec("Three", {}, {}, Recorder(3))};
  EXPECT_FALSE(taskbar.SetThumbnailButtons(window_, specs));
  win::TaskbarWindowState state;
  // Either outcome means that no toolbar arrived: the desktop has no state for the window, or it
  // has one without buttons.
  EXPECT_TRUE(!win::GetTaskbarWindowState(window_, &state) || !state.buttons_added);
  EXPECT_FALSE(taskbar.buttons_added());
  EXPECT_TRUE(taskbar.buttons().empty());
  EXPECT_TRUE(taskbar.HandleButtonClick(40001));
  EXPECT_FALSE(taskbar.HandleButtonClick(40002));
  EXPECT_FALSE(taskbar.HandleButtonClick(40003));
  EXPECT_EQ(clicks_, (std::vector<int>{1}));
  // The icon made for the first button is not kept.
  EXPECT_EQ(win::LiveIconCountForTesting(), icons);

  // Over a toolbar already shown, a bad list leaves it as it was.
  ASSERT_TRUE(taskbar.SetThumbnailButtons(window_, {Spec("Kept", {}, {}, Recorder(4))}));
  // "dismiss" is only the beginning of "dismissonclick", so this also shows that a prefix does not
  // match.
  EXPECT_FALSE(taskbar.SetThumbnailButtons(window_, {Spec("Gone", {"dismiss"}, {}, {})}));
  EXPECT_EQ(State().buttons[0].tip, u"Kept");
  EXPECT_FALSE(taskbar.HandleButtonClick(40001));  // the map was emptied before the fault
}

TEST_F(TaskbarIntegrationTest, AThumbnailClickReachesTheFirstCallbackThroughTheWindow) {
  base::TaskLoop loop(base::TaskLoop::kTypeUi);
  base::LoopRun run;
  running = &run;
  TaskbarIntegration taskbar;
  // Both pointers must be set before the click: Procedure passes the command on to DefWindowProcW
  // without routed, and without running nothing would quit the loop below.
  routed = &taskbar;
  ASSERT_TRUE(taskbar.SetThumbnailButtons(
      window_, {Spec("First", {}, {}, Recorder(1)), Spec("Second", {}, {}, Recorder(2))}));
  ASSERT_TRUE(win::ClickThumbnailButton(window_, 40001));
  run.Run();
  EXPECT_EQ(clicks_, (std::vector<int>{1}));
}

TEST_F(TaskbarIntegrationTest, ALongTipIsCutTo259Units) {
  TaskbarIntegration taskbar;
  // The shell's tip field holds 260 UTF-16 units including the terminating zero, which leaves 259
  // for text. 300 units are cut to that, and exactly 259 pass whole.
  ASSERT_TRUE(taskbar.SetThumbnailButtons(window_, {Spec(std::string(300, 'a'), {}, {}, {})}));
  EXPECT_EQ(State().buttons[0].tip, std::u16string(259, u'a'));
  ASSERT_TRUE(taskbar.SetThumbnailButtons(window_, {Spec(std::string(259, 'b'), {}, {}, {})}));
  EXPECT_EQ(State().buttons[0].tip, std::u16string(259, u'b'));
}

TEST_F(TaskbarIntegrationTest, AButtonWithoutACallbackClicksNothing) {
  TaskbarIntegration taskbar;
  ASSERT_TRUE(taskbar.SetThumbnailButtons(window_, {Spec("Mute", {}, {}, {})}));
  EXPECT_FALSE(taskbar.HandleButtonClick(40001));
}

TEST_F(TaskbarIntegrationTest, ProgressCases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    double progress;
    int32_t mode;
    win::DWORD state;
    uint64_t completed;  // checked when the state shows a value
  };
  // The indeterminate test comes first, so NaN in mode 1 is indeterminate while NaN in mode 4 or 2
  // is no progress, and infinity overrides the error mode. The limit itself is still a value: 1.0
  // gives 100, and 1.0000001 is already above it. Values are truncated, not rounded: 0.257 gives
  // 25.7 and so 25, 0.999 gives 99. Modes without a meaning of their own, such as 7 and -3, count
  // as normal.
  const Case cases[] = {
      {0.5, 1, win::kTbpfIndeterminate, 0},
      {-1, 4, win::kTbpfNoProgress, 0},
      {0.25, 4, win::kTbpfNormal, 25},
      {0.257, 2, win::kTbpfError, 25},
      {0.5, 3, win::kTbpfPaused, 50},
      {1.0, 7, win::kTbpfNormal, 100},
      {0.999, -3, win::kTbpfNormal, 99},
      {0.0, 4, win::kTbpfNormal, 0},
      {1.0000001, 4, win::kTbpfIndeterminate, 0},
      {infinity, 2, win::kTbpfIndeterminate, 0},
      {0.7, 0, win::kTbpfNoProgress, 0},
      {-infinity, 3, win::kTbpfNoProgress, 0},
      {nan, 4, win::kTbpfNoProgress, 0},
      {nan, 2, win::kTbpfNoProgress, 0},
      {nan, 1, win::kTbpfIndeterminate, 0},
  };
  TaskbarIntegration taskbar;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.progress << " mode " << c.mode);
    // Start from a value that every case must replace or leave out.
    ASSERT_TRUE(taskbar.SetProgress(window_, 0.42, 4));
    ASSERT_TRUE(taskbar.SetProgress(window_, c.progress, c.mode));
    const win::TaskbarWindowState state = State();
    EXPECT_EQ(state.progress_state, c.state);
    if (c.state == win::kTbpfNormal || c.state == win::kTbpfError || c.state == win::kTbpfPaused) {
      EXPECT_EQ(state.progress_completed, c.completed);
      EXPECT_EQ(state.progress_total, 100u);
    }
    // Checked in every state, also where the value is not shown: an infinite or NaN progress must
    // not turn into a huge number, while the 42 from the call before may remain.
    EXPECT_LE(state.progress_completed, 100u);
  }
}

TEST_F(TaskbarIntegrationTest, TheOverlayIsSetAndRemoved) {
  const int64_t icons = win::LiveIconCountForTesting();
  TaskbarIntegration taskbar;
  // Width and height differ so that swapping them would be noticed.
  ASSERT_TRUE(taskbar.SetOverlayIcon(window_, SolidImage(12, 10, 0xFF0000FF), "Unread"));
  win::TaskbarWindowState state = State();
  ASSERT_TRUE(state.overlay_icon.has_value());
  EXPECT_EQ(state.overlay_icon->width, 12);
  EXPECT_EQ(state.overlay_icon->height, 10);
  EXPECT_EQ(state.overlay_description, u"Unread");
  EXPECT_EQ(win::LiveIconCountForTesting(), icons);  // the shell copied it; ours is gone

  // With an empty image the overlay is removed and the description is dropped too, so "ignored"
  // must not appear.
  ASSERT_TRUE(taskbar.SetOverlayIcon(window_, runtime_base::ImageValue(), "ignored"));
  state = State();
  EXPECT_FALSE(state.overlay_icon.has_value());
  EXPECT_EQ(state.overlay_description, u"");
}

TEST_F(TaskbarIntegrationTest, EnsureInitializedReleasesTheInterfaceItReplaces) {
  const int64_t live = win::LiveTaskbarListCountForTesting();
  {
    TaskbarIntegration taskbar;
    // Each call makes a new list object and releases the one before. With the two operations that
    // follow, six objects are made and only the last is still alive, hence live + 1; the
    // destructor releases that one at the end of the block.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(taskbar.EnsureInitialized());
    ASSERT_TRUE(taskbar.SetProgress(window_, 0.5, 4));
    ASSERT_TRUE(taskbar.SetOverlayIcon(window_, {}, ""));
    EXPECT_NE(taskbar.taskbar(), nullptr);
    EXPECT_EQ(win::LiveTaskbarListCountForTesting(), live + 1);
  }
  EXPECT_EQ(win::LiveTaskbarListCountForTesting(), live);
}

TEST_F(TaskbarIntegrationTest, WithoutATaskbarEveryOperationFails) {
  TaskbarIntegration taskbar;
  ASSERT_TRUE(taskbar.SetThumbnailButtons(window_, {Spec("Old", {}, {}, Recorder(1))}));
  const int64_t live = win::LiveTaskbarListCountForTesting();
  win::SetTaskbarAvailable(false);
  EXPECT_FALSE(taskbar.EnsureInitialized());
  EXPECT_EQ(taskbar.taskbar(), nullptr);
  // The earlier interface is released even though no new one takes its place, so the count drops
  // by one.
  EXPECT_EQ(win::LiveTaskbarListCountForTesting(), live - 1);
  // This fails before the callback map is emptied, unlike a bad flag text, which fails after it.
  // That is why 40001 still has a callback below.
  EXPECT_FALSE(taskbar.SetThumbnailButtons(window_, {Spec("New", {}, {}, Recorder(2))}));
  EXPECT_FALSE(taskbar.SetProgress(window_, 0.5, 4));
  EXPECT_FALSE(taskbar.SetProgress(window_, 0.5, 0));
  EXPECT_FALSE(taskbar.SetOverlayIcon(window_, SolidImage(4, 4, 0xFFFFFFFF), "x"));
  EXPECT_FALSE(taskbar.ReAddThumbnailButtons(window_));
  // The callbacks of the toolbar already shown stay: its buttons are still there.
  EXPECT_TRUE(taskbar.HandleButtonClick(40001));
  EXPECT_EQ(State().buttons[0].tip, u"Old");
  EXPECT_EQ(State().progress_state, win::kTbpfNoProgress);
}

TEST_F(TaskbarIntegrationTest, ANewTaskbarButtonGetsTheStoredToolbarAgain) {
  TaskbarIntegration taskbar;
  EXPECT_FALSE(taskbar.ReAddThumbnailButtons(window_));  // nothing was sent yet
  ASSERT_TRUE(taskbar.SetThumbnailButtons(window_, {Spec("Back", {}, {}, Recorder(1))}));
  ASSERT_TRUE(taskbar.EnsureInitialized());
  // Removing and adding the tab gives the window a new taskbar button without a toolbar. The
  // integration does not notice and still counts its buttons as added, so ReAddThumbnailButtons
  // has to clear that mark to add the toolbar instead of updating one that is gone.
  ASSERT_EQ(taskbar.taskbar()->DeleteTab(window_), win::kSOk);
  ASSERT_EQ(taskbar.taskbar()->AddTab(window_), win::kSOk);
  EXPECT_FALSE(State().buttons_added);
  ASSERT_TRUE(taskbar.ReAddThumbnailButtons(window_));
  const win::TaskbarWindowState state = State();
  ASSERT_EQ(state.buttons.size(), 7u);
  EXPECT_EQ(state.buttons[0].tip, u"Back");
  EXPECT_TRUE(taskbar.HandleButtonClick(40001));
}

}  // namespace
}  // namespace app
