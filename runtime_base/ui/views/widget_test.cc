/*
 * Drives real widgets on a simulated desktop and compares what the desktop, the delegate and the
 * observers saw with worked-out values. A typical test sets up a TestDelegate, has MakeWidget or
 * Init create a hidden window, acts on the widget or sends its window raw messages, then reads
 * back bounds, styles, logs or pixels. SendMessageW and the state calls take effect before they
 * return, while posted work such as a close or a scheduled paint needs RunUntilIdle first.
 * Delegates, logs and observers are not owned by the widget, so the order in which locals are
 * declared, or an explicit removal, decides whether they are still there when it goes.
 */
#include "runtime_base/ui/views/widget.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/test/log_capture.h"
#include "runtime_base/ui/desktop_dump.h"
#include "runtime_base/ui/views/dip_conversion.h"
#include "runtime_base/ui/views/test/widget_test_support.h"
#include "runtime_base/ui/views/window_frame_area.h"
#include "win/desktop/input.h"
#include "win/desktop/monitors.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/png_file.h"
#include "win/desktop/window_attributes.h"
#include "win/desktop/window_state.h"
#include "win/desktop/window_surface.h"

namespace runtime_base {
namespace {

using test::MakeWidget;
using test::RecordingObserver;
using test::RunUntilIdle;
using test::TestDelegate;

// Adds nothing of its own; the set-up shared by the tests comes from the base, and deriving from
// it gives them their own suite name.
class WidgetTest : public test::WidgetTestBase {};

// Asks the desktop, not the widget, so the result is in screen pixels and can be held against the
// widget's own conversion from DIP.
win::RECT WindowRect(win::HWND window) {
  win::RECT rect = {};
  win::GetWindowRect(window, &rect);
  return rect;
}

// Each row builds a fresh widget by hand, because the translucent and activatable parameters are
// not among the arguments MakeWidget is given in these tests.
TEST_F(WidgetTest, InitCreatesAHiddenWindowOfTheKindAsked) {
  // The `set` bits must all be present and the `clear` bits all absent. A bit in neither mask is
  // not checked: the fixed-size row, for example, says nothing about kWsPopup.
  struct Case {
    const char* name;
    bool frameless;
    bool can_resize;
    bool translucent;
    bool activatable;
    win::DWORD style_set;
    win::DWORD style_clear;
    win::DWORD ex_set;
    win::DWORD ex_clear;
  };
  // The first two rows differ only in can_resize, so they show that losing it takes away both the
  // sizing frame and the maximize box and leaves the minimize box.
  const Case cases[] = {
      {"framed, resizable", false, true, false, true,
       win::kWsCaption | win::kWsThickFrame | win::kWsMaximizeBox | win::kWsMinimizeBox,
       win::kWsPopup, 0, win::kWsExLayered | win::kWsExNoActivate},
      {"framed, fixed size", false, false, false, true, win::kWsCaption | win::kWsMinimizeBox,
       win::kWsThickFrame | win::kWsMaximizeBox, 0, 0},
      {"frameless", true, true, false, true, win::kWsPopup, win::kWsCaption | win::kWsThickFrame, 0,
       0},
      {"translucent, not activatable", true, true, true, false, win::kWsPopup, win::kWsCaption,
       win::kWsExLayered | win::kWsExNoActivate, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDelegate delegate;
    delegate.can_resize = c.can_resize;
    // Declared after the delegate and so destroyed before it: the widget's destructor closes the
    // window, and closing calls the delegate's WindowClosing.
    Widget widget;
    delegate.widget = &widget;
    WidgetInitParams params;
    params.delegate = &delegate;
    params.bounds = {100, 100, 400, 300};
    params.remove_standard_frame = c.frameless;
    params.translucent = c.translucent;
    params.activatable = c.activatable;
    widget.Init(std::move(params));
    win::HWND hwnd = widget.GetNativeView();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(widget.GetNativeWindow(), hwnd);
    EXPECT_FALSE(widget.IsVisible());
    const auto style = static_cast<win::DWORD>(win::GetWindowLongW(hwnd, win::kGwlStyle));
    const auto ex = static_cast<win::DWORD>(win::GetWindowLongW(hwnd, win::kGwlExStyle));
    EXPECT_EQ(style & c.style_set, c.style_set);
    EXPECT_EQ(style & c.style_clear, 0u);
    EXPECT_EQ(ex & c.ex_set, c.ex_set);
    EXPECT_EQ(ex & c.ex_clear, 0u);
    EXPECT_EQ(win::GetWindowTitle(hwnd), u"Test");
    // RECT holds edges where UiRect holds a size: 100 + 400 = 500 and 100 + 300 = 400. DIP and
    // pixels are equal here.
    EXPECT_EQ(WindowRect(hwnd), (win::RECT{100, 100, 500, 400}));
    EXPECT_EQ(widget.ShouldUseNativeFrame(), !c.frameless);
    // The contents view fills the client area.
    ASSERT_NE(delegate.contents, nullptr);
    win::RECT client = {};
    win::GetClientRect(hwnd, &client);
    // A client rectangle starts at 0,0, so its right and bottom are its width and height. Only the
    // size is compared, since the view's bounds are in screen coordinates.
    EXPECT_EQ(delegate.contents->GetBoundsInScreen().size(), (UiSize{client.right, client.bottom}));
  }
}

// `owned` is declared after `owner` and so goes first, which keeps the owner window alive for as
// long as the window that depends on it.
TEST_F(WidgetTest, AnOwnedWidgetSitsAboveItsOwner) {
  TestDelegate owner_delegate, owned_delegate;
  auto owner = MakeWidget(&owner_delegate, {0, 0, 300, 300});
  auto owned = std::make_unique<Widget>();
  owned_delegate.widget = owned.get();
  WidgetInitParams params;
  params.delegate = &owned_delegate;
  params.bounds = {10, 10, 100, 100};
  params.parent = owner->GetNativeView();
  owned->Init(std::move(params));
  EXPECT_EQ(win::GetWindow(owned->GetNativeView(), win::kGwOwner), owner->GetNativeView());
}

// Walks one widget through each state and back. The restored bounds are read inside each state as
// well as after it, because they must not turn into the bounds of the state itself.
TEST_F(WidgetTest, StateRoundTripsKeepTheRestoredBounds) {
  TestDelegate delegate;
  auto widget = MakeWidget(&delegate, {100, 80, 640, 480});
  const UiRect restored{100, 80, 640, 480};
  widget->Show();
  EXPECT_TRUE(widget->IsVisible());
  EXPECT_TRUE(widget->IsActive());
  EXPECT_EQ(widget->GetRestoredBounds(), restored);

  widget->Maximize();
  EXPECT_TRUE(widget->IsMaximized());
  // Maximizing fills the work area, 1040 high, while full screen further down covers the whole
  // monitor, 1080 high.
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), (UiRect{0, 0, 1920, 1040}));
  EXPECT_EQ(widget->GetRestoredBounds(), restored);
  widget->Restore();
  EXPECT_FALSE(widget->IsMaximized());
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), restored);

  widget->Minimize();
  EXPECT_TRUE(widget->IsMinimized());
  EXPECT_FALSE(widget->IsActive());
  EXPECT_EQ(widget->GetRestoredBounds(), restored);
  widget->Restore();
  EXPECT_FALSE(widget->IsMinimized());
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), restored);

  widget->SetFullscreen(true);
  EXPECT_TRUE(widget->IsFullscreen());
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), (UiRect{0, 0, 1920, 1080}));
  // Without frame, the client area is the whole monitor.
  EXPECT_EQ(widget->GetClientAreaBoundsInScreen(), (UiRect{0, 0, 1920, 1080}));
  EXPECT_EQ(widget->GetRestoredBounds(), restored);
  widget->SetFullscreen(false);
  EXPECT_FALSE(widget->IsFullscreen());
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), restored);
  // The bounds alone would not show whether the sizing frame came back, so the style bit is read
  // too.
  EXPECT_NE(win::GetWindowLongW(widget->GetNativeView(), win::kGwlStyle) & win::kWsThickFrame, 0);

  // Full screen from maximized goes back to maximized.
  widget->Maximize();
  // The window covers the monitor and does not count as maximized meanwhile, so the widget itself
  // has to remember the maximized state for the way back. The restored bounds must still be the
  // normal ones, not the maximized ones.
  widget->SetFullscreen(true);
  EXPECT_FALSE(widget->IsMaximized());
  EXPECT_EQ(widget->GetRestoredBounds(), restored);
  widget->SetFullscreen(false);
  EXPECT_TRUE(widget->IsMaximized());
  // Leaving the maximized state shows that the normal bounds survived both the maximizing and the
  // full screen on top of it.
  widget->Restore();
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), restored);

  widget->Hide();
  EXPECT_FALSE(widget->IsVisible());
  EXPECT_FALSE(widget->IsActive());
}

