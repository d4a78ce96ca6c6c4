/*
 * Tests the taskbar list object through its interfaces and reads the results back from the
 * desktop's per-window records. The fixture gives each test a fresh window and an initialised
 * object; a test makes a call, fetches the record through State and compares it. Within a test the
 * steps build on each other, so their order matters: icons are destroyed to show that copies were
 * taken, and windows to show that records and active handles go with them. The last test follows a
 * toolbar button's click as far as the window's message queue.
 */
#include "win/shell/taskbar_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "win/desktop/desktop_snapshot.h"
#include "win/desktop/icons.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/test/plain_window_procedure.h"

namespace win {
namespace {

THUMBBUTTON Button(UINT id, DWORD mask, DWORD flags, const std::u16string& tip = u"",
                   HICON icon = nullptr) {
  // Zeroed first, so units of the tip that are not written act as its terminator.
  THUMBBUTTON button = {};
  button.iId = id;
  button.dwMask = mask;
  button.dwFlags = flags;
  button.hIcon = icon;
  // The bound is the whole array, so a tip of 300 units fills all 260 and leaves no terminator;
  // the toolbar test relies on that.
  for (std::size_t i = 0; i < tip.size() && i < kThumbButtonTipUnits; ++i) button.szTip[i] = tip[i];
  return button;
}

class TaskbarListTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &PlainProcedure;
    window_class.lpszClassName = u"KilnTaskbarListTestClass";
    ASSERT_NE(RegisterClassExW(&window_class), 0);
    window_ = CreateWindowExW(0, u"KilnTaskbarListTestClass", u"a", kWsOverlappedWindow, 0, 0, 100,
                              100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(CoCreateInstance(kClsidTaskbarList, nullptr, kClsctxInprocServer, kIidITaskbarList3,
                               reinterpret_cast<void**>(&taskbar_)),
              kSOk);
    ASSERT_EQ(taskbar_->HrInit(), kSOk);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a failed assertion in SetUp, so the object may still be
    // null here.
    if (taskbar_ != nullptr) taskbar_->Release();
    // A test may have destroyed the window itself. The window goes before its class because
    // Windows does not unregister a class that still has windows.
    if (IsWindow(window_)) DestroyWindow(window_);
    UnregisterClassW(u"KilnTaskbarListTestClass", nullptr);
    // Availability outlives the fixture, so it is put back here in case a test ended while it was
    // off; otherwise later tests could not create their object.
    SetTaskbarAvailable(true);
  }
  // Reports a failure when the window has no record, so tests that expect none call
  // GetTaskbarWindowState directly.
  TaskbarWindowState State() {
    TaskbarWindowState state;
    EXPECT_TRUE(GetTaskbarWindowState(window_, &state));
    return state;
  }

