// The host window over the widget layer on the headless desktop, with a real task loop: creation
// from its options (sizes, styles, centring, the first frame), visibility, states and geometry,
// the flags and appearance, the widget's callbacks and the attached container, the modal-child
// count and the close protocol.

#include "app/api/window/host_window.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/api/window/image_command_record.h"
#include "app/api/window/taskbar_integration.h"
#include "app/api/window/test/host_window_fixture.h"
#include "app/host/application_object.h"
#include "app/host/window_list.h"
#include "app/host/window_options.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/ui/assistive_support_state.h"
#include "runtime_base/ui/views/accelerated_drawing.h"
#include "runtime_base/ui/views/display_provider.h"
#include "win/desktop/gdi.h"
#include "win/desktop/icons.h"
#include "win/desktop/input.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/monitors.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/system_metrics.h"
#include "win/desktop/taskbar_state.h"
#include "win/desktop/window_attributes.h"
#include "win/desktop/window_properties.h"
#include "win/desktop/window_state.h"
#include "win/desktop/window_surface.h"

namespace app {
namespace {

class CountingObserver : public WindowObserver {
 public:
  void OnCloseRequested(bool* prevent) override {
    ++requests;
    if (refuse) *prevent = true;
  }
  void OnClosed() override { ++closed; }
  void OnMove() override { ++moves; }
  void OnResize() override { ++resizes; }
  void OnFocus() override { ++focus; }
  void OnBlur() override { ++blur; }
  void OnEnterFullScreen() override { ++entered_full_screen; }
  void OnLeaveFullScreen() override { ++left_full_screen; }
  int requests = 0;
  bool refuse = false;
  int closed = 0;
  int moves = 0;
  int resizes = 0;
  int focus = 0;
  int blur = 0;
  int entered_full_screen = 0;
  int left_full_screen = 0;
};

class CancelCounter : public WindowListObserver {
 public:
  void OnWindowCloseCancelled(WindowBase* window) override { ++cancelled; }
  int cancelled = 0;
};

uint32_t Style(const HostWindow& window) {
  return static_cast<uint32_t>(win::GetWindowLongW(window.GetNativeWindowHandle(), win::kGwlStyle));
}

uint32_t ExtendedStyle(const HostWindow& window) {
  return static_cast<uint32_t>(
      win::GetWindowLongW(window.GetNativeWindowHandle(), win::kGwlExStyle));
}

win::RECT WindowRectOf(const HostWindow& window) {
  win::RECT rect = {};
  EXPECT_TRUE(win::GetWindowRect(window.GetNativeWindowHandle(), &rect));
  return rect;
}

// ---- Construction.

TEST_F(HostWindowTest, TheInitialSizeIsClampedAndCentredOnTheWorkArea) {
  struct Case {
    const char* options;
    int32_t width;
    int32_t height;
  };
  const Case kCases[] = {
      {"{show: false}", 800, 600},
      {"{show: false, initialWidth: -5, initialHeight: 300}", 0, 300},
      {"{show: false, initialWidth: 'wide', initialHeight: 250.5}", 800, 600},
      {"{show: false, decor: false, initialWidth: 320, initialHeight: 200}", 320, 200},
      // Ignored without a frame: the window is the content.
      {"{show: false, decor: false, sizeIsContentSize: true, initialWidth: 320, "
       "initialHeight: 200}",
       320, 200},
  };
  const WindowRect area = WorkArea();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    std::unique_ptr<HostWindow> window = Make(c.options);
    const WindowRect bounds = window->GetBounds();
    EXPECT_EQ(bounds.width, c.width);
    EXPECT_EQ(bounds.height, c.height);
    EXPECT_EQ(bounds.x, area.x + (area.width - c.width) / 2);
    EXPECT_EQ(bounds.y, area.y + (area.height - c.height) / 2);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(window->last_window_state(), 1);
  }

  // A framed window sized by its content: the frame comes around the asked-for size.
  std::unique_ptr<HostWindow> content_sized =
      Make("{show: false, sizeIsContentSize: true, initialWidth: 320, initialHeight: 200}");
  EXPECT_EQ(content_sized->GetContentSize(), (WindowSize{320, 200}));
  EXPECT_GT(content_sized->GetBounds().width, 320);
  EXPECT_EQ(Make("{show: false, startFullScreen: true}")->last_window_state(), 5);
  std::unique_ptr<HostWindow> full_screen = Make("{startFullScreen: true}");
  EXPECT_TRUE(full_screen->IsFullScreen()) << "starting full screen enters it, too";
  EXPECT_EQ(full_screen->GetBounds(), WindowRect({0, 0, 1920, 1080}));