// Every row starts from a new widget that was never shown, so a state is reached directly and not
// by way of an earlier one.
TEST_F(WidgetTest, ShowWithWindowStateShowsInThatState) {
  struct Case {
    int32_t state;
    bool minimized, maximized, fullscreen;
  };
  for (const Case& c : {Case{1, false, false, false}, Case{2, true, false, false},
                        Case{3, false, true, false}, Case{5, false, false, true}}) {
    SCOPED_TRACE(c.state);
    TestDelegate delegate;
    auto widget = MakeWidget(&delegate, {50, 50, 300, 200});
    widget->native_window_port()->ShowWithWindowState(c.state);
    EXPECT_TRUE(widget->native_window_port()->IsVisible());
    EXPECT_EQ(widget->IsMinimized(), c.minimized);
    EXPECT_EQ(widget->IsMaximized(), c.maximized);
    EXPECT_EQ(widget->IsFullscreen(), c.fullscreen);
    EXPECT_EQ(widget->GetRestoredBounds(), (UiRect{50, 50, 300, 200}));
  }
}

// Records the activation notices of its widget's window.
class RecordingNativeWindowPort : public NativeWindowPort {
 public:
  // The defaulted comparison lets a test check the whole list at once, including its order and
  // length.
  struct Notice {
    int32_t reason;
    win::HWND gained, lost;
    bool operator==(const Notice&) const = default;
  };
  // Does not call the base method, whose default does nothing.
  void OnActivationChanged(int32_t reason, win::HWND gained, win::HWND lost) override {
    notices.push_back({reason, gained, lost});
  }
  std::vector<Notice> notices;
};

TEST_F(WidgetTest, TheNativeWindowPortHearsWhichWindowGainedAndWhichLost) {
  TestDelegate first_delegate, second_delegate;
  auto first = std::make_unique<Widget>();
  first_delegate.widget = first.get();
  auto recording = std::make_unique<RecordingNativeWindowPort>();
  // Kept because the unique_ptr is moved into the params below. The widget owns the port from Init
  // on, so this pointer is good only while `first` lives.
  RecordingNativeWindowPort* native = recording.get();
  WidgetInitParams params;
  params.delegate = &first_delegate;
  params.bounds = {0, 0, 200, 200};
  params.native_window_port = std::move(recording);
  first->Init(std::move(params));
  EXPECT_EQ(first->native_window_port(), native);
  EXPECT_EQ(native->hwnd(), first->GetNativeView());
  auto second = MakeWidget(&second_delegate, {300, 0, 200, 200});
  first->Show();
  second->Show();
  win::HWND a = first->GetNativeView(), b = second->GetNativeView();
  using Notice = RecordingNativeWindowPort::Notice;
  // Showing `first` brings {1, a, null}, as no window was active before. Showing `second` brings
  // {0, b, a}: the port of the window that loses the activation also learns which one took it. The
  // gain of `second` itself goes to the port of `second`, so there is no third notice here.
  EXPECT_EQ(native->notices, (std::vector<Notice>{{1, a, nullptr}, {0, b, a}}));
}

TEST_F(WidgetTest, ActivationMovesBetweenWidgetsAndObserversHearIt) {
  TestDelegate first_delegate, second_delegate;
  auto first = MakeWidget(&first_delegate, {0, 0, 200, 200});
  auto second = MakeWidget(&second_delegate, {300, 0, 200, 200});
  RecordingObserver first_observer, second_observer;
  first->AddObserver(&first_observer);
  second->AddObserver(&second_observer);
  first->Show();
  second->Show();
  EXPECT_TRUE(second->IsActive());
  first->Activate();
  EXPECT_TRUE(first->IsActive());
  // Activation goes to the next window down that can take it. That is `second`, which was active
  // until `first` came back above it.
  first->Deactivate();
  EXPECT_TRUE(second->IsActive());
  // Step by step: showing `first` gives it true; showing `second` gives `first` false and `second`
  // true; Activate gives `second` false and `first` true; Deactivate gives `first` false and
  // `second` true.
  EXPECT_EQ(first_observer.activations, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(second_observer.activations, (std::vector<bool>{true, false, true}));
  // An inactive show leaves the active window alone.
  TestDelegate third_delegate;
  auto third = MakeWidget(&third_delegate, {600, 0, 200, 200});
  third->ShowInactive();
  EXPECT_TRUE(third->IsVisible());
  EXPECT_TRUE(second->IsActive());
  // ... and keeps a maximized state.
  third->Maximize();
  // Puts `second` in front again whatever maximizing did to the activation, so that the last check
  // can only see an effect of ShowInactive.
  second->Activate();
  third->Hide();
  third->ShowInactive();
  EXPECT_TRUE(third->IsMaximized());
  EXPECT_TRUE(second->IsActive());
  // The observers are declared after the widgets and so are destroyed before them. Without the
  // removal, the closing widgets would call OnWidgetDestroying through pointers to objects that
  // are gone.
  first->RemoveObserver(&first_observer);
  second->RemoveObserver(&second_observer);
}

TEST_F(WidgetTest, ObserversHearBoundsInDipAndAPureMoveKeepsTheSize) {
  // The scale is changed before there is a widget whose window could react to it, so the display
  // provider is refreshed by hand. Without that, the DIP conversion could still use the earlier
  // scale.
  ASSERT_TRUE(win::SetDesktopMonitors(test::OneMonitor(1.5)));
  DisplayProvider::Get()->Refresh();
  TestDelegate delegate;
  auto widget = MakeWidget(&delegate, {100, 100, 400, 300});
  // Edges are scaled by 1.5: 100 becomes 150, 100 + 400 = 500 becomes 750, and 100 + 300 = 400
  // becomes 600.
  EXPECT_EQ(WindowRect(widget->GetNativeView()), (win::RECT{150, 150, 750, 600}));
  // Added after the window exists, so the bounds changes of its creation are not in the counts
  // below.
  RecordingObserver observer;
  widget->AddObserver(&observer);

  widget->SetBounds({200, 100, 400, 300});  // a pure move
  // An ASSERT, because the next line indexes the vector and would read past its end if no change
  // had been heard.
  ASSERT_EQ(observer.bounds_changes.size(), 1u);
  EXPECT_EQ(observer.bounds_changes[0], (UiRect{200, 100, 400, 300}));
  EXPECT_EQ(delegate.moves, 1);

  widget->SetBounds({200, 100, 500, 350});  // a pure resize
  ASSERT_EQ(observer.bounds_changes.size(), 2u);
  EXPECT_EQ(observer.bounds_changes[1], (UiRect{200, 100, 500, 350}));
  // Still 1 from the move before: the delegate's OnWidgetMove is for a changed position, while
  // observers hear about a changed size as well.
  EXPECT_EQ(delegate.moves, 1);

  widget->SetBounds({200, 100, 500, 350});  // nothing changes, nothing is heard
  EXPECT_EQ(observer.bounds_changes.size(), 2u);
  widget->RemoveObserver(&observer);
}

// The expected values come from the 1920 x 1040 work area, not from the full monitor height of
// 1080.
TEST_F(WidgetTest, CenterWindowUsesTheNearestWorkAreaAndClampsToIt) {
  TestDelegate delegate;
  auto widget = MakeWidget(&delegate, {0, 0, 100, 100});
  widget->CenterWindow({800, 600});
  // Half of what is left over goes on each side: (1920 - 800) / 2 = 560 and (1040 - 600) / 2 =
  // 220.
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), (UiRect{560, 220, 800, 600}));
  widget->CenterWindow({-5, 300});
  // A negative width counts as 0, so x is 1920 / 2 = 960, while the height is used as given: (1040
  // - 300) / 2 = 370.
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), (UiRect{960, 370, 0, 300}));
  widget->CenterWindow({5000, 5000});
  // Both sides are cut to the work area, which leaves no margin and puts the window at its origin.
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), (UiRect{0, 0, 1920, 1040}));
}

