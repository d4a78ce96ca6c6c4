/*
 * Exercises the headless desktop through its public calls: window activation, message order,
 * z-order, maximizing and restoring, scale changes, monitor lookups and frame sizes. Window tests
 * run on a fixture that registers a class with StateProcedure, creates windows through Make and
 * destroys them in TearDown. While `seen` points at a test's local vector, the procedure appends
 * the messages Recorded accepts, so a test switches recording on just around the call it measures.
 * The monitor layout is shared by the whole desktop, so tests that change it put the default back,
 * through TearDown or by hand.
 */
#include "win/desktop/window_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "win/desktop/monitors.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/system_metrics.h"

namespace win {
namespace {

// One recorded message. The lparam is left out because for some messages it points to data that is
// valid only during the call; the DPI rectangle is copied to `suggested` instead.
struct Seen {
  HWND window;
  UINT message;
  WPARAM wparam;
};
// Null means recording is off. It points at a vector local to a test, so it must go back to null
// before that vector dies.
std::vector<Seen>* seen = nullptr;
// Copy of the rectangle that came with the latest kWmDpiChanged.
RECT suggested = {};

// Messages worth checking the order of.
bool Recorded(UINT message) {
  // Tests compare exact message counts and indexes, so adding a message here shifts their expected
  // lists. kWmNcActivate is not accepted, which is why the activation test does not list it.
  return message == kWmGetMinMaxInfo || message == kWmMove || message == kWmSize ||
         message == kWmShowWindow || message == kWmActivate || message == kWmSetFocus ||
         message == kWmKillFocus || message == kWmDpiChanged;
}

LRESULT StateProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Recorded before the default handling, so messages sent from within that handling land after
  // this one.
  if (seen != nullptr && Recorded(message)) seen->push_back({window, message, wparam});
  if (message == kWmDpiChanged) suggested = *reinterpret_cast<const RECT*>(lparam);
  return DefWindowProcW(window, message, wparam, lparam);
}

class WindowStateTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &StateProcedure;
    window_class.lpszClassName = u"KilnWindowStateTestClass";
    atom_ = RegisterClassExW(&window_class);
    // A fatal failure here makes gtest skip the test body, so no window is made from a class that
    // was not registered.
    ASSERT_NE(atom_, 0);
  }
  void TearDown() override {
    // A failed ASSERT can leave a test while recording is still on. Clearing the pointer first
    // keeps the messages sent by DestroyWindow below from being appended to a vector that no
    // longer exists.
    seen = nullptr;
    // Windows go before their class, since Win32 refuses to unregister a class that still has
    // windows. Some handles here may already be dead, destroyed by the test or along with their
    // owner, so the result is ignored.
    for (HWND window : made_) DestroyWindow(window);
    UnregisterClassW(MakeIntAtom(atom_), nullptr);
    SetDesktopMonitors(DefaultMonitors());
  }

  // Takes edges, not a size: the default bounds give a window 400 wide and 300 high at 100, 100.
  // With kWsVisible in the style, the new window also takes activation if it can.
  HWND Make(DWORD style, DWORD ex_style = 0, HWND owner = nullptr,
            RECT bounds = {100, 100, 500, 400}) {
    HWND window =
        CreateWindowExW(ex_style, MakeIntAtom(atom_), u"state", style, bounds.left, bounds.top,
                        RectWidth(bounds), RectHeight(bounds), owner, nullptr, nullptr, nullptr);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so do
    // not compile in a function that returns one.
    EXPECT_NE(window, nullptr);
    made_.push_back(window);
    return window;
  }

  // The z-order of this test's windows, top first.
  std::vector<HWND> Order() const {
    std::vector<HWND> order;
    for (HWND window : GetWindowsInZOrder()) {
      // Windows not made by this test are skipped, so others on the desktop cannot disturb the
      // comparison.
      if (std::count(made_.begin(), made_.end(), window) != 0) order.push_back(window);
    }
    return order;
  }

  ATOM atom_ = 0;
  std::vector<HWND> made_;
};