  // Windows allowed past the screens start with the widest content limits, framed or not: the
  // options name no limit, so applying them changes none.
  for (const char* source : {"{show: false, decor: false, allowSizeBeyondScreens: true}",
                             "{show: false, allowSizeBeyondScreens: true}"}) {
    SCOPED_TRACE(source);
    EXPECT_EQ(Make(source)->GetContentSizeConstraints(),
              (WindowSizeConstraints{0, 0, 0x0CCCCCCC, 0x0CCCCCCC}));
  }
  EXPECT_EQ(Make("{show: false}")->GetContentSizeConstraints(), WindowSizeConstraints());
}

TEST_F(HostWindowTest, TheOptionsChooseTheStyles) {
  constexpr uint32_t kCaption = win::kWsCaption;
  constexpr uint32_t kThick = win::kWsThickFrame;
  constexpr uint32_t kMin = win::kWsMinimizeBox;
  constexpr uint32_t kMax = win::kWsMaximizeBox;
  struct Case {
    const char* options;
    uint32_t present;
    uint32_t absent;
  };
  const Case kCases[] = {
      {"{}", kCaption | kThick | kMin | kMax, 0},
      {"{sizingBorder: false}", kCaption, kThick},
      // Translucent windows never get a sizing border, whatever the option says.
      {"{translucent: true, sizingBorder: true}", kCaption, kThick},
      {"{translucent: true, decor: false}", kMin | kMax, kCaption | kThick},
      {"{decor: false}", kCaption | kThick | kMin | kMax, 0},
      {"{decor: false, canResize: false, canMaximize: false}", kCaption | kMin, kThick | kMax},
      // Neither frame nor sizing border: only the boxes the flags ask for.
      {"{decor: false, sizingBorder: false, canMinimize: true, canMaximize: false}", kMin,
       kCaption | kThick | kMax},
      {"{decor: false, sizingBorder: false, canMinimize: false}", kMax, kCaption | kThick | kMin},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    std::unique_ptr<HostWindow> window = Make(c.options);
    EXPECT_EQ(Style(*window) & c.present, c.present);
    EXPECT_EQ(Style(*window) & c.absent, 0u);
  }
}

TEST_F(HostWindowTest, OnlyTheExactToolKindMakesAToolWindow) {
  struct Case {
    const char* kind;
    bool tool;
  };
  const Case kCases[] = {
      {"utility", true}, {"utilityx", false}, {"utilit", false}, {"Utility", false}, {"", false},
  };
  static_assert(sizeof(HostWindow::kToolWindowKind) - 1 == 7);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.kind);
    std::unique_ptr<HostWindow> window =
        Make(std::string("{show: false, windowKind: '") + c.kind + "'}");
    EXPECT_EQ((ExtendedStyle(*window) & win::kWsExToolWindow) != 0, c.tool);
  }
}

TEST_F(HostWindowTest, WithoutASizingBorderAcceleratedDrawingComposites) {
  constexpr uint32_t kComposited = 0x02000000;
  struct Case {
    bool accelerated;
    const char* options;
    bool composited;
  };
  const Case kCases[] = {
      {false, "{sizingBorder: false}", false},
      {true, "{sizingBorder: false}", true},
      {true, "{}", false},
      {true, "{translucent: true}", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.options) + (c.accelerated ? " accelerated" : ""));
    runtime_base::SetAcceleratedDrawingEnabled(c.accelerated);
    std::unique_ptr<HostWindow> window = Make(c.options);
    EXPECT_EQ((ExtendedStyle(*window) & kComposited) != 0, c.composited);
  }
  runtime_base::SetAcceleratedDrawingEnabled(false);
}

TEST_F(HostWindowTest, AFreshWindowsFirstFrameShowsItsBackground) {
  std::unique_ptr<HostWindow> window =
      Make("{title: 'Fresh', initialWidth: 320, initialHeight: 240, backgroundShade: '#336699'}");
  EXPECT_TRUE(window->IsVisible());
  EXPECT_GE(window->widget()->presented_frame_count(), 1);
  const win::SurfaceImage image = DumpedImage("Fresh");
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 240);
  const WindowRect content = window->GetContentBounds();
  const WindowRect bounds = window->GetBounds();
  EXPECT_EQ(
      image.At(content.x - bounds.x + content.width / 2, content.y - bounds.y + content.height / 2),
      0xFF336699u);
}

// ---- Visibility, states and geometry.

TEST_F(HostWindowTest, FocusOnAHiddenWindowNeitherShowsNorActivatesIt) {
  // Another window takes the activation when this one gives it up.
  std::unique_ptr<HostWindow> other = Make("{}");
  std::unique_ptr<HostWindow> window = Make("{show: false}");
  window->Focus(true);
  EXPECT_FALSE(window->IsVisible());
  EXPECT_FALSE(window->IsFocused());
  EXPECT_NE(win::GetActiveWindow(), window->GetNativeWindowHandle());

  window->Show();
  window->Focus(true);
  EXPECT_TRUE(window->IsFocused());
  window->Focus(false);
  EXPECT_FALSE(window->IsFocused());
}

TEST_F(HostWindowTest, MaximizeShowsAHiddenWindowOrFillsTheWorkAreaWithoutASizingBorder) {
  std::unique_ptr<HostWindow> sizable = Make("{show: false}");
  sizable->Maximize();
  EXPECT_TRUE(sizable->IsVisible());
  EXPECT_TRUE(sizable->IsMaximized());

  std::unique_ptr<HostWindow> fixed = Make("{show: false, sizingBorder: false}");
  fixed->SetBounds({30, 40, 500, 300}, false);
  const WindowRect before = fixed->GetBounds();
  fixed->Maximize();
  EXPECT_EQ(fixed->GetBounds(), WorkArea());
  EXPECT_FALSE(fixed->IsMaximized()) << "emulated: the desktop's state is unchanged";
  fixed->Unmaximize();
  EXPECT_EQ(fixed->GetBounds(), before);
}