class LimitedView : public View {
 public:
  UiSize GetMinimumSize() const override { return minimum; }
  UiSize GetMaximumSize() const override { return maximum; }
  // Public and changeable after Init. The widget is told of a change through
  // OnSizeConstraintsChanged, which makes it read both sizes again.
  UiSize minimum, maximum;
};

TEST_F(WidgetTest, TheRootViewsLimitsBoundTheWindowAroundTheClientArea) {
  TestDelegate delegate;
  // Not deleted by the test: the widget owns the contents view that its delegate supplies. The
  // typed pointer stays so that the limits can be changed later.
  auto* contents = new LimitedView;
  delegate.contents = contents;
  auto widget = MakeWidget(&delegate, {100, 100, 400, 300});
  contents->minimum = {300, 200};
  contents->maximum = {500, 0};
  widget->OnSizeConstraintsChanged();
  widget->SetBounds({100, 100, 100, 100});
  // The client area keeps its minimum; the frame (8 + 8 wide, 31 + 8 high) comes around it.
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), (UiRect{100, 100, 316, 239}));
  widget->SetBounds({100, 100, 2000, 900});
  // The maximum width gives 500 + 16 = 516. The maximum height of 0 means no limit, so the asked
  // 900 stays.
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), (UiRect{100, 100, 516, 900}));
  // Raising the minimum above the current size grows the window at once; a minimum above the
  // maximum wins.
  contents->minimum = {600, 950};
  widget->OnSizeConstraintsChanged();
  // No SetBounds is involved; reading the limits again is enough. The new size is 600 + 16 = 616
  // by 950 + 39 = 989, although the maximum width is still 500.
  EXPECT_EQ(widget->GetWindowBoundsInScreen().size(), (UiSize{616, 989}));
}

TEST_F(WidgetTest, TheAspectRatioShapesSetBoundsAndSizing) {
  TestDelegate delegate;
  auto widget = MakeWidget(&delegate, {0, 0, 400, 300});
  // The ratio holds for the window less this extra size, so 20 is taken off the width and 10 off
  // the height before the two are compared, and added back afterwards.
  widget->SetAspectRatio(2.0, {20, 10});
  widget->SetBounds({0, 0, 420, 100});
  // The width wins: (420 - 20) / 2 = 200, and 200 + 10 = 210. The asked height of 100 is dropped.
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), (UiRect{0, 0, 420, 210}));
  // Dragging the bottom edge: the width follows; a corner: the height follows.
  win::RECT rect = {0, 0, 420, 410};
  // 0x0214 is WM_SIZING and 6 stands for the bottom edge. The handler rewrites the rectangle that
  // lparam points to, so the result is read from `rect` itself: (410 - 10) * 2 + 20 = 820 wide.
  win::SendMessageW(widget->GetNativeView(), 0x0214, 6, reinterpret_cast<win::LPARAM>(&rect));
  EXPECT_EQ(rect, (win::RECT{0, 0, 820, 410}));
  rect = {0, 0, 220, 500};
  // 5 is the top right corner. The height becomes (220 - 20) / 2 + 10 = 110, and as the top is
  // what the user drags, the bottom stays at 500 and the top moves to 500 - 110 = 390.
  win::SendMessageW(widget->GetNativeView(), 0x0214, 5, reinterpret_cast<win::LPARAM>(&rect));
  EXPECT_EQ(rect, (win::RECT{0, 390, 220, 500}));
  // A ratio of 0 clears the constraint, so the same request that gave a height of 210 above now
  // keeps its 100.
  widget->SetAspectRatio(0, {});
  widget->SetBounds({0, 0, 420, 100});
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), (UiRect{0, 0, 420, 100}));
}

// A view that logs the pointer's events it hears, with its name and the point in its own
// coordinates; it takes presses when asked to.
class PointerLogView final : public View {
 public:
  // The log is shared between several views, so its order shows the order of events across them.
  // It is not owned and must outlive the views.
  PointerLogView(std::string name, std::vector<std::string>* log, bool takes_presses)
      : name_(std::move(name)), log_(log), takes_presses_(takes_presses) {}
  bool OnMousePressed(const UiPoint& point) override {
    // Logged before the answer is given, so a press the view refuses shows up in the log too.
    Log("press", point);
    return takes_presses_;
  }
  void OnMouseMoved(const UiPoint& point) override { Log("move", point); }
  void OnMouseReleased(const UiPoint& point, int32_t buttons) override {
    // Compares for equality and does not test single bits, so any value other than exactly one of
    // the two buttons is logged as a plain "up".
    Log(buttons == kLeftMouseButton    ? "left-up"
        : buttons == kRightMouseButton ? "right-up"
                                       : "up",
        point);
  }
  void OnMouseExited() override { log_->push_back(name_ + " exit"); }
  // Takes every key whatever takes_presses_ says. Which view appears in the log therefore depends
  // on the widget's choice of target alone.
  bool OnKeyMessage(uint32_t message, uint64_t key) override {
    log_->push_back(name_ + " key " + std::to_string(message) + " " + std::to_string(key));
    return true;
  }
  bool OnMouseWheel(const UiPoint& point, int32_t delta, int32_t key_state) override {
    Log(("wheel " + std::to_string(delta) + " " + std::to_string(key_state)).c_str(), point);
    // The same flag stands for taking a wheel turn, a tilt or a touch. A false answer makes the
    // widget offer the event to the parent, which then logs it as well.
    return takes_presses_;
  }
  bool OnMouseHorizontalWheel(const UiPoint& point, int32_t delta, int32_t key_state) override {
    Log(("tilt " + std::to_string(delta) + " " + std::to_string(key_state)).c_str(), point);
    return takes_presses_;
  }
  bool OnTouch(TouchPhase phase, uint32_t id, const UiPoint& point, bool primary) override {
    const char* what = phase == TouchPhase::kDown   ? "down"
                       : phase == TouchPhase::kMove ? "touch-move"
                                                    : "lift";
    Log((std::string(what) + " " + std::to_string(id) + (primary ? " primary" : "")).c_str(),
        point);
    return takes_presses_;
  }