constexpr DWORD kShown = kWsOverlappedWindow | kWsVisible;

TEST_F(WindowStateTest, ShowingActivatesAndActivationPassesToTheOwnerThenTheNextDown) {
  HWND bottom = Make(kShown);
  HWND owner = Make(kShown);
  HWND owned = Make(kShown, 0, owner);
  EXPECT_EQ(GetActiveWindow(), owned);
  EXPECT_EQ(GetForegroundWindow(), owned);
  EXPECT_EQ(GetFocus(), owned);
  EXPECT_EQ(GetWindow(owned, kGwOwner), owner);

  // The owned window goes: its owner takes over.
  ShowWindow(owned, kSwHide);
  EXPECT_EQ(GetActiveWindow(), owner);
  // The owner is disabled: the next window down that can take it.
  EnableWindow(owner, 0);
  EXPECT_EQ(GetActiveWindow(), bottom);
  // A disabled window, a hidden one and a no-activate one cannot be activated.
  EXPECT_EQ(SetActiveWindow(owner), nullptr);
  EXPECT_EQ(SetActiveWindow(owned), nullptr);
  // Created visible, yet it does not take activation from `bottom`, as the check two lines down
  // confirms.
  HWND no_activate = Make(kShown, kWsExNoActivate);
  EXPECT_EQ(SetActiveWindow(no_activate), nullptr);
  EXPECT_EQ(GetActiveWindow(), bottom);

  // Destroying the active window passes activation before WM_DESTROY.
  EnableWindow(owner, 1);
  // The return value is the window that was active before, not the one just activated.
  ASSERT_EQ(SetActiveWindow(owner), bottom);
  DestroyWindow(owner);
  // `owned` dies with its owner and `no_activate` is visible but passed over, which leaves
  // `bottom`.
  EXPECT_EQ(GetActiveWindow(), bottom);
  EXPECT_FALSE(IsWindow(owned)) << "owned windows go with their owner";
}

// A hidden window is granted the foreground but not activated; a disabled or destroyed one gets
// nothing.
TEST_F(WindowStateTest, AHiddenWindowTakesTheForegroundWithoutActivation) {
  HWND shown = Make(kShown);
  // No kWsVisible, so creating it leaves `shown` active.
  HWND hidden = Make(kWsPopup);
  ASSERT_EQ(GetActiveWindow(), shown);
  EXPECT_TRUE(SetForegroundWindow(hidden));
  EXPECT_EQ(GetActiveWindow(), shown);
  EXPECT_FALSE(IsWindowVisible(hidden));
  EnableWindow(hidden, 0);
  // Being hidden is not enough for the foreground grant: the window must be enabled too.
  EXPECT_FALSE(SetForegroundWindow(hidden));
  HWND gone = Make(kWsPopup);
  DestroyWindow(gone);
  EXPECT_FALSE(SetForegroundWindow(gone));
  EXPECT_EQ(GetActiveWindow(), shown);
}

TEST_F(WindowStateTest, ActivationSendsItsMessagesInOrder) {
  HWND first = Make(kShown);
  // Made hidden and before recording starts, so the list holds only what the later ShowWindow
  // causes. The bounds do not change, so no move or size message is expected.
  HWND second = Make(kWsOverlappedWindow);
  std::vector<Seen> messages;
  seen = &messages;
  ShowWindow(second, kSwShow);
  seen = nullptr;
  const std::vector<std::pair<HWND, UINT>> expected = {{second, kWmShowWindow},
                                                       {first, kWmActivate},
                                                       {second, kWmActivate},
                                                       {first, kWmKillFocus},
                                                       {second, kWmSetFocus}};
  // Fatal on a mismatch, because the loop and the checks after it index `messages` by position.
  ASSERT_EQ(messages.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(messages[i].window, expected[i].first);
    EXPECT_EQ(messages[i].message, expected[i].second);
  }
  // The window losing activation hears first, with kWaInactive; the one gaining it gets kWaActive,
  // not the click variant.
  EXPECT_EQ(messages[1].wparam, kWaInactive);
  EXPECT_EQ(messages[2].wparam, kWaActive);
}