  HWND window_ = nullptr;
  ITaskbarList3* taskbar_ = nullptr;
};

TEST_F(TaskbarListTest, InterfacesHrInitAndOneTaskbarForEveryObject) {
  ITaskbarList* plain = nullptr;
  ASSERT_EQ(taskbar_->QueryInterface(kIidITaskbarList, reinterpret_cast<void**>(&plain)), kSOk);
  ITaskbarList2* second = nullptr;
  ASSERT_EQ(plain->QueryInterface(kIidITaskbarList2, reinterpret_cast<void**>(&second)), kSOk);
  constexpr IID kOther = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
  // Starts as a non-null pointer so that the null check below proves the failed query cleared it.
  void* other = &plain;
  EXPECT_EQ(plain->QueryInterface(kOther, &other), kENoInterface);
  EXPECT_EQ(other, nullptr);
  // Each successful query added a reference, and both must be given back before the fixture's own
  // Release can end the object.
  second->Release();
  plain->Release();

  // Nothing is recorded for a window the taskbar was never told of.
  TaskbarWindowState state;
  EXPECT_FALSE(GetTaskbarWindowState(window_, &state));

  // The fixture's object is already counted, so the checks compare with this starting value rather
  // than with 0.
  const std::int64_t live = LiveTaskbarListCountForTesting();
  ITaskbarList3* fresh = nullptr;
  ASSERT_EQ(CreateTaskbarListObject(kIidITaskbarList3, reinterpret_cast<void**>(&fresh)), kSOk);
  EXPECT_EQ(LiveTaskbarListCountForTesting(), live + 1);
  EXPECT_EQ(fresh->SetProgressState(window_, kTbpfPaused), kEFail);
  // The count and the array are bad as well, yet kEFail is expected: a missing HrInit is reported
  // ahead of bad arguments.
  EXPECT_EQ(fresh->ThumbBarAddButtons(window_, 0, nullptr), kEFail);
  // The refused calls must not have made a record either, since the flag is tested before the
  // desktop is reached.
  EXPECT_FALSE(GetTaskbarWindowState(window_, &state));
  ASSERT_EQ(fresh->HrInit(), kSOk);
  EXPECT_EQ(fresh->SetProgressState(window_, kTbpfPaused), kSOk);
  fresh->Release();
  EXPECT_EQ(LiveTaskbarListCountForTesting(), live);
  // The paused state was set by the object just released and the value comes from the fixture's
  // object; finding both in one record shows that objects share it.
  EXPECT_EQ(taskbar_->SetProgressValue(window_, 30, 100), kSOk);
  state = State();
  EXPECT_EQ(state.progress_state, kTbpfPaused);
  EXPECT_EQ(state.progress_completed, 30u);

  SetTaskbarAvailable(false);
  // A non-null filler that is never used as an object; the failed creation must overwrite it with
  // null.
  fresh = reinterpret_cast<ITaskbarList3*>(&state);
  EXPECT_EQ(CoCreateInstance(kClsidTaskbarList, nullptr, kClsctxInprocServer, kIidITaskbarList3,
                             reinterpret_cast<void**>(&fresh)),
            kRegdbEClassNotReg);
  EXPECT_EQ(fresh, nullptr);
  SetTaskbarAvailable(true);
}

TEST_F(TaskbarListTest, TheToolbarIsAddedOnceAndUpdatedByIdAndMask) {
  std::vector<std::uint32_t> red(16 * 16, 0xFFFF0000);
  HICON icon = CreateIconFromPixels(16, 16, red.data());
  ASSERT_NE(icon, nullptr);
  // A tip that fills the record with no terminator keeps its first 259 units.
  const std::u16string long_tip(300, u'x');
  // The three buttons cover all kept parts at once, flags alone, and an icon bit with a null
  // handle.
  THUMBBUTTON buttons[3] = {
      Button(40001, kThbFlags | kThbTooltip | kThbIcon, kThbfDismissOnClick, long_tip, icon),
      Button(40002, kThbFlags, kThbfHidden),
      Button(40003, kThbFlags | kThbIcon, kThbfEnabled, u"", nullptr)};
  ASSERT_EQ(taskbar_->ThumbBarAddButtons(window_, 3, buttons), kSOk);
  DestroyIcon(icon);  // the taskbar keeps its own copy

  TaskbarWindowState state = State();
  ASSERT_TRUE(state.buttons_added);
  ASSERT_EQ(state.buttons.size(), 3u);
  EXPECT_EQ(state.buttons[0].id, 40001u);
  EXPECT_EQ(state.buttons[0].mask, kThbFlags | kThbTooltip | kThbIcon);
  EXPECT_EQ(state.buttons[0].flags, kThbfDismissOnClick);
  EXPECT_EQ(state.buttons[0].tip, std::u16string(259, u'x'));
  ASSERT_TRUE(state.buttons[0].icon.has_value());
  EXPECT_EQ(state.buttons[0].icon->width, 16);
  EXPECT_EQ(state.buttons[0].icon->digest, DigestIconPixels(red.data(), red.size()));
  // One pixel fewer must give another digest, so the equality above cannot come from a digest that
  // ignores its input.
  EXPECT_NE(state.buttons[0].icon->digest, DigestIconPixels(red.data(), red.size() - 1));
  EXPECT_EQ(state.buttons[1].flags, kThbfHidden);
  // The icon bit was set with a null handle, which gives a button without an icon and not an
  // error.
  EXPECT_FALSE(state.buttons[2].icon.has_value());

  // The shell takes a toolbar once per window.
  EXPECT_EQ(taskbar_->ThumbBarAddButtons(window_, 3, buttons), kEFail);

  // An update changes only what its mask names, and only when every id is known.
  THUMBBUTTON update[2] = {Button(40002, kThbFlags, kThbfDisabled),
                           Button(40001, kThbTooltip, kThbfHidden, u"Play")};
  // The entries are in the reverse order of the toolbar, so they must be matched by id and not by
  // position. The second one also carries kThbfHidden without the flags bit, which must be
  // ignored.
  ASSERT_EQ(taskbar_->ThumbBarUpdateButtons(window_, 2, update), kSOk);
  state = State();
  EXPECT_EQ(state.buttons[1].flags, kThbfDisabled);
  EXPECT_EQ(state.buttons[0].tip, u"Play");
  EXPECT_EQ(state.buttons[0].flags, kThbfDismissOnClick);
  EXPECT_TRUE(state.buttons[0].icon.has_value());
  // The first id is known and the second is not. The call must fail as a whole, so button 40003
  // keeps kThbfEnabled.
  THUMBBUTTON unknown[2] = {Button(40003, kThbFlags, kThbfHidden), Button(40009, kThbFlags, 0)};
  EXPECT_EQ(taskbar_->ThumbBarUpdateButtons(window_, 2, unknown), kEInvalidArg);
  EXPECT_EQ(State().buttons[2].flags, kThbfEnabled);

  // Zeroed buttons are enough, because a count of 8 is refused before any id is looked up.
  THUMBBUTTON eight[8] = {};
  EXPECT_EQ(taskbar_->ThumbBarUpdateButtons(window_, 8, eight), kEInvalidArg);
  EXPECT_EQ(taskbar_->ThumbBarSetImageList(window_, nullptr), kENotImpl);

  // A taskbar button made anew has no toolbar and takes one again.
  ASSERT_EQ(taskbar_->SetProgressState(window_, kTbpfError), kSOk);
  // The error state set just before makes the later check for kTbpfNoProgress meaningful: deleting
  // the tab must clear progress as well as the toolbar.
  ASSERT_EQ(taskbar_->DeleteTab(window_), kSOk);
  state = State();
  EXPECT_FALSE(state.buttons_added);
  EXPECT_TRUE(state.buttons.empty());
  EXPECT_EQ(state.progress_state, kTbpfNoProgress);
  ASSERT_EQ(taskbar_->AddTab(window_), kSOk);
  // Id 40001 was known before the tab was deleted; now the missing toolbar is reported, as it
  // would be for a window that never had one.
  EXPECT_EQ(taskbar_->ThumbBarUpdateButtons(window_, 1, buttons), kEFail);
  // The first button still carries the handle of the destroyed icon, which counts as no icon and
  // does not stop the add.
  EXPECT_EQ(taskbar_->ThumbBarAddButtons(window_, 1, buttons), kSOk);
  EXPECT_EQ(State().buttons.size(), 1u);
}

TEST_F(TaskbarListTest, UpdatesNeedAnAddedToolbarAndAddsTakeOneToSeven) {
  THUMBBUTTON eight[8] = {};
  for (UINT i = 0; i < 8; ++i) eight[i] = Button(40001 + i, kThbFlags, 0);
  // The count and array are good here, so kEFail comes from the toolbar that was never added.
  EXPECT_EQ(taskbar_->ThumbBarUpdateButtons(window_, 1, eight), kEFail);
  EXPECT_EQ(taskbar_->ThumbBarAddButtons(window_, 8, eight), kEInvalidArg);
  EXPECT_EQ(taskbar_->ThumbBarAddButtons(window_, 0, eight), kEInvalidArg);
  EXPECT_EQ(taskbar_->ThumbBarAddButtons(window_, 1, nullptr), kEInvalidArg);
  TaskbarWindowState state;
  // The failed update may have made an empty record on its way, so both no record and a record
  // without a toolbar are accepted.
  EXPECT_TRUE(!GetTaskbarWindowState(window_, &state) || !state.buttons_added);
  // Seven is the upper limit, and the refused attempts above must not have used up the one add.
  EXPECT_EQ(taskbar_->ThumbBarAddButtons(window_, 7, eight), kSOk);
  EXPECT_EQ(State().buttons.size(), 7u);
}

TEST_F(TaskbarListTest, ProgressStatesAndValues) {
  // One call and the full progress record expected after it. The steps share one window, so each
  // starts from what the step before left; moving a row changes what the next ones should expect.
  struct Step {
    const char* what;
    bool value;  // SetProgressValue(first, second), else SetProgressState(first)
    // The second number is used only by value steps; state steps leave it at 0.
    ULONGLONG first, second;
    HRESULT result;
    DWORD state;
    ULONGLONG completed, total;
  };
  const Step steps[] = {
      {"a value from no progress shows normal", true, 25, 100, kSOk, kTbpfNormal, 25, 100},
      {"a paused indicator stays paused", false, kTbpfPaused, 0, kSOk, kTbpfPaused, 25, 100},
      {"values keep a paused state", true, 50, 200, kSOk, kTbpfPaused, 50, 200},
      {"completed past the total is cut", true, 500, 200, kSOk, kTbpfPaused, 200, 200},
      {"a total of 0 is refused", true, 1, 0, kEInvalidArg, kTbpfPaused, 200, 200},
      {"an unknown state is refused", false, 3, 0, kEInvalidArg, kTbpfPaused, 200, 200},
      {"indeterminate", false, kTbpfIndeterminate, 0, kSOk, kTbpfIndeterminate, 200, 200},
      {"a value ends indeterminate", true, 10, 100, kSOk, kTbpfNormal, 10, 100},
      {"error", false, kTbpfError, 0, kSOk, kTbpfError, 10, 100},
      {"no progress", false, kTbpfNoProgress, 0, kSOk, kTbpfNoProgress, 10, 100},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const HRESULT result =
        step.value ? taskbar_->SetProgressValue(window_, step.first, step.second)
                   : taskbar_->SetProgressState(window_, static_cast<DWORD>(step.first));
    EXPECT_EQ(result, step.result);
    // Read after refused steps too, to show that they change nothing: after the total of 0 the
    // record still says 200 of 200 and paused.
    const TaskbarWindowState state = State();
    EXPECT_EQ(state.progress_state, step.state);
    EXPECT_EQ(state.progress_completed, step.completed);
    EXPECT_EQ(state.progress_total, step.total);
  }
}

TEST_F(TaskbarListTest, TabOverlayClipAndTooltipAreKeptAndCleared) {
  // The window has no record yet; deleting its tab makes one, so State can read it on the next
  // line.
  EXPECT_EQ(taskbar_->DeleteTab(window_), kSOk);
  EXPECT_FALSE(State().tab_present);
  EXPECT_EQ(taskbar_->AddTab(window_), kSOk);
  EXPECT_TRUE(State().tab_present);
  EXPECT_EQ(taskbar_->ActivateTab(window_), kSOk);
  EXPECT_EQ(GetTaskbarActiveTab(), window_);
  EXPECT_EQ(taskbar_->SetActiveAlt(window_), kSOk);
  EXPECT_EQ(GetTaskbarActiveAlt(), window_);
  EXPECT_EQ(taskbar_->MarkFullscreenWindow(window_, 1), kSOk);
  EXPECT_TRUE(State().marked_fullscreen);

  // Width and height differ so that swapping them would show in the checks below.
  std::vector<std::uint32_t> pixels(8 * 4, 0xFF00FF00);
  HICON icon = CreateIconFromPixels(8, 4, pixels.data());
  EXPECT_EQ(taskbar_->SetOverlayIcon(window_, icon, u"Busy"), kSOk);
  // The overlay must outlast its icon. The variable keeps the dead handle, which is passed again
  // further down.
  DestroyIcon(icon);
  RECT clip = {10, 20, 60, 80};
  EXPECT_EQ(taskbar_->SetThumbnailClip(window_, &clip), kSOk);
  EXPECT_EQ(taskbar_->SetThumbnailTooltip(window_, u"Downloads"), kSOk);
  TaskbarWindowState state = State();
  ASSERT_TRUE(state.overlay_icon.has_value());
  EXPECT_EQ(state.overlay_icon->width, 8);
  EXPECT_EQ(state.overlay_icon->height, 4);
  EXPECT_EQ(state.overlay_description, u"Busy");
  ASSERT_TRUE(state.thumbnail_clip.has_value());
  EXPECT_EQ(state.thumbnail_clip->right, 60);
  EXPECT_EQ(state.thumbnail_tooltip, u"Downloads");

  // The snapshot carries the same record.
  bool found = false;
  for (const WindowSnapshot& window : GetDesktopSnapshot().windows) {
    if (window.window != window_) continue;
    found = true;
    ASSERT_TRUE(window.taskbar.has_value());
    EXPECT_EQ(window.taskbar->overlay_description, u"Busy");
  }
  // Without this the loop could match no window and the test would pass having checked nothing.
  EXPECT_TRUE(found);

  // A destroyed handle is no icon: the overlay goes, its description with it.
  EXPECT_EQ(taskbar_->SetOverlayIcon(window_, icon, u"Stale"), kSOk);
  EXPECT_EQ(taskbar_->SetThumbnailClip(window_, nullptr), kSOk);
  EXPECT_EQ(taskbar_->SetThumbnailTooltip(window_, nullptr), kSOk);
  state = State();
  EXPECT_FALSE(state.overlay_icon.has_value());
  // A text was passed along with the dead handle, so an empty description shows that it is dropped
  // when there is no icon.
  EXPECT_EQ(state.overlay_description, u"");
  EXPECT_FALSE(state.thumbnail_clip.has_value());
  EXPECT_FALSE(state.thumbnail_tooltip.has_value());
  EXPECT_EQ(taskbar_->RegisterTab(window_, window_), kENotImpl);

  // The record goes with the window.
  DestroyWindow(window_);
  EXPECT_FALSE(GetTaskbarWindowState(window_, &state));
  // The getter checks that the stored handle is still a window, so the tab activated above now
  // reads as null.
  EXPECT_EQ(GetTaskbarActiveTab(), nullptr);
}

TEST_F(TaskbarListTest, EveryCallOnAWindowThatIsNotLiveIsAnInvalidArgument) {
  // Made and destroyed to get a handle that was once good, a different case from the null handle
  // tried beside it.
  HWND dead = CreateWindowExW(0, u"KilnTaskbarListTestClass", u"b", 0, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(dead, nullptr);
  DestroyWindow(dead);
  THUMBBUTTON button = Button(40001, kThbFlags, 0);
  RECT clip = {0, 0, 1, 1};
  // Each entry wraps one call so that the loop can try it on both handles. The arguments are
  // otherwise good, except for the total of 0, where a bad window and a bad argument give the same
  // answer.
  const std::vector<std::pair<const char*, std::function<HRESULT(HWND)>>> calls = {
      {"AddTab", [&](HWND w) { return taskbar_->AddTab(w); }},
      {"DeleteTab", [&](HWND w) { return taskbar_->DeleteTab(w); }},
      {"ActivateTab", [&](HWND w) { return taskbar_->ActivateTab(w); }},
      {"SetActiveAlt", [&](HWND w) { return taskbar_->SetActiveAlt(w); }},
      {"MarkFullscreenWindow", [&](HWND w) { return taskbar_->MarkFullscreenWindow(w, 1); }},
      {"SetProgressValue", [&](HWND w) { return taskbar_->SetProgressValue(w, 1, 2); }},
      {"SetProgressValue of 0", [&](HWND w) { return taskbar_->SetProgressValue(w, 1, 0); }},
      {"SetProgressState", [&](HWND w) { return taskbar_->SetProgressState(w, kTbpfError); }},
      {"ThumbBarAddButtons", [&](HWND w) { return taskbar_->ThumbBarAddButtons(w, 1, &button); }},
      {"ThumbBarUpdateButtons",
       [&](HWND w) { return taskbar_->ThumbBarUpdateButtons(w, 1, &button); }},
      {"SetOverlayIcon", [&](HWND w) { return taskbar_->SetOverlayIcon(w, nullptr, u"x"); }},
      {"SetThumbnailTooltip", [&](HWND w) { return taskbar_->SetThumbnailTooltip(w, u"x"); }},
      {"SetThumbnailClip", [&](HWND w) { return taskbar_->SetThumbnailClip(w, &clip); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call(dead), kEInvalidArg);
    EXPECT_EQ(call(nullptr), kEInvalidArg);
  }
  // ActivateTab was among the refused calls, so no active tab may be seen afterwards.
  EXPECT_EQ(GetTaskbarActiveTab(), nullptr);
}

TEST_F(TaskbarListTest, AClickPostsTheCommandOfAClickableButton) {
  EXPECT_FALSE(ClickThumbnailButton(window_, 40001));  // no toolbar yet
  // The buttons differ only in id and flags: the first must take a click in spite of its two
  // flags, while hidden, disabled and non-interactive each block it.
  THUMBBUTTON buttons[4] = {Button(40001, kThbFlags, kThbfDismissOnClick | kThbfNoBackground),
                            Button(40002, kThbFlags, kThbfHidden),
                            Button(40003, kThbFlags, kThbfDisabled),
                            Button(40004, kThbFlags, kThbfNonInteractive)};
  ASSERT_EQ(taskbar_->ThumbBarAddButtons(window_, 4, buttons), kSOk);
  // The last id, 40009, is not in the toolbar at all and must be refused like the blocked ones.
  for (UINT id : {40002u, 40003u, 40004u, 40009u}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(ClickThumbnailButton(window_, id));
  }
  MSG message;
  // Checked before the good click, so a command posted by a refused one cannot be mistaken for the
  // expected message.
  EXPECT_FALSE(PeekMessageW(&message, window_, kWmCommand, kWmCommand, kPmRemove));
  ASSERT_TRUE(ClickThumbnailButton(window_, 40001));
  ASSERT_TRUE(PeekMessageW(&message, window_, kWmCommand, kWmCommand, kPmRemove));
  // The high word holds 0x1800 and the low word the button's id: 40001 is 0x9C41, so the whole
  // value is 0x18009C41.
  EXPECT_EQ(message.wParam, (WPARAM{0x1800} << 16) | 40001);
  EXPECT_EQ(message.lParam, reinterpret_cast<LPARAM>(window_));
}

}  // namespace
}  // namespace win