 private:
  // Reads `what` during the call only, which is why callers may pass the c_str() of a temporary
  // string.
  void Log(const char* what, const UiPoint& point) {
    log_->push_back(name_ + " " + what + " " + std::to_string(point.x) + "," +
                    std::to_string(point.y));
  }
  std::string name_;
  std::vector<std::string>* log_;
  bool takes_presses_;
};

// Moves go to the view under the pointer, which hears when the pointer leaves it; after a press
// a view took, the moves and the release are its own wherever they happen; a view that went
// meanwhile is never reached.
TEST_F(WidgetTest, PointerMovesAndReleasesReachTheirViews) {
  // Declared first and so destroyed last, since the views hold a pointer to it until the widget
  // deletes them.
  std::vector<std::string> log;
  TestDelegate delegate;
  auto* first = new PointerLogView("first", &log, /*takes_presses=*/true);
  auto* second = new PointerLogView("second", &log, /*takes_presses=*/false);
  delegate.GetContentsView()->AddChildView(first);
  delegate.GetContentsView()->AddChildView(second);
  // Without a frame the client area is the full 100 x 50, so the client points sent below are also
  // points of the contents view, with the border between the two children at x = 50.
  auto widget = MakeWidget(&delegate, {0, 0, 100, 50}, /*frameless=*/true);
  first->SetBoundsRect({0, 0, 50, 50});
  second->SetBoundsRect({50, 0, 50, 50});
  const win::HWND native = widget->GetNativeView();
  // SendMessageW runs the window procedure before it returns, so the log is complete without
  // running the task loop. The points are client coordinates, as mouse moves and button messages
  // carry them.
  auto send = [&](win::UINT message, int x, int y) {
    win::SendMessageW(native, message, 0, win::MakeLparam(x, y));
  };
  send(win::kWmMouseMove, 10, 10);
  send(win::kWmMouseMove, 60, 5);
  send(win::kWmLButtonDown, 5, 5);
  send(win::kWmMouseMove, 70, 20);
  send(win::kWmLButtonUp, 70, 20);
  send(win::kWmRButtonUp, 60, 10);
  send(win::kWmMouseMove, 60, 10);
  // `second` starts at x = 50, so 60,5 reaches it as 10,5. The press makes `first` the handler:
  // the move and release at 70,20 stay with it, although 70 is past its width of 50. That release
  // ends the hold, so the right button's release goes to the view under it, `second`. `first`
  // still counts as hovered until the next move, which gives it its exit.
  EXPECT_EQ(log, (std::vector<std::string>{"first move 10,10", "first exit", "second move 10,5",
                                           "first press 5,5", "second exit", "first move 70,20",
                                           "first left-up 70,20", "second right-up 10,10",
                                           "first exit", "second move 10,10"}));

  // The hovered view goes: neither a move nor the pointer leaving the window reaches it.
  log.clear();
  // Removing hands the view back to the caller, hence the delete. The widget still has its pointer
  // as the hovered view and may only compare it with the tree, not follow it.
  delegate.GetContentsView()->RemoveChildView(second);
  delete second;
  win::SendMessageW(native, 0x02A3, 0, 0);  // WM_MOUSELEAVE
  send(win::kWmMouseMove, 20, 20);
  win::SendMessageW(native, 0x02A3, 0, 0);
  // The first leave message adds nothing, as the hovered view is gone. The move makes `first` the
  // hovered one, so the second leave gives it an exit.
  EXPECT_EQ(log, (std::vector<std::string>{"first move 20,20", "first exit"}));
}

// A wheel turn (or sideways tilt) goes to the view under it, or on to its parent; a touch's moves
// and lifting go to the view that took it going down, wherever they are, and to none once that view
// went. Both carry screen points.
TEST_F(WidgetTest, WheelTurnsAndTouchesReachTheirViews) {
  std::vector<std::string> log;
  TestDelegate delegate;
  auto* outer = new PointerLogView("outer", &log, /*takes_presses=*/true);
  auto* first = new PointerLogView("first", &log, /*takes_presses=*/true);
  auto* second = new PointerLogView("second", &log, /*takes_presses=*/false);
  delegate.GetContentsView()->AddChildView(outer);
  outer->AddChildView(first);
  outer->AddChildView(second);
  auto widget = MakeWidget(&delegate, {0, 0, 100, 50}, /*frameless=*/true);
  outer->SetBoundsRect({0, 0, 100, 50});
  first->SetBoundsRect({0, 0, 50, 50});
  second->SetBoundsRect({50, 0, 50, 50});
  const win::HWND native = widget->GetNativeView();
  // Wheel and pointer messages carry screen points, so `send` adds the window's corner to points
  // given relative to the window. With a frameless window that corner is also the client area's.
  win::RECT window = {};
  win::GetWindowRect(native, &window);
  auto send = [&](win::UINT message, win::WPARAM wparam, int x, int y) {
    win::SendMessageW(native, message, wparam, win::MakeLparam(window.left + x, window.top + y));
  };
  // A pointer message packs the touch's id into the low word of wparam and its flags into the high
  // word.
  auto pointer = [](win::UINT id, win::UINT flags) {
    return static_cast<win::WPARAM>(id) | (static_cast<win::WPARAM>(flags) << 16);
  };
  // A notch toward the user with Control held (MK_CONTROL), then one away over the view that
  // takes no wheel.
  send(win::kWmMouseWheel, (static_cast<win::WPARAM>(static_cast<uint16_t>(-120)) << 16) | 0x8, 10,
       20);
  // The turn is in the high word and the held keys in the low one. A positive turn can be shifted
  // as it is; the negative one above goes through uint16_t first, or its sign would fill the bits
  // beyond the high word.
  send(win::kWmMouseWheel, static_cast<win::WPARAM>(120) << 16, 60, 20);
  // A tilt to the left with Shift held (MK_SHIFT), then one to the right over the view that
  // takes none: sideways, never as a turn.
  send(win::kWmMouseHWheel, (static_cast<win::WPARAM>(static_cast<uint16_t>(-240)) << 16) | 0x4, 12,
       21);
  send(win::kWmMouseHWheel, static_cast<win::WPARAM>(120) << 16, 61, 22);
  send(win::kWmPointerDown, pointer(3, win::kPointerFlagPrimary), 5, 5);
  // At 70,10 the touch is over `second`, but `first` took it going down and so gets the move, with
  // a point outside its own bounds.
  send(win::kWmPointerUpdate, pointer(3, win::kPointerFlagPrimary), 70, 10);
  // `second` logs this touch and refuses it, so it is offered to `outer`, which takes it. Each id
  // has its own view, and touch 3 is not disturbed.
  send(win::kWmPointerDown, pointer(4, 0), 60, 6);
  send(win::kWmPointerUp, pointer(3, win::kPointerFlagPrimary), 71, 11);
  send(win::kWmPointerUpdate, pointer(3, 0), 72, 12);  // lifted: no view's any more
  // A refused event appears twice, each time in the coordinates of the view that logs it: 60,20 in
  // `outer` is 10,20 in `second`, which starts at x = 50. Tilts have their own word, so one
  // delivered as a turn would show.
  EXPECT_EQ(
      log, (std::vector<std::string>{
               "first wheel -120 8 10,20", "second wheel 120 0 10,20", "outer wheel 120 0 60,20",
               "first tilt -240 4 12,21", "second tilt 120 0 11,22", "outer tilt 120 0 61,22",
               "first down 3 primary 5,5", "first touch-move 3 primary 70,10", "second down 4 10,6",
               "outer down 4 60,6", "first lift 3 primary 71,11"}));

  // The view that took a touch goes: the touch's moves and lifting reach no view.
  log.clear();
  send(win::kWmPointerDown, pointer(6, 0), 10, 10);
  // The widget still has the removed view filed under touch 6. The two messages that follow must
  // find that it has left the tree and not call it.
  outer->RemoveChildView(first);
  delete first;
  send(win::kWmPointerUpdate, pointer(6, 0), 20, 20);
  send(win::kWmPointerUp, pointer(6, 0), 20, 20);
  EXPECT_EQ(log, (std::vector<std::string>{"first down 6 10,10"}));
}