TEST_F(WindowStateTest, SetWindowPosKeepsTheTopmostBandAndOwnersBelowOwned) {
  struct Case {
    const char* name;
    int moved;  // index into the windows a, b, c, owner, owned
    HWND insert_after;
    int after_index;  // used when insert_after is null and this is >= 0
    std::vector<int> expected;
  };
  // Start, top first: owned, owner, c, b, a (each made on top of the last).
  const HWND kAfter = reinterpret_cast<HWND>(std::intptr_t{0x7});
  // Expected lists hold indexes, top first, from a start of 4, 3, 2, 1, 0. In the last case the
  // owner (3) goes just below b (1), and its owned window (4) must stay above it, so 4 lands
  // between them: 2, 1, 4, 3, 0. Sending the owned window to the bottom gives the start order
  // again, as its owner holds it up.
  const Case cases[] = {
      {"to the bottom", 3, kHwndBottom, -1, {2, 1, 0, 4, 3}},
      {"topmost lifts above all", 0, kHwndTopmost, -1, {0, 4, 3, 2, 1}},
      {"below a given window", 2, kAfter, 0, {4, 3, 1, 0, 2}},
      {"owned cannot go below its owner", 4, kHwndBottom, -1, {4, 3, 2, 1, 0}},
      {"the owner brings its owned window", 3, kAfter, 1, {2, 1, 4, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A braced list is evaluated left to right, so the windows are created in index order and each
    // later one lies above the earlier ones.
    std::vector<HWND> windows = {Make(kShown), Make(kShown), Make(kShown), Make(kShown)};
    windows.push_back(Make(kShown, 0, windows[3]));
    // An after_index of 0 or more decides alone: the window at that index replaces insert_after,
    // so the marker kAfter never reaches SetWindowPos.
    const HWND after = c.after_index >= 0 ? windows[c.after_index] : c.insert_after;
    // The zeros are ignored because of the no-move and no-size flags. kSwpNoActivate matters as
    // well: activation raises a window to the top of its band and would change the order under
    // test.
    ASSERT_TRUE(SetWindowPos(windows[c.moved], after, 0, 0, 0, 0,
                             kSwpNoMove | kSwpNoSize | kSwpNoActivate));
    std::vector<HWND> expected;
    for (int index : c.expected) expected.push_back(windows[index]);
    EXPECT_EQ(Order(), expected);
    // A normal window placed on top stays below the topmost band.
    SetWindowPos(windows[1], kHwndTop, 0, 0, 0, 0, kSwpNoMove | kSwpNoSize | kSwpNoActivate);
    // True only in the case that made window a topmost; b, just placed at kHwndTop, must then
    // still be below it.
    if ((GetWindowLongW(windows[0], kGwlExStyle) & kWsExTopmost) != 0) {
      EXPECT_EQ(Order().front(), windows[0]);
    }
    for (HWND window : windows) DestroyWindow(window);
    // The handles are dead now; forgetting them keeps Order and TearDown to the windows of later
    // cases.
    made_.clear();
  }
}

TEST_F(WindowStateTest, MaximizingOnTheSecondMonitorFillsItsWorkArea) {
  ASSERT_TRUE(
      SetDesktopMonitors({MonitorDescription{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0},
                          MonitorDescription{{1920, 0, 3840, 1440}, {1920, 40, 3840, 1440}, 1.5}}));
  HWND window = Make(kShown, 0, nullptr, RECT{2000, 100, 2800, 700});
  // 96 times the second monitor's scale of 1.5.
  EXPECT_EQ(GetDpiForWindow(window), 144u);

  std::vector<Seen> messages;
  seen = &messages;
  ShowWindow(window, kSwShowMaximized);
  seen = nullptr;
  RECT bounds;
  GetWindowRect(window, &bounds);
  EXPECT_EQ(bounds, (RECT{1920, 40, 3840, 1440}));
  EXPECT_TRUE(IsZoomed(window));
  // At least three, as later messages do not matter here, but the next lines need indexes 0 to 2
  // to exist.
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages[0].message, kWmGetMinMaxInfo);
  EXPECT_EQ(messages[1].message, kWmMove);
  EXPECT_EQ(messages[2].message, kWmSize);
  EXPECT_EQ(messages[2].wparam, kSizeMaximized);

  // Minimized and restored, the restored bounds come back.
  ShowWindow(window, kSwMinimize);
  EXPECT_TRUE(IsIconic(window));
  EXPECT_FALSE(IsZoomed(window));
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof(placement);
  ASSERT_TRUE(GetWindowPlacement(window, &placement));
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(kSwShowMinimized));
  // The normal bounds survive both state changes: they are neither the maximized nor the minimized
  // rectangle.
  EXPECT_EQ(placement.rcNormalPosition, (RECT{2000, 100, 2800, 700}));
  // While minimized, the window still counts as being on the monitor that holds its normal
  // position.
  EXPECT_EQ(MonitorFromWindow(window, kMonitorDefaultToNull),
            MonitorFromPoint(POINT{2000, 100}, kMonitorDefaultToNull));
  // Restoring after maximize and then minimize is expected to give the normal bounds, not the
  // maximized state.
  ShowWindow(window, kSwRestore);
  GetWindowRect(window, &bounds);
  EXPECT_EQ(bounds, (RECT{2000, 100, 2800, 700}));
  EXPECT_FALSE(IsIconic(window));
  // The client area at 1.5: the caption and sizing frame are scaled.
  RECT client;
  GetClientRect(window, &client);
  // At 144 DPI the frame takes 12 on the left, right and bottom and 47 on top, so 800 by 600
  // leaves a client area of 776 by 541.
  EXPECT_EQ(client, (RECT{0, 0, 800 - 24, 600 - 47 - 12}));
}