TEST_F(HostWindowTest, HiddenWindowsShowInTheStateAskedFor) {
  std::unique_ptr<HostWindow> active = Make("{}");
  std::unique_ptr<HostWindow> minimized = Make("{show: false}");
  minimized->Minimize();
  EXPECT_TRUE(minimized->IsVisible());
  EXPECT_TRUE(minimized->IsMinimized());

  // Shown without activation: the active window stays active, and a modal child shown so does
  // not count in its parent.
  std::unique_ptr<HostWindow> inactive = Make("{show: false, block: true}", active.get());
  inactive->ShowWithoutActivating();
  EXPECT_TRUE(inactive->IsVisible());
  EXPECT_FALSE(inactive->IsFocused());
  EXPECT_TRUE(active->IsFocused());
  EXPECT_TRUE(active->IsEnabled());
  EXPECT_EQ(active->modal_child_count(), 0);
}

TEST_F(HostWindowTest, FlashingAndTheAspectRatioReachTheWidget) {
  std::unique_ptr<HostWindow> window = Make("{}");
  window->SetFlashing(true);
  EXPECT_NE(win::GetWindowFlashing(window->GetNativeWindowHandle()), win::kFlashwStop);
  window->SetFlashing(false);
  EXPECT_EQ(win::GetWindowFlashing(window->GetNativeWindowHandle()), win::kFlashwStop);

  window->SetAspectRatio(2.0, {0, 0});
  window->SetBounds({0, 0, 600, 100}, false);
  EXPECT_EQ(window->GetSize(), (WindowSize{600, 300}));
  window->SetAspectRatio(0, {0, 0});
  window->SetBounds({0, 0, 600, 100}, false);
  EXPECT_EQ(window->GetSize(), (WindowSize{600, 100}));
}

TEST_F(HostWindowTest, AMinimizedWindowReportsItsRestoredBounds) {
  std::unique_ptr<HostWindow> window = Make("{}");
  window->SetBounds({50, 60, 400, 300}, false);
  window->Minimize();
  ASSERT_TRUE(window->IsMinimized());
  EXPECT_EQ(window->GetBounds(), (WindowRect{50, 60, 400, 300}));
  window->Restore();
  EXPECT_FALSE(window->IsMinimized());
  EXPECT_EQ(window->GetBounds(), (WindowRect{50, 60, 400, 300}));
}

TEST_F(HostWindowTest, FullScreenNotifiesFirstAndIsRefusedWhileNotAllowed) {
  struct Case {
    const char* options;
  };
  for (const char* options : {"{}", "{sizingBorder: false}"}) {
    SCOPED_TRACE(options);
    std::unique_ptr<HostWindow> window = Make(options);
    CountingObserver observer;
    window->AddObserver(&observer);
    window->SetBounds({10, 20, 400, 300}, false);
    // Leaving while not in full screen still notifies and sets the state.
    window->SetFullScreen(false);
    EXPECT_EQ(observer.left_full_screen, 1);
    EXPECT_EQ(window->last_window_state(), 1);

    window->SetFullScreen(true);
    EXPECT_EQ(observer.entered_full_screen, 1);
    EXPECT_EQ(window->last_window_state(), 5);
    const runtime_base::UiRect display =
        runtime_base::DisplayProvider::Get()->GetPrimaryDisplay().bounds;
    EXPECT_EQ(window->GetBounds(),
              (WindowRect{display.x, display.y, display.width, display.height}));
    window->SetFullScreen(false);
    EXPECT_EQ(window->GetBounds(), (WindowRect{10, 20, 400, 300}));
    EXPECT_TRUE(window->IsVisible());

    window->SetFullScreenAllowed(false);
    window->SetFullScreen(true);
    EXPECT_EQ(observer.entered_full_screen, 1);
    EXPECT_EQ(window->GetBounds(), (WindowRect{10, 20, 400, 300}));
    window->RemoveObserver(&observer);
  }
}

TEST_F(HostWindowTest, DipBoundsBecomePixelsAtTheMonitorsScale) {
  std::vector<win::MonitorDescription> monitors = win::DefaultMonitors();
  monitors[0].scale = 1.5;
  ASSERT_TRUE(win::SetDesktopMonitors(monitors));
  runtime_base::DisplayProvider::Get()->Refresh();

  std::unique_ptr<HostWindow> window = Make("{}");
  window->SetBounds({100, 100, 400, 300}, false);
  EXPECT_EQ(WindowRectOf(*window), (win::RECT{150, 150, 750, 600}));
  EXPECT_EQ(window->GetBounds(), (WindowRect{100, 100, 400, 300}));

  // The content conversions go through the frame at the monitor's DPI and back.
  win::RECT frame = {0, 0, 600, 450};
  ASSERT_TRUE(
      win::AdjustWindowRectExForDpi(&frame, Style(*window), 0, ExtendedStyle(*window), 144));
  const WindowRect outer = window->ContentBoundsToWindowBounds({0, 0, 400, 300});
  EXPECT_NEAR(outer.width, (frame.right - frame.left) / 1.5, 1);
  EXPECT_NEAR(outer.height, (frame.bottom - frame.top) / 1.5, 1);
}