// Key messages go to the view that took the last press, and to none before any press or once
// that view went.
TEST_F(WidgetTest, KeyMessagesReachTheViewThatTookTheLastPress) {
  std::vector<std::string> log;
  TestDelegate delegate;
  auto* first = new PointerLogView("first", &log, /*takes_presses=*/true);
  auto* second = new PointerLogView("second", &log, /*takes_presses=*/false);
  delegate.GetContentsView()->AddChildView(first);
  delegate.GetContentsView()->AddChildView(second);
  auto widget = MakeWidget(&delegate, {0, 0, 100, 50}, /*frameless=*/true);
  first->SetBoundsRect({0, 0, 50, 50});
  second->SetBoundsRect({50, 0, 50, 50});
  const win::HWND native = widget->GetNativeView();
  // 0x41 is the virtual key of A. No view has taken a press yet, so the key has no target and
  // nothing is logged.
  win::SendMessageW(native, win::kWmKeyDown, 0x41, 0);
  EXPECT_TRUE(log.empty());
  // A press the second view does not take leaves the keys with no view.
  win::SendMessageW(native, win::kWmLButtonDown, 0, win::MakeLparam(60, 5));
  win::SendMessageW(native, win::kWmKeyDown, 0x41, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"second press 10,5"}));
  log.clear();
  win::SendMessageW(native, win::kWmLButtonDown, 0, win::MakeLparam(5, 5));
  win::SendMessageW(native, win::kWmLButtonUp, 0, win::MakeLparam(5, 5));
  win::SendMessageW(native, win::kWmKeyDown, 0x41, 0);
  win::SendMessageW(native, win::kWmChar, 'a', 0);
  win::SendMessageW(native, win::kWmKeyUp, 0x41, 0);
  // The keys still arrive after the button is up: the target lasts beyond the release, unlike the
  // view that holds the pointer. 256, 258 and 257 are WM_KEYDOWN, WM_CHAR and WM_KEYUP; 65 is the
  // key 0x41 and 97 the character 'a'.
  EXPECT_EQ(log,
            (std::vector<std::string>{"first press 5,5", "first left-up 5,5", "first key 256 65",
                                      "first key 258 97", "first key 257 65"}));
  log.clear();
  delegate.GetContentsView()->RemoveChildView(first);
  delete first;
  win::SendMessageW(native, win::kWmKeyDown, 0x41, 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(WidgetTest, AlwaysOnTopAcceptsKnownLevelsAndReportsUnknownOnes) {
  TestDelegate delegate;
  auto widget = MakeWidget(&delegate, {0, 0, 200, 200});
  for (const char* level : {"", "normal", "floating", "status", "screen-saver"}) {
    SCOPED_TRACE(level);
    std::string error;
    widget->SetAlwaysOnTop(true, level, 0, &error);
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(widget->IsAlwaysOnTop());
    // Taken off again in each round, so that the next level has to put the window on top by itself
    // and cannot pass on the state left by the one before.
    widget->SetAlwaysOnTop(false, "", 0, &error);
    EXPECT_FALSE(widget->IsAlwaysOnTop());
  }
  std::string error;
  // An unknown level is reported, but the window still goes on top. The relative level of 3 has no
  // effect on the outcome.
  widget->SetAlwaysOnTop(true, "ceiling", 3, &error);
  EXPECT_EQ(error, "Unknown level: ceiling");
  EXPECT_TRUE(widget->IsAlwaysOnTop());
}

TEST_F(WidgetTest, TitleAndFlashingReachTheDesktop) {
  TestDelegate delegate;
  auto widget = MakeWidget(&delegate, {0, 0, 200, 200});
  // Changing the delegate's title does nothing to the window by itself; the widget reads it again
  // in UpdateWindowTitle.
  delegate.title = u"Renamed";
  widget->UpdateWindowTitle();
  EXPECT_EQ(win::GetWindowTitle(widget->GetNativeView()), u"Renamed");
  widget->FlashFrame(true);
  EXPECT_EQ(win::GetWindowFlashing(widget->GetNativeView()), win::kFlashwAll);
  widget->FlashFrame(false);
  EXPECT_EQ(win::GetWindowFlashing(widget->GetNativeView()), win::kFlashwStop);
}

// A pre-handler that answers one message itself and counts all it sees.
class CountingHost : public NativeWindowHost {
 public:
  bool PreHandleMessage(win::UINT message, win::WPARAM, win::LPARAM,
                        win::LRESULT* result) override {
    // Counts before deciding, so the message that is answered here is counted as well.
    ++seen;
    if (message != win::kWmClose) return false;
    *result = 7;
    // True ends the processing, so the widget never gets to treat the message as a close. The
    // answer of 7 is there to be recognized by the sender.
    return true;
  }
  int seen = 0;
};

TEST_F(WidgetTest, EveryMessagePassesThePreHandlerFirst) {
  TestDelegate delegate;
  Widget widget;
  delegate.widget = &widget;
  auto host = std::make_unique<CountingHost>();
  CountingHost* counting = host.get();
  WidgetInitParams params;
  params.delegate = &delegate;
  params.bounds = {0, 0, 200, 200};
  params.native_window_host = std::move(host);
  widget.Init(std::move(params));
  EXPECT_EQ(widget.native_window_host(), counting);
  EXPECT_EQ(counting->hwnd(), widget.GetNativeView());
  // Messages sent while the window is being created are counted, which needs the host to be in
  // place before the window is.
  EXPECT_GE(counting->seen, 2);  // creation's messages included
  const int before = counting->seen;
  // The 7 comes from the host, which shows that its answer reaches the sender unchanged.
  EXPECT_EQ(win::SendMessageW(widget.GetNativeView(), win::kWmClose, 0, 0), 7);
  // A close would be carried out in a later message, so the loop has to run before the checks can
  // say that none was started.
  RunUntilIdle();
  EXPECT_FALSE(widget.IsClosed());
  EXPECT_EQ(delegate.closings, 0);
  EXPECT_GT(counting->seen, before);
}

TEST_F(WidgetTest, CloseAsksTheWindowContentViewAndCloseNowDoesNot) {
  {
    TestDelegate delegate;
    delegate.refuse_close = true;
    auto widget = MakeWidget(&delegate, {0, 0, 200, 200});
    // Needs no RemoveObserver in either block: the widget is closed, and its observers told,
    // before this object goes out of scope.
    RecordingObserver observer;
    widget->AddObserver(&observer);
    widget->Show();
    // The desktop's close (a user's click) and Close both ask, and the refusal keeps the window.
    win::SendMessageW(widget->GetNativeView(), win::kWmClose, 0, 0);
    widget->Close();
    RunUntilIdle();
    // One question for the WM_CLOSE message and one for the Close call.
    EXPECT_EQ(delegate.can_close_questions, 2);
    EXPECT_FALSE(widget->IsClosed());
    EXPECT_TRUE(widget->IsVisible());
    // Saved now because GetNativeView returns null once the widget is closed, and the test still
    // has to ask the desktop about this window.
    win::HWND hwnd = widget->GetNativeView();
    widget->CloseNow();
    // Still 2: CloseNow does not ask, so a client view that refuses cannot stop it.
    EXPECT_EQ(delegate.can_close_questions, 2);
    EXPECT_TRUE(widget->IsClosed());
    EXPECT_FALSE(win::IsWindow(hwnd));
    EXPECT_EQ(delegate.closings, 1);
    EXPECT_EQ(observer.destroyings, 1);
    EXPECT_EQ(widget->GetNativeView(), nullptr);
  }
  {
    TestDelegate delegate;
    auto widget = MakeWidget(&delegate, {0, 0, 200, 200});
    RecordingObserver observer;
    widget->AddObserver(&observer);
    widget->Show();
    win::HWND hwnd = widget->GetNativeView();
    widget->Close();
    // Hidden at once, destroyed in a later message, once.
    EXPECT_FALSE(widget->IsVisible());
    EXPECT_FALSE(widget->IsClosed());
    // A close is already on its way, so this one must not add another. The single closing and
    // destroying counted below depend on that.
    widget->Close();
    RunUntilIdle();
    EXPECT_TRUE(widget->IsClosed());
    EXPECT_FALSE(win::IsWindow(hwnd));
    EXPECT_EQ(delegate.closings, 1);
    EXPECT_EQ(observer.destroyings, 1);
  }
}

// The widget did not start this destruction, yet the delegate and the observers must hear the same
// notices as after CloseNow.
TEST_F(WidgetTest, AWindowDestroyedFromOutsideClosesTheWidget) {
  TestDelegate delegate;
  auto widget = MakeWidget(&delegate, {0, 0, 200, 200});
  RecordingObserver observer;
  widget->AddObserver(&observer);
  win::DestroyWindow(widget->GetNativeView());
  EXPECT_TRUE(widget->IsClosed());
  EXPECT_EQ(delegate.closings, 1);
  EXPECT_EQ(observer.destroyings, 1);
  // Calls on a closed widget do nothing, so the delegate is not told of the closing a second time.
  widget->CloseNow();
  widget->Show();
  EXPECT_EQ(delegate.closings, 1);
}

TEST_F(WidgetTest, AWindowTheDesktopRefusesLeavesAClosedWidget) {
  TestDelegate owner_delegate;
  auto owner = MakeWidget(&owner_delegate, {0, 0, 100, 100});
  // The handle of a window that is then destroyed; used as the parent below, it makes the desktop
  // refuse to create the new window.
  win::HWND dead = owner->GetNativeView();
  owner->CloseNow();
  TestDelegate delegate;
  Widget widget;
  delegate.widget = &widget;
  WidgetInitParams params;
  params.delegate = &delegate;
  params.bounds = {0, 0, 100, 100};
  params.parent = dead;
  // Has to exist before Init, as the line is logged during that call.
  base::test::LogCapture capture;
  widget.Init(std::move(params));
  EXPECT_TRUE(capture.Contains(base::kLogError, "the desktop refused a widget's window"));
  EXPECT_TRUE(widget.IsClosed());
  EXPECT_EQ(widget.GetNativeView(), nullptr);
  // Everything after is harmless.
  widget.Show();
  widget.SetBounds({0, 0, 50, 50});
  widget.SetFullscreen(true);
  widget.Close();
  widget.PaintNow();
  EXPECT_FALSE(widget.IsVisible());
  EXPECT_EQ(widget.GetWindowBoundsInScreen(), UiRect());
  // There never was a window to close, so the delegate hears no WindowClosing, neither from Init
  // nor from the later Close.
  EXPECT_EQ(delegate.closings, 0);
}

// Registers itself for one accelerator and counts the presses.
class CountingTarget : public ShortcutTarget {
 public:
  // Answers true, meaning that the press was used.
  bool AcceleratorPressed(const KeyboardAccelerator&) override {
    ++presses;
    return true;
  }
  int presses = 0;
};

TEST_F(WidgetTest, KeyPressesReachTheWindowFocusKeepersAccelerators) {
  TestDelegate delegate;
  auto widget = MakeWidget(&delegate, {0, 0, 200, 200});
  widget->Show();
  CountingTarget target;
  // 'S' serves as the key code because the virtual keys of letters equal their capital letters.
  widget->GetWindowFocusKeeper()->RegisterAccelerator({'S', kAcceleratorControl, 0},
                                                      AcceleratorPriority::kNormal, &target);
  // Each key is handled before the next goes in: the desktop's key state is the latest.
  auto key = [](win::UINT vk, bool down) {
    // Goes in as desktop input and not as a message to the window, so the desktop's record of held
    // keys, Control among them, is up to date when the press is handled.
    win::InjectInput({.kind = win::InjectedInput::kKey, .key = vk, .down = down});
    RunUntilIdle();
  };
  key('S', true);
  key('S', false);
  RunUntilIdle();
  // S without Control does not match the registered accelerator.
  EXPECT_EQ(target.presses, 0);
  key(win::kVkControl, true);
  key('S', true);
  key('S', false);
  key(win::kVkControl, false);
  RunUntilIdle();
  // The press of S counts and its release does not, or this would be 2.
  EXPECT_EQ(target.presses, 1);
  // The target is declared after the widget and is destroyed first, so the focus keeper must not
  // be left with a pointer to it.
  widget->GetWindowFocusKeeper()->UnregisterAccelerators(&target);
}

TEST_F(WidgetTest, HitTestsOfTheStandardFrame) {
  TestDelegate delegate;
  auto widget = MakeWidget(&delegate, {100, 100, 400, 300});
  win::HWND hwnd = widget->GetNativeView();
  struct Case {
    int x, y;  // screen pixels
    win::LRESULT code;
  };
  // The window covers x 100 to 500 and y 100 to 400, with borders 8 wide and a caption reaching
  // down to y = 131. So 102 and 497 lie in the side borders, 110,115 is already past the left
  // border and in the caption, and 50,50 is outside the window.
  const Case cases[] = {
      {300, 250, kHitClient},      {300, 115, kHitCaption},  {102, 250, kHitLeft},
      {497, 250, kHitRight},       {300, 102, kHitTop},      {300, 397, kHitBottom},
      {102, 102, kHitTopLeft},     {497, 102, kHitTopRight}, {102, 397, kHitBottomLeft},
      {497, 397, kHitBottomRight}, {110, 115, kHitCaption},  {50, 50, kHitNowhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // 0x0084 is WM_NCHITTEST, whose point is in screen pixels.
    EXPECT_EQ(win::SendMessageW(hwnd, 0x0084, 0, win::MakeLparam(c.x, c.y)), c.code);
  }
  // A window that cannot resize has caption and client only.
  TestDelegate fixed_delegate;
  fixed_delegate.can_resize = false;
  auto fixed = MakeWidget(&fixed_delegate, {100, 100, 400, 300});
  // The border is still drawn but has nothing to drag: the left one answers 0, the desktop's code
  // for nowhere, and the top one counts as caption.
  EXPECT_EQ(win::SendMessageW(fixed->GetNativeView(), 0x0084, 0, win::MakeLparam(102, 250)), 0);
  EXPECT_EQ(win::SendMessageW(fixed->GetNativeView(), 0x0084, 0, win::MakeLparam(300, 102)),
            kHitCaption);
}

TEST_F(WidgetTest, TheStandardFrameGivesWindowBoundsAroundClientBounds) {
  for (double scale : {1.0, 1.5}) {
    SCOPED_TRACE(scale);
    ASSERT_TRUE(win::SetDesktopMonitors(test::OneMonitor(scale)));
    DisplayProvider::Get()->Refresh();
    TestDelegate delegate;
    auto widget = MakeWidget(&delegate, {100, 100, 400, 300});
    const UiRect client{0, 0, 800, 600};
    const UiRect window = widget->window_frame_area()->GetWindowBoundsForClientBounds(client);
    // At 1.5 every frame metric is scaled: 12 + 12 wide, 35 caption + 12 borders high.
    const UiRect expected = scale == 1.0 ? UiRect{-8, -31, 816, 639} : UiRect{-12, -47, 824, 659};
    EXPECT_EQ(window, expected);
    win::RECT adjusted = {0, 0, 800, 600};
    // A second opinion from the desktop's own calculation for the same style and DPI, so the frame
    // view and the real window frame cannot drift apart unnoticed.
    win::AdjustWindowRectExForDpi(
        &adjusted,
        static_cast<win::DWORD>(win::GetWindowLongW(widget->GetNativeView(), win::kGwlStyle)), 0, 0,
        win::GetDpiForWindow(widget->GetNativeView()));
    EXPECT_EQ(window, (UiRect{adjusted.left, adjusted.top, win::RectWidth(adjusted),
                              win::RectHeight(adjusted)}));
    // The client area in screen DIP lies inside the window bounds by the frame.
    const UiRect client_screen = widget->GetClientAreaBoundsInScreen();
    const UiRect window_screen = widget->GetWindowBoundsInScreen();
    EXPECT_GT(client_screen.y, window_screen.y);
    EXPECT_LT(client_screen.width, window_screen.width);
  }
}

TEST_F(WidgetTest, AFrameTypeChangeRecreatesTheFrameView) {
  TestDelegate delegate;
  auto widget = MakeWidget(&delegate, {0, 0, 300, 300});
  // Used only before the type changes. Each change makes a new frame view, so the checks below
  // fetch it again and do not reuse this pointer.
  WindowFrameView* native = widget->window_frame_area()->frame_view();
  EXPECT_NE(dynamic_cast<NativeFrameView*>(native), nullptr);
  widget->set_frame_type(FrameType::kForceCustom);
  EXPECT_FALSE(widget->ShouldUseNativeFrame());
  EXPECT_EQ(dynamic_cast<NativeFrameView*>(widget->window_frame_area()->frame_view()), nullptr);
  // The custom frame adds nothing around the client, so the bounds come back as they went in.
  EXPECT_EQ(widget->window_frame_area()->GetWindowBoundsForClientBounds({5, 5, 10, 10}),
            (UiRect{5, 5, 10, 10}));
  widget->set_frame_type(FrameType::kDefault);
  EXPECT_NE(dynamic_cast<NativeFrameView*>(widget->window_frame_area()->frame_view()), nullptr);
}

// The window's client pixels as the desktop shows them.
win::SurfaceImage ClientImage(win::HWND window) {
  win::SurfaceImage surface;
  // EXPECT and not ASSERT, since gtest's fatal checks return without a value and cannot be used in
  // a function that returns one. On failure the caller goes on with whatever the surface holds.
  EXPECT_TRUE(win::GetWindowSurface(window, &surface));
  return surface;
}

TEST_F(WidgetTest, ARedRootWithABlueChildPaintsThosePixelsAtEachScale) {
  for (double scale : {1.0, 1.5}) {
    SCOPED_TRACE(scale);
    ASSERT_TRUE(win::SetDesktopMonitors(test::OneMonitor(scale)));
    DisplayProvider::Get()->Refresh();
    TestDelegate delegate;
    auto* contents = new View;
    contents->SetSolidBackground(0xFFFF0000);
    auto* child = new View;
    child->SetSolidBackground(0xFF0000FF);
    child->SetBoundsRect({10, 10, 50, 40});
    contents->AddChildView(child);
    delegate.contents = contents;
    auto widget = MakeWidget(&delegate, {0, 0, 200, 150}, /*frameless=*/true);
    EXPECT_EQ(widget->presented_frame_count(), 0);
    widget->Show();
    // Show presents before it returns, and exactly once; no message loop has run yet.
    EXPECT_EQ(widget->presented_frame_count(), 1);
    const win::SurfaceImage image = ClientImage(widget->GetNativeView());
    const int width = static_cast<int>(200 * scale), height = static_cast<int>(150 * scale);
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    // Cuts off fractions. At 1.5 the child's edges of 10, 60 and 50 DIP become pixels 15, 90 and
    // 75.
    auto px = [scale](int dip) { return static_cast<int>(dip * scale); };
    EXPECT_EQ(image.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.At(width - 1, height - 1), 0xFFFF0000u);
    EXPECT_EQ(image.At(px(10), px(10)), 0xFF0000FFu);
    // Right and bottom edges are exclusive: 10 + 50 = 60 and 10 + 40 = 50 DIP, so at 1.5 pixel
    // 89,74 is the child's last and 90,75 is the parent's again.
    EXPECT_EQ(image.At(px(60) - 1, px(50) - 1), 0xFF0000FFu);
    EXPECT_EQ(image.At(px(60), px(50)), 0xFFFF0000u);
    EXPECT_EQ(image.At(px(10) - 1, px(10)), 0xFFFF0000u);
    // The desktop's picture of the window shows the same.
    win::SurfaceImage rendered;
    ASSERT_TRUE(win::RenderWindowImage(widget->GetNativeView(), &rendered));
    EXPECT_EQ(rendered.At(px(20), px(20)), 0xFF0000FFu);

    // A change schedules one paint, made in a later message.
    child->SetVisible(false);
    // A second change before the loop runs. Both are covered by the one paint counted below, and
    // as the child is hidden by then, its green never reaches the window.
    child->SetSolidBackground(0xFF00FF00);
    EXPECT_EQ(widget->presented_frame_count(), 1);
    RunUntilIdle();
    EXPECT_EQ(widget->presented_frame_count(), 2);
    EXPECT_EQ(ClientImage(widget->GetNativeView()).At(px(20), px(20)), 0xFFFF0000u);
  }
}

TEST_F(WidgetTest, TheDesktopsPngDumpShowsThePaintedViews) {
  ASSERT_TRUE(win::SetDesktopMonitors(test::OneMonitor(1.5)));
  DisplayProvider::Get()->Refresh();
  TestDelegate delegate;
  auto* contents = new View;
  contents->SetSolidBackground(0xFFFF0000);
  auto* child = new View;
  child->SetSolidBackground(0xFF0000FF);
  child->SetBoundsRect({20, 20, 40, 40});
  contents->AddChildView(child);
  delegate.contents = contents;
  auto widget = MakeWidget(&delegate, {10, 10, 200, 160});
  widget->Show();

  // The process id keeps test runs at the same time out of each other's folder; clearing it first
  // removes what an earlier process with the same id may have left.
  const std::string folder = testing::TempDir() + "kiln-widget-dump-" + std::to_string(getpid());
  std::filesystem::remove_all(folder);
  std::string error;
  ASSERT_TRUE(WriteDesktopDump(folder, {}, &error)) << error;
  win::SurfaceImage image;
  // The only visible window is the top one; its image has the desktop's frame around the client.
  ASSERT_TRUE(win::ReadPngFile(folder + "/window-1.png", &image, &error)) << error;
  // The picture is in memory by now, so the folder goes before the checks that could end the test
  // early.
  std::filesystem::remove_all(folder);
  // The dump covers the whole window with its frame: 200 * 1.5 = 300 and 160 * 1.5 = 240.
  ASSERT_EQ(image.width, 300);
  ASSERT_EQ(image.height, 240);
  // Around an empty client area at 0,0 the window starts at minus the left border and minus the
  // top part of the frame, so negating the two gives the client area's offset within the picture.
  const UiRect frame = widget->window_frame_area()->GetWindowBoundsForClientBounds({0, 0, 0, 0});
  const int left = -frame.x, top = -frame.y;
  EXPECT_EQ(image.At(left + 1, top + 1), 0xFFFF0000u);
  EXPECT_EQ(image.At(left + 30, top + 30), 0xFF0000FFu);  // DIP 20 is pixel 30
  // The child ends at 20 + 40 = 60 DIP, which is pixel 90: 89 is still blue and 90 is red again.
  EXPECT_EQ(image.At(left + 89, top + 89), 0xFF0000FFu);
  EXPECT_EQ(image.At(left + 90, top + 90), 0xFFFF0000u);
  EXPECT_EQ(image.At(0, 0), win::kFrameColor);
}

TEST_F(WidgetTest, AScaleChangeRepaintsAtTheNewScale) {
  TestDelegate delegate;
  auto* contents = new View;
  contents->SetSolidBackground(0xFFFF0000);
  auto* child = new View;
  child->SetSolidBackground(0xFF0000FF);
  child->SetBoundsRect({0, 0, 100, 100});
  contents->AddChildView(child);
  delegate.contents = contents;
  auto widget = MakeWidget(&delegate, {0, 0, 300, 300}, /*frameless=*/true);
  widget->Show();
  // At scale 1 the child ends at pixel 99, so 120 lies outside it. The same pixel falls inside
  // once the scale has doubled.
  EXPECT_EQ(ClientImage(widget->GetNativeView()).At(120, 120), 0xFFFF0000u);
  ASSERT_TRUE(win::SetDesktopMonitors(test::OneMonitor(2.0)));
  // Unlike the tests that set the scale before making a widget, this one does not refresh the
  // display provider itself; the window's own handling of the change has to do it.
  RunUntilIdle();
  // The child now covers 200 x 200 pixels.
  const win::SurfaceImage image = ClientImage(widget->GetNativeView());
  EXPECT_EQ(image.At(120, 120), 0xFF0000FFu);
  EXPECT_EQ(image.At(199, 199), 0xFF0000FFu);
  EXPECT_EQ(image.At(200, 200), 0xFFFF0000u);
  // The root view is measured in DIP, so at scale 2 it is half the client area's pixels.
  EXPECT_EQ(widget->GetRootView()->bounds().size(), (UiSize{image.width / 2, image.height / 2}));
}

TEST_F(WidgetTest, AHalfTransparentBackgroundBlendsOverTheClientColourNotTheLastFrame) {
  TestDelegate delegate;
  auto* contents = new View;
  contents->SetSolidBackground(0xFF0000FF);
  delegate.contents = contents;
  auto widget = MakeWidget(&delegate, {0, 0, 100, 100}, /*frameless=*/true);
  widget->Show();
  EXPECT_EQ(ClientImage(widget->GetNativeView()).At(50, 50), 0xFF0000FFu);
  contents->SetSolidBackground(0x80FF0000);
  // Paints at once, without waiting for the scheduled paint.
  widget->PaintNow();
  const uint32_t pixel = ClientImage(widget->GetNativeView()).At(50, 50);
  EXPECT_EQ(pixel >> 24, 0xFFu);
  // Red and green tell white underneath from the previous frame. Over white, red stays 0xFF and
  // green is 255 - 128 = 127, or 0x7F; over the old blue, red would be about 0x80 and green 0.
  // Blue comes to 0x7F in both cases.
  EXPECT_EQ((pixel >> 16) & 0xFF, 0xFFu);
  EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0x7F, 2);  // white underneath, not the blue
  EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 0x7F, 2);
}

TEST_F(WidgetTest, ATranslucentWidgetLeavesUnpaintedPixelsTransparent) {
  TestDelegate delegate;
  // Given no background on purpose, so the pixels outside the child are ones that no view paints.
  auto* contents = new View;
  auto* child = new View;
  child->SetSolidBackground(0xFF00FF00);
  child->SetBoundsRect({0, 0, 10, 10});
  contents->AddChildView(child);
  delegate.contents = contents;
  Widget widget;
  delegate.widget = &widget;
  WidgetInitParams params;
  params.delegate = &delegate;
  params.bounds = {0, 0, 50, 50};
  params.remove_standard_frame = true;
  params.translucent = true;
  widget.Init(std::move(params));
  widget.Show();
  const win::SurfaceImage image = ClientImage(widget.GetNativeView());
  EXPECT_EQ(image.At(5, 5), 0xFF00FF00u);
  // Zero in the alpha byte as well: a translucent widget's surface starts out transparent, where
  // an opaque one has the client colour under its views.
  EXPECT_EQ(image.At(30, 30), 0u);
}

}  // namespace
}  // namespace runtime_base