TEST_F(WindowStateTest, AScaleChangeSendsTheNewDpiToTheWindowsOnThatMonitor) {
  const MonitorDescription left = {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0};
  ASSERT_TRUE(SetDesktopMonitors({left, {{1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}, 1.5}}));
  HWND on_right = Make(kShown, 0, nullptr, RECT{2000, 100, 2600, 500});
  HWND on_left = Make(kShown, 0, nullptr, RECT{100, 100, 500, 400});
  std::vector<Seen> messages;
  seen = &messages;
  // Only the right monitor's scale differs from the first set, so `on_left` must get no DPI
  // message. The message is sent during the call, which is why recording can stop right after it.
  ASSERT_TRUE(SetDesktopMonitors({left, {{1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}, 2.0}}));
  seen = nullptr;
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].window, on_right);
  // The new DPI is packed twice, x in the low word and y in the high word.
  EXPECT_EQ(messages[0].wparam, static_cast<WPARAM>(192 | (192 << 16)));
  // The position stays and the size grows by 192/144: 600 becomes 800, and 400 becomes 533.3, cut
  // to 533.
  EXPECT_EQ(suggested, (RECT{2000, 100, 2000 + 800, 100 + 533}));
  EXPECT_EQ(GetDpiForWindow(on_right), 192u);
  EXPECT_EQ(GetDpiForWindow(on_left), 96u);
  // Both hear of the hot-plug.
  MSG message;
  int display_changes = 0;
  // The display change is posted, not sent, so it has to be taken from the queue. The first layout
  // was set before either window existed, so each window accounts for one message.
  while (PeekMessageW(&message, nullptr, 0, 0, kPmRemove)) {
    if (message.message == kWmDisplayChange) ++display_changes;
  }
  EXPECT_EQ(display_changes, 2);
}