// Each step shows, hides or closes one of two modal children of one parent; the parent's desktop
// window is enabled exactly when no shown child is left, whatever the order.
TEST_F(HostWindowTest, ModalChildrenDisableTheirParentWhileAnyIsShown) {
  enum Action { kShow, kHide, kClose };
  struct Step {
    int child;
    Action action;
    bool parent_enabled;
  };
  struct Sequence {
    const char* label;
    std::vector<Step> steps;
  };
  const Sequence kSequences[] = {
      {"both shown, hidden in turn",
       {{0, kShow, false}, {1, kShow, false}, {0, kHide, false}, {1, kHide, true}}},
      {"a child hidden twice while another is shown",
       {{0, kShow, false},
        {1, kShow, false},
        {0, kHide, false},
        {0, kHide, false},
        {1, kHide, true}}},
      {"hidden, then closed, then the other shown",
       {{0, kShow, false},
        {0, kHide, true},
        {0, kClose, true},
        {1, kShow, false},
        {1, kHide, true}}},
      {"shown twice counts once",
       {{0, kShow, false},
        {0, kShow, false},
        {1, kShow, false},
        {1, kClose, false},
        {0, kHide, true}}},
      {"a hidden child closed while the other is shown",
       {{1, kShow, false}, {0, kClose, false}, {1, kClose, true}}},
  };
  for (const Sequence& sequence : kSequences) {
    SCOPED_TRACE(sequence.label);
    std::unique_ptr<HostWindow> parent = Make("{}");
    std::unique_ptr<HostWindow> children[] = {Make("{show: false, block: true}", parent.get()),
                                              Make("{show: false, block: true}", parent.get())};
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& step = sequence.steps[i];
      HostWindow* child = children[step.child].get();
      switch (step.action) {
        case kShow:
          child->Show();
          break;
        case kHide:
          child->Hide();
          break;
        case kClose:
          child->CloseWithoutAsking();
          break;
      }
      EXPECT_EQ(parent->IsEnabled(), step.parent_enabled);
      EXPECT_GE(parent->modal_child_count(), 0);
    }
  }

  // A window without the blocks-parent flag, or without a parent, counts nowhere.
  std::unique_ptr<HostWindow> parent = Make("{}");
  std::unique_ptr<HostWindow> plain = Make("{}", parent.get());
  std::unique_ptr<HostWindow> orphan = Make("{block: true}");
  EXPECT_TRUE(parent->IsEnabled());
  EXPECT_EQ(parent->modal_child_count(), 0);
}

TEST_F(HostWindowTest, ClosingAShownModalChildReenablesAndFocusesItsParent) {
  std::unique_ptr<HostWindow> parent = Make("{}");
  std::unique_ptr<HostWindow> child = Make("{block: true}", parent.get());
  EXPECT_FALSE(parent->IsEnabled());
  EXPECT_TRUE(child->IsFocused());
  child->CloseWithoutAsking();
  EXPECT_TRUE(parent->IsEnabled());
  EXPECT_TRUE(parent->IsFocused());
  EXPECT_EQ(parent->modal_child_count(), 0);
}

// ---- Flags and appearance.

TEST_F(HostWindowTest, OpacityIsClampedBeforeItBecomesTheAlphaByte) {
  struct Case {
    double opacity;
    uint8_t alpha;
    double kept;
  };
  const Case kCases[] = {
      {0.5, 127, 0.5},
      {1.0, 255, 1.0},
      {0.0, 0, 0.0},
      {2.0, 255, 1.0},
      {-1.0, 0, 0.0},
      {std::numeric_limits<double>::quiet_NaN(), 255, 1.0},
      {std::numeric_limits<double>::infinity(), 255, 1.0},
  };
  std::unique_ptr<HostWindow> window = Make("{}");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.opacity);
    window->SetOpacity(c.opacity);
    win::DWORD key = 0;
    uint8_t alpha = 0;
    win::DWORD flags = 0;
    ASSERT_TRUE(
        win::GetLayeredWindowAttributes(window->GetNativeWindowHandle(), &key, &alpha, &flags));
    EXPECT_EQ(alpha, c.alpha);
    EXPECT_EQ(flags, win::kLwaAlpha);
    EXPECT_EQ(window->GetOpacity(), c.kept);
  }
}

TEST_F(HostWindowTest, ClickThroughKeepsTheLayerThatOpacityAdded) {
  std::unique_ptr<HostWindow> plain = Make("{}");
  plain->SetClickThrough(true, false);
  EXPECT_EQ(ExtendedStyle(*plain) & (win::kWsExLayered | win::kWsExTransparent),
            win::kWsExLayered | win::kWsExTransparent);
  plain->SetClickThrough(false, false);
  EXPECT_EQ(ExtendedStyle(*plain) & (win::kWsExLayered | win::kWsExTransparent), 0u);

  std::unique_ptr<HostWindow> faded = Make("{}");
  faded->SetOpacity(0.5);
  faded->SetClickThrough(true, false);
  faded->SetClickThrough(false, false);
  EXPECT_NE(ExtendedStyle(*faded) & win::kWsExLayered, 0u);
  EXPECT_EQ(ExtendedStyle(*faded) & win::kWsExTransparent, 0u);
}

TEST_F(HostWindowTest, ANotClosableWindowGreysItsCloseItemAndRefusesToClose) {
  std::unique_ptr<HostWindow> window = Make("{}");
  CountingObserver observer;
  window->AddObserver(&observer);
  CancelCounter cancels;
  WindowList::Observers().Add(&cancels);

  EXPECT_TRUE(window->IsClosable());
  window->SetClosable(false);
  EXPECT_FALSE(window->IsClosable());
  win::MENUITEMINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = win::kMiimState;
  ASSERT_TRUE(win::GetMenuItemInfoW(win::GetSystemMenu(window->GetNativeWindowHandle(), 0),
                                    win::kScClose, 0, &info));
  EXPECT_EQ(info.fState & win::kMfsGrayedDisabled, win::kMfsGrayedDisabled);
  window->Close();
  EXPECT_EQ(cancels.cancelled, 1);
  EXPECT_EQ(observer.requests, 0);
  EXPECT_FALSE(window->IsClosed());

  window->SetClosable(true);
  EXPECT_TRUE(window->IsClosable());
  window->Close();
  RunUntilIdle();
  EXPECT_EQ(observer.requests, 1);
  EXPECT_TRUE(window->IsClosed());
  EXPECT_EQ(observer.closed, 1);
  WindowList::Observers().Remove(&cancels);
  window->RemoveObserver(&observer);
}

TEST_F(HostWindowTest, UserControlFlagsFollowTheStyleOfFramedWindowsOnly) {
  std::unique_ptr<HostWindow> framed = Make("{}");
  framed->SetResizable(false);
  EXPECT_EQ(Style(*framed) & win::kWsThickFrame, 0u);
  EXPECT_FALSE(framed->IsResizable());
  framed->SetResizable(true);
  EXPECT_TRUE(framed->IsResizable());
  framed->SetMinimizable(false);
  framed->SetMaximizable(false);
  EXPECT_FALSE(framed->IsMinimizable());
  EXPECT_FALSE(framed->IsMaximizable());
  EXPECT_EQ(Style(*framed) & (win::kWsMinimizeBox | win::kWsMaximizeBox), 0u);

  // A frameless window keeps its style; the flag alone answers.
  std::unique_ptr<HostWindow> frameless = Make("{decor: false}");
  const uint32_t style = Style(*frameless);
  frameless->SetResizable(false);
  EXPECT_EQ(Style(*frameless), style);
  EXPECT_FALSE(frameless->IsResizable());
  EXPECT_FALSE(frameless->widget()->window_contents_delegate()->CanMaximize());

  framed->SetMovable(false);
  EXPECT_FALSE(framed->IsMovable());
}

TEST_F(HostWindowTest, TheTitleTheShadowAndTheCaptureAffinityReachTheDesktop) {
  // A caption alone stays the title; the applied title wins over it.
  std::unique_ptr<HostWindow> captioned = Make("{caption: 'First'}");
  EXPECT_EQ(captioned->GetTitle(), "First");
  EXPECT_EQ(win::GetWindowTitle(captioned->GetNativeWindowHandle()), u"First");
  std::unique_ptr<HostWindow> window = Make("{caption: 'First', title: 'Given'}");
  EXPECT_EQ(win::GetWindowTitle(window->GetNativeWindowHandle()), u"Given");
  window->SetTitle("Second");
  EXPECT_EQ(window->GetTitle(), "Second");
  EXPECT_EQ(win::GetWindowTitle(window->GetNativeWindowHandle()), u"Second");
  // The stored title itself still reaches the desktop, which may have changed meanwhile.
  win::SetWindowTextW(window->GetNativeWindowHandle(), u"Elsewhere");
  window->SetTitle(window->GetTitle());
  EXPECT_EQ(win::GetWindowTitle(window->GetNativeWindowHandle()), u"Second");

  EXPECT_FALSE(window->IsShadowEnabled());
  window->SetShadowEnabled(true);
  EXPECT_TRUE(window->IsShadowEnabled());
  EXPECT_EQ(win::GetPropW(window->GetNativeWindowHandle(), HostWindow::kShadowDepthProperty), 8);
  window->SetShadowEnabled(false);
  EXPECT_FALSE(window->IsShadowEnabled());

  window->SetCaptureExcluded(true);
  win::DWORD affinity = 0;
  ASSERT_TRUE(win::GetWindowDisplayAffinity(window->GetNativeWindowHandle(), &affinity));
  EXPECT_EQ(affinity, win::kWdaMonitor);
  window->SetCaptureExcluded(false);
  ASSERT_TRUE(win::GetWindowDisplayAffinity(window->GetNativeWindowHandle(), &affinity));
  EXPECT_EQ(affinity, win::kWdaNone);

  window->SetTopmost(true, "floating", 0, nullptr);
  EXPECT_TRUE(window->IsTopmost());
}

TEST_F(HostWindowTest, FocusableFalseKeepsTheWindowFromActivating) {
  std::unique_ptr<HostWindow> other = Make("{}");
  std::unique_ptr<HostWindow> window = Make("{}");
  ASSERT_TRUE(window->IsFocused());
  window->SetFocusable(false);
  EXPECT_NE(ExtendedStyle(*window) & win::kWsExNoActivate, 0u);
  EXPECT_FALSE(window->IsFocused());
  window->Focus(true);
  EXPECT_FALSE(window->IsFocused()) << "a window that takes no focus is not activated";
  window->SetFocusable(true);
  EXPECT_EQ(ExtendedStyle(*window) & win::kWsExNoActivate, 0u);
  EXPECT_FALSE(window->IsFocused()) << "deactivated either way";
  window->Focus(true);
  EXPECT_TRUE(window->IsFocused());
}