TEST_F(WindowStateTest, TitleAndStyleWords) {
  HWND window = Make(kWsOverlappedWindow);
  EXPECT_EQ(GetWindowTitle(window), u"state");
  EXPECT_TRUE(SetWindowTextW(window, u"renamed"));
  EXPECT_EQ(GetWindowTitle(window), u"renamed");
  EXPECT_EQ(GetWindowLongW(window, kGwlStyle), static_cast<LONG_PTR>(kWsOverlappedWindow));
  SetWindowLongW(window, kGwlStyle, kWsPopup);
  EXPECT_EQ(GetWindowLongW(window, kGwlStyle), static_cast<LONG_PTR>(kWsPopup));
  EXPECT_FALSE(IsWindowVisible(window));
  DestroyWindow(window);
  EXPECT_FALSE(SetWindowTextW(window, u"gone"));
  // Read straight after the failed call, before another call can replace the last error.
  EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
  EXPECT_FALSE(ShowWindow(window, kSwShow));
  EXPECT_FALSE(SetWindowPos(window, nullptr, 0, 0, 1, 1, 0));
  EXPECT_EQ(GetDpiForWindow(window), 0u);
}

TEST(MonitorTest, TheDefaultMonitorAndNearestLookups) {
  // There is no fixture here, so the test sets the default layout itself and restores it at the
  // end.
  ASSERT_TRUE(SetDesktopMonitors(DefaultMonitors()));
  HMONITOR primary = MonitorFromPoint(POINT{5, 5}, kMonitorDefaultToNull);
  ASSERT_NE(primary, nullptr);
  MONITORINFOEXW info = {};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetMonitorInfoW(primary, &info));
  EXPECT_EQ(info.rcMonitor, (RECT{0, 0, 1920, 1080}));
  EXPECT_EQ(info.rcWork, (RECT{0, 0, 1920, 1040}));
  EXPECT_EQ(info.dwFlags, kMonitorInfoPrimary);
  EXPECT_EQ(std::u16string(info.szDevice), u"\\\\.\\DISPLAY1");
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 5}, kMonitorDefaultToNull), nullptr);
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 5}, kMonitorDefaultToNearest), primary);

  // The second monitor lies left of the primary, so its x coordinates are negative. The last two
  // values are its rotation and its touch flag.
  ASSERT_TRUE(SetDesktopMonitors(
      {MonitorDescription{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0},
       MonitorDescription{{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}, 2.0, 90, true}}));
  // The old set's handles are stale.
  EXPECT_FALSE(GetMonitorInfoW(primary, &info));
  HMONITOR left = MonitorFromPoint(POINT{-5000, 500}, kMonitorDefaultToNearest);
  MonitorDescription description;
  ASSERT_TRUE(GetMonitorDescription(left, &description));
  EXPECT_EQ(description.rotation, 90);
  UINT dpi_x = 0, dpi_y = 0;
  EXPECT_EQ(GetDpiForMonitor(left, kMdtEffectiveDpi, &dpi_x, &dpi_y), kSOk);
  EXPECT_EQ(dpi_x, 192u);
  // The largest overlap wins for a rectangle across both.
  const RECT across = {-1000, 0, 100, 100};
  // The rectangle covers 1000 by 100 pixels of the left monitor but only 100 by 100 of the
  // primary.
  EXPECT_EQ(MonitorFromRect(&across, kMonitorDefaultToNull), left);
  EXPECT_EQ(GetSystemMetricsForDpi(kSmCMonitors, 96), 2);
  // The touch monitor makes the system metrics report a touch screen.
  EXPECT_EQ(GetSystemMetrics(kSmMaximumTouches), 10);
  EXPECT_NE(GetSystemMetrics(kSmDigitizer) & kNidIntegratedTouch, 0);

  // Bad sets are refused and leave the current one.
  const MonitorDescription bad[] = {
      {{0, 0, 0, 1080}, {0, 0, 0, 1080}, 1.0},        // no width
      {{0, 0, 100, 100}, {0, 0, 100, 100}, 0.0},      // scale 0
      {{0, 0, 100, 100}, {0, 0, 200, 100}, 1.0},      // work area outside
      {{0, 0, 100, 100}, {0, 0, 100, 100}, 1.0, 45},  // rotation
  };
  // Each entry is tried as a set of its own and breaks a single rule, so a refusal can be traced
  // to that rule.
  for (const MonitorDescription& monitor : bad) {
    EXPECT_FALSE(SetDesktopMonitors({monitor}));
  }
  EXPECT_FALSE(SetDesktopMonitors({}));
  EXPECT_EQ(GetDesktopMonitors().size(), 2u);
  ASSERT_TRUE(SetDesktopMonitors(DefaultMonitors()));
}