// ---- Widget callbacks and the attached container.

TEST_F(HostWindowTest, APureMoveSendsNoResize) {
  std::unique_ptr<HostWindow> window = Make("{}");
  CountingObserver observer;
  window->AddObserver(&observer);
  window->SetPosition({10, 10}, false);
  EXPECT_EQ(observer.resizes, 0);
  EXPECT_GE(observer.moves, 1);
  window->SetSize({500, 400}, false);
  EXPECT_EQ(observer.resizes, 1);
  window->SetBounds({20, 20, 500, 400}, false);
  EXPECT_EQ(observer.resizes, 1);
  window->RemoveObserver(&observer);
}

TEST_F(HostWindowTest, AnAttachedContainerFollowsTheWindowByItsMask) {
  struct Case {
    uint8_t mask;
    // The container's size after the window grew by (100, 50), and after it shrank far.
    runtime_base::UiSize grown;
    runtime_base::UiSize shrunk;
  };
  const Case kCases[] = {
      {0, {200, 100}, {200, 100}},
      {1, {300, 100}, {0, 100}},
      {2, {200, 150}, {200, 0}},
      {3, {300, 150}, {0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.mask));
    std::unique_ptr<HostWindow> window = Make("{}");
    window->SetBounds({0, 0, 600, 400}, false);
    ContainerViewHost container(nullptr);
    container.SetViewBounds({10, 10, 200, 100});
    container.SetAutoResize(c.mask);
    window->SetAttachedView(&container);
    EXPECT_EQ(container.view()->parent(), window->content_view());

    window->SetSize({700, 450}, false);
    EXPECT_EQ(container.view()->bounds().size(), c.grown);
    EXPECT_EQ(container.view()->bounds().origin(), (runtime_base::UiPoint{10, 10}));
    window->SetSize({150, 120}, false);
    EXPECT_EQ(container.view()->bounds().size(), c.shrunk);
    window->SetAttachedView(nullptr);
    EXPECT_EQ(container.view()->parent(), nullptr);
  }

  // The container's view takes its own background, and a replaced container leaves the content.
  std::unique_ptr<HostWindow> window = Make("{}");
  ContainerViewHost first(nullptr);
  ContainerViewHost second(nullptr);
  first.SetViewBackgroundColor(0x8000FF00);
  EXPECT_TRUE(first.view()->has_background());
  EXPECT_EQ(first.view()->background_color(), 0x8000FF00u);
  window->SetAttachedView(&first);
  window->SetAttachedView(&second);
  EXPECT_EQ(first.view()->parent(), nullptr);
  EXPECT_EQ(second.view()->parent(), window->content_view());
  EXPECT_EQ(window->attached_view(), &second);
  window->SetAttachedView(nullptr);
}

// Whether a click at a point goes to the child window under it: not in the drag region of a
// frameless window, not on its resize border; always for framed and fixed-size windows.
TEST_F(HostWindowTest, ClicksInTheDragRegionOrOnTheBorderStayWithTheWindow) {
  struct Case {
    const char* options;
    runtime_base::UiPoint point;
    bool descends;
  };
  const Case kCases[] = {
      {"{decor: false}", {50, 15}, false},  // in the drag region
      {"{decor: false}", {50, 200}, true},  // in the client area
      {"{decor: false}", {2, 200}, false},  // on the left resize border
      {"{decor: false, canResize: false}", {2, 200}, true},
      {"{decor: false, canResize: false}", {50, 15}, false},
      {"{}", {2, 200}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.options << " " << c.point.x << "," << c.point.y);
    std::unique_ptr<HostWindow> window = Make(c.options);
    window->SetBounds({0, 0, 400, 300}, false);
    window->SetDraggableRegions({{true, {0, 0, 400, 30}}, {false, {300, 0, 100, 30}}});
    EXPECT_EQ(window->widget()->window_contents_delegate()->ShouldDescendIntoChildForEventHandling(
                  nullptr, c.point),
              c.descends);
  }
}

TEST_F(HostWindowTest, FocusAndBlurArriveInALaterTask) {
  std::unique_ptr<HostWindow> first = Make("{}");
  RunUntilIdle();
  CountingObserver observer;
  first->AddObserver(&observer);
  std::unique_ptr<HostWindow> second = Make("{}");
  EXPECT_EQ(observer.blur, 0) << "not inside the activation change";
  RunUntilIdle();
  EXPECT_EQ(observer.blur, 1);
  first->Focus(true);
  EXPECT_EQ(observer.focus, 0);
  RunUntilIdle();
  EXPECT_EQ(observer.focus, 1);

  // A window gone before the task runs is not reached.
  second->Focus(true);
  first->RemoveObserver(&observer);
  first.reset();
  RunUntilIdle();
}