TEST(NonClientMetricsTest, AdjustWindowRectOverStylesAndScales) {
  // With an empty rectangle as input, the result is the frame itself: left and top are negative
  // because the rectangle grows outward.
  struct Case {
    const char* name;
    DWORD style;
    DWORD ex_style;
    RECT at_1_0, at_1_5, at_2_0;  // the adjustment of an empty rectangle
  };
  // Each part is scaled and rounded on its own, halves upward, and then added. The fixed frame's
  // top is 3 + 23 = 26 at 1.0; at 1.5 it is 5 + 35 = 40, where scaling the sum would give 39.
  const Case cases[] = {
      {"caption and sizing frame",
       kWsOverlappedWindow,
       0,
       {-8, -31, 8, 8},
       {-12, -47, 12, 12},
       {-16, -62, 16, 16}},
      {"caption and fixed frame",
       kWsCaption | kWsSysMenu,
       0,
       {-3, -26, 3, 3},
       {-5, -40, 5, 5},
       {-6, -52, 6, 6}},
      {"tool window",
       kWsOverlappedWindow,
       kWsExToolWindow,
       {-8, -31, 8, 8},
       {-12, -47, 12, 12},
       {-16, -62, 16, 16}},
      {"bare pop-up", kWsPopup, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"pop-up with border and client edge",
       kWsPopup | kWsBorder,
       kWsExClientEdge,
       {-3, -3, 3, 3},
       {-5, -5, 5, 5},
       {-6, -6, 6, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::pair<UINT, RECT> scales[] = {{96, c.at_1_0}, {144, c.at_1_5}, {192, c.at_2_0}};
    for (const auto& [dpi, expected] : scales) {
      SCOPED_TRACE(dpi);
      RECT rect = {0, 0, 0, 0};
      ASSERT_TRUE(AdjustWindowRectExForDpi(&rect, c.style, 0, c.ex_style, dpi));
      EXPECT_EQ(rect, expected);
    }
    RECT rect = {10, 10, 20, 20};
    // Without a DPI argument the 96 DPI frame applies, and it is added to the edges whatever the
    // size: the first case turns 10, 10, 20, 20 into 2, -21, 28, 28.
    ASSERT_TRUE(AdjustWindowRectEx(&rect, c.style, 0, c.ex_style));
    EXPECT_EQ(rect, (RECT{10 + c.at_1_0.left, 10 + c.at_1_0.top, 20 + c.at_1_0.right,
                          20 + c.at_1_0.bottom}));
  }
  RECT rect = {};
  // The third argument says the window has a menu, which is refused.
  EXPECT_FALSE(AdjustWindowRectEx(&rect, kWsOverlappedWindow, 1, 0));
  EXPECT_EQ(GetSystemMetricsForDpi(kSmCxIcon, 96), 32);
  EXPECT_EQ(GetSystemMetricsForDpi(kSmCxSmIcon, 96), 16);
  EXPECT_EQ(GetSystemMetricsForDpi(kSmCxSmIcon, 144), 24);
  // Icon sizes scale with the DPI asked for, but the screen width stays in physical pixels. The
  // value relies on the default monitors being in place.
  EXPECT_EQ(GetSystemMetricsForDpi(kSmCxScreen, 192), 1920);
  EXPECT_EQ(GetSystemMetrics(kSmCyCaption), 23);
  // Starts as 1 so that a call that succeeds without writing the result fails the last check.
  BOOL screen_reader = 1;
  EXPECT_TRUE(SystemParametersInfoW(kSpiGetScreenReader, 0, &screen_reader, 0));
  EXPECT_FALSE(screen_reader);
}

}  // namespace
}  // namespace win