TEST_F(HostWindowTest, AWindowWithoutAPageClosesOnRequestUnlessAnObserverRefuses) {
  struct Case {
    const char* label;
    void (*request)(HostWindow* window);
  };
  const Case kCases[] = {
      {"member", [](HostWindow* window) { window->Close(); }},
      {"desktop",
       [](HostWindow* window) {
         win::SendMessageW(window->GetNativeWindowHandle(), win::kWmClose, 0, 0);
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<HostWindow> window = Make("{}");
    CountingObserver counter;
    window->AddObserver(&counter);
    counter.refuse = true;
    c.request(window.get());
    RunUntilIdle();
    EXPECT_EQ(counter.requests, 1);
    EXPECT_FALSE(window->IsClosed());
    EXPECT_NE(window->handle(), nullptr);
    EXPECT_TRUE(window->IsVisible()) << "a refused close leaves the window as it was";
    counter.refuse = false;
    c.request(window.get());
    RunUntilIdle();
    EXPECT_EQ(counter.requests, 2);
    EXPECT_TRUE(window->IsClosed());
    EXPECT_EQ(window->handle(), nullptr);
    EXPECT_EQ(counter.closed, 1);
    window->CloseWithoutAsking();
    EXPECT_EQ(counter.closed, 1);
    window->RemoveObserver(&counter);
  }
}

// Application commands (the keyboard's and mouse's Back, Forward, Play... keys) arrive as named
// events; the window's other messages reach the observers' hook.
TEST_F(HostWindowTest, ApplicationCommandsArriveByName) {
  struct Commands final : WindowObserver {
    void OnAppCommand(const std::string& name) override { names.push_back(name); }
    void OnWindowMessage(uint32_t message, uint64_t, uint64_t) override {
      if (message == win::kWmAppCommand) ++app_command_messages;
    }
    std::vector<std::string> names;
    int app_command_messages = 0;
  } commands;
  std::unique_ptr<HostWindow> window = Make("{}");
  window->AddObserver(&commands);
  // Command 1 from the mouse (device bits 0x8000), then command 53 from a key.
  win::SendMessageW(window->GetNativeWindowHandle(), win::kWmAppCommand, 0,
                    static_cast<win::LPARAM>((0x8000 | 1) << 16));
  win::SendMessageW(window->GetNativeWindowHandle(), win::kWmAppCommand, 0,
                    static_cast<win::LPARAM>(53 << 16));
  const std::vector<std::string> expected = {
      std::string(HostWindowMessageHandler::AppCommandName(1)),
      std::string(HostWindowMessageHandler::AppCommandName(53))};
  EXPECT_EQ(commands.names, expected);
  EXPECT_EQ(commands.app_command_messages, 2);
  window->RemoveObserver(&commands);
}

TEST_F(HostWindowTest, IconsAreCopiesTheWindowDestroys) {
  const int64_t before = win::LiveIconCountForTesting();
  {
    std::unique_ptr<HostWindow> window = Make("{}");
    std::vector<uint32_t> pixels(16 * 16, 0xFF00FF00);
    win::HICON icon = win::CreateIconFromPixels(16, 16, pixels.data());
    ASSERT_NE(icon, nullptr);
    window->SetIcons(icon, icon);
    window->SetIcons(icon, icon);
    EXPECT_EQ(win::LiveIconCountForTesting(), before + 3);
    EXPECT_EQ(win::SendMessageW(window->GetNativeWindowHandle(), win::kWmGetIcon, win::kIconBig, 0),
              reinterpret_cast<win::LRESULT>(window->big_icon()));
    win::DestroyIcon(icon);
  }
  EXPECT_EQ(win::LiveIconCountForTesting(), before);
}
TEST_F(HostWindowTest, ABackgroundColourBecomesTheClassBrushAndTheClientPixels) {
  std::unique_ptr<HostWindow> window =
      Make("{title: 'Red', backgroundShade: '#ff0000', initialWidth: 300, initialHeight: 200}");
  const auto brush = reinterpret_cast<win::HBRUSH>(
      win::GetClassLongPtrW(window->GetNativeWindowHandle(), win::kGclpHbrBackground));
  ASSERT_NE(brush, nullptr);
  win::COLORREF color = 0;
  ASSERT_TRUE(win::GetSolidBrushColor(brush, &color));
  EXPECT_EQ(color, 0x000000FFu);

  window->RepaintWindow();
  RunUntilIdle();
  const win::SurfaceImage image = DumpedImage("Red");
  const WindowRect content = window->GetContentBounds();
  const WindowRect bounds = window->GetBounds();
  ASSERT_GT(image.width, 0);
  EXPECT_EQ(image.At(content.x - bounds.x + 10, content.y - bounds.y + 10), 0xFFFF0000u);
  EXPECT_EQ(window->GetViewBackgroundColor(), 0xFFFF0000u);

  // Another colour replaces the brush.
  window->SetBackgroundColor("#0000ff");
  const auto blue = reinterpret_cast<win::HBRUSH>(
      win::GetClassLongPtrW(window->GetNativeWindowHandle(), win::kGclpHbrBackground));
  ASSERT_TRUE(win::GetSolidBrushColor(blue, &color));
  EXPECT_EQ(color, 0x00FF0000u);
}

// ---- The taskbar.

TEST_F(HostWindowTest, HidingFromTheTaskbarTakesTheTabAwayAndBringsItBackWithItsToolbar) {
  std::unique_ptr<HostWindow> window = Make("{}");
  const win::HWND handle = window->GetNativeWindowHandle();
  std::vector<TaskbarButtonSpec> specs(2);
  specs[0].caption = "Play";
  specs[1].caption = "Stop";
  ASSERT_TRUE(window->taskbar()->SetThumbnailButtons(handle, specs));

  window->SetHiddenFromTaskbar(true);
  win::TaskbarWindowState state;
  ASSERT_TRUE(win::GetTaskbarWindowState(handle, &state));
  EXPECT_FALSE(state.tab_present);

  window->SetHiddenFromTaskbar(false);
  ASSERT_TRUE(win::GetTaskbarWindowState(handle, &state));
  EXPECT_TRUE(state.tab_present);
  EXPECT_TRUE(state.buttons_added) << "the new button gets the toolbar again";
  ASSERT_EQ(state.buttons.size(), 7u);
  EXPECT_EQ(state.buttons[0].tip, u"Play");

  // Focusable again: deactivated and back on the taskbar.
  window->SetHiddenFromTaskbar(true);
  window->SetFocusable(true);
  ASSERT_TRUE(win::GetTaskbarWindowState(handle, &state));
  EXPECT_TRUE(state.tab_present);

  // Without a taskbar nothing changes.
  win::SetTaskbarAvailable(false);
  window->SetHiddenFromTaskbar(true);
  win::SetTaskbarAvailable(true);
  ASSERT_TRUE(win::GetTaskbarWindowState(handle, &state));
  EXPECT_TRUE(state.tab_present);
}

TEST_F(HostWindowTest, ProgressAndOverlayReachTheWindowsTaskbarButton) {
  std::unique_ptr<HostWindow> window = Make("{}");
  const win::HWND handle = window->GetNativeWindowHandle();
  window->SetProgress(0.5, 4);
  win::TaskbarWindowState state;
  ASSERT_TRUE(win::GetTaskbarWindowState(handle, &state));
  EXPECT_EQ(state.progress_state, win::kTbpfNormal);
  EXPECT_EQ(state.progress_completed, 50u);
  EXPECT_EQ(state.progress_total, 100u);
  window->SetProgress(7.0, 4);
  ASSERT_TRUE(win::GetTaskbarWindowState(handle, &state));
  EXPECT_EQ(state.progress_state, win::kTbpfIndeterminate);

  window->SetOverlayImage(nullptr, "none");
  ASSERT_TRUE(win::GetTaskbarWindowState(handle, &state));
  EXPECT_FALSE(state.overlay_icon.has_value());
}

// A thumbnail button's click arrives as the window's WM_COMMAND and runs the button's callback
// through the message handler.
TEST_F(HostWindowTest, AThumbnailButtonsClickRunsItsCallback) {
  std::unique_ptr<HostWindow> window = Make("{}");
  const win::HWND handle = window->GetNativeWindowHandle();
  Run("var clicks = 0;");
  v8::Local<v8::Value> record_value = Run("({caption: 'Go', press: () => { clicks++; }})");
  TaskbarButtonSpec spec;
  ConvertImageCommandRecord(isolate(), record_value, &spec);
  ASSERT_TRUE(window->taskbar()->SetThumbnailButtons(handle, {spec}));
  ASSERT_TRUE(win::ClickThumbnailButton(handle, TaskbarIntegration::kFirstButtonId));
  RunUntilIdle();
  EXPECT_EQ(Run("clicks")->Int32Value(context()).FromJust(), 1);
}

// Counts the application's assistive-support notifications.
class AssistiveObserverCounter final : public ApplicationObserver {
 public:
  void OnAccessibilitySupportChanged() override { ++changes; }
  int changes = 0;
};

std::string EmptyText() { return std::string(); }

// A screen reader's request for the client area's object reaches the window's message handler:
// support goes on and the application hears of it once.
TEST_F(HostWindowTest, AScreenReadersRequestSwitchesAssistiveSupportOnOnce) {
  runtime_base::AssistiveSupportState* state = runtime_base::AssistiveSupportState::Get();
  state->ResetForTesting();
  win::SetScreenReaderRunning(false);
  ApplicationObject application(ApplicationObject::ExecutableTextSources{&EmptyText, &EmptyText});
  AssistiveObserverCounter counter;
  application.observers().Add(&counter);
  std::unique_ptr<HostWindow> shown = Make("{}");

  struct Step {
    const char* what;
    bool reader_running;
    win::LPARAM object;
    int changes;
  };
  const Step kSteps[] = {
      {"no screen reader runs", false, win::kObjidClient, 0},
      {"another object than the client area", true, 1, 0},
      {"the client area with a screen reader", true, win::kObjidClient, 1},
      {"asked again", true, win::kObjidClient, 1},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    win::SetScreenReaderRunning(step.reader_running);
    win::SendMessageW(shown->GetNativeWindowHandle(), win::kWmGetObject, 0, step.object);
    EXPECT_EQ(counter.changes, step.changes);
  }
  EXPECT_TRUE(state->IsEnabled());
  EXPECT_TRUE(shown->message_handler()->assistive_technology_detected());

  application.observers().Remove(&counter);
  state->ResetForTesting();
  win::SetScreenReaderRunning(false);
}

}  // namespace
}  // namespace app
