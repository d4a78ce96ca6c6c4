// The host window's frame views over a recording window and real widgets: hit tests of frameless
// and framed windows, client-to-window bounds and the size limits; the window widget's frame
// re-creation and the native host's hand-over to the message handler.

#include "app/api/window/host_frame_views.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/api/window/host_window_message_handler.h"
#include "app/api/window/host_window_widget.h"
#include "app/api/window/suggestion_popup.h"
#include "app/host/test/test_windows.h"
#include "app/test/script_engine_fixture.h"
#include "runtime_base/ui/views/widget.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/window_state.h"

namespace app {
namespace {

using runtime_base::UiPoint;
using runtime_base::UiRect;
using runtime_base::UiSize;

class TestDelegate final : public runtime_base::WindowContentsDelegate {
 public:
  TestDelegate() { contents.set_owned_by_client(); }
  bool CanResize() const override { return resizable; }
  bool CanMaximize() const override { return resizable; }
  runtime_base::Widget* GetWidget() override { return widget; }
  runtime_base::View* GetContentsView() override { return &contents; }
  runtime_base::WindowFrameView* CreateWindowFrameView(runtime_base::Widget*) override {
    ++frames_made;
    return nullptr;
  }

  bool resizable = true;
  int frames_made = 0;
  runtime_base::Widget* widget = nullptr;
  runtime_base::View contents;
};

class HostFrameViewsTest : public ScriptEngineTest {
 protected:
  std::unique_ptr<test::RecordingWindow> MakeWindow(const std::string& options_source) {
    v8::Local<v8::Value> value = Run("(" + options_source + ")");
    EXPECT_FALSE(value.IsEmpty()) << options_source;
    return std::make_unique<test::RecordingWindow>(
        nullptr, ScriptDictionary(isolate(), value.As<v8::Object>()));
  }

  // A hidden widget of `delegate` (may be null) at (100, 100, 400, 300).
  std::unique_ptr<runtime_base::Widget> MakeWidget(TestDelegate* delegate, bool framed) {
    auto widget = std::make_unique<runtime_base::Widget>();
    if (delegate != nullptr) delegate->widget = widget.get();
    runtime_base::WidgetInitParams params;
    params.delegate = delegate;
    params.bounds = {100, 100, 400, 300};
    params.remove_standard_frame = !framed;
    widget->Init(std::move(params));
    return widget;
  }
};

TEST_F(HostFrameViewsTest, FramelessHitTests) {
  std::unique_ptr<test::RecordingWindow> window = MakeWindow("{decor: false}");
  ASSERT_FALSE(window->framed());
  window->SetDraggableRegions({{true, {0, 0, 400, 30}}, {false, {360, 0, 40, 30}}});

  enum class State { kNormal, kMaximized, kFullScreen };
  struct Case {
    const char* what;
    bool resizable;
    State state;
    UiPoint point;
    int32_t code;
  };
  const Case kCases[] = {
      {"inside", true, State::kNormal, {200, 150}, runtime_base::kHitClient},
      {"left border", true, State::kNormal, {2, 150}, runtime_base::kHitLeft},
      {"right border", true, State::kNormal, {397, 150}, runtime_base::kHitRight},
      {"bottom border", true, State::kNormal, {200, 296}, runtime_base::kHitBottom},
      {"bottom-right corner", true, State::kNormal, {398, 298}, runtime_base::kHitBottomRight},
      {"just inside the border", true, State::kNormal, {5, 150}, runtime_base::kHitClient},
      {"drag region", true, State::kNormal, {200, 10}, runtime_base::kHitCaption},
      {"drag region on the top border", true, State::kNormal, {200, 2}, runtime_base::kHitCaption},
      {"drag region in the top-left corner",
       true,
       State::kNormal,
       {1, 1},
       runtime_base::kHitCaption},
      {"cut out of the drag region: the top border",
       true,
       State::kNormal,
       {380, 2},
       runtime_base::kHitTop},
      {"cut out of the drag region: the top-right corner",
       true,
       State::kNormal,
       {398, 2},
       runtime_base::kHitTopRight},
      {"not resizable", false, State::kNormal, {2, 150}, runtime_base::kHitClient},
      {"not resizable, drag region", false, State::kNormal, {200, 10}, runtime_base::kHitCaption},
      {"maximized: no border", true, State::kMaximized, {2, 150}, runtime_base::kHitClient},
      {"maximized: the drag region drags",
       true,
       State::kMaximized,
       {200, 10},
       runtime_base::kHitCaption},
      {"full screen: no border", true, State::kFullScreen, {2, 150}, runtime_base::kHitClient},
      {"full screen: all client", true, State::kFullScreen, {200, 10}, runtime_base::kHitClient},
  };
  for (bool system_view : {false, true}) {
    for (const Case& test : kCases) {
      SCOPED_TRACE(std::string(test.what) + (system_view ? " (system frame view)" : ""));
      TestDelegate delegate;
      delegate.resizable = test.resizable;
      std::unique_ptr<runtime_base::Widget> widget = MakeWidget(&delegate, /*framed=*/false);
      if (test.state == State::kMaximized) widget->Maximize();
      if (test.state == State::kFullScreen) widget->SetFullscreen(true);
      std::unique_ptr<BorderlessFrameView> view = system_view
                                                      ? std::make_unique<SystemFrameView>()
                                                      : std::make_unique<BorderlessFrameView>();
      view->SetBoundsRect({0, 0, 400, 300});
      view->Attach(window.get(), widget.get());
      EXPECT_EQ(view->ClassifyPoint(test.point), test.code);
      EXPECT_EQ(view->NonClientHitTest(test.point), test.code);
      widget->CloseNow();
    }
  }
}

TEST_F(HostFrameViewsTest, WithoutADelegateNothingResizes) {
  std::unique_ptr<test::RecordingWindow> window = MakeWindow("{decor: false}");
  std::unique_ptr<runtime_base::Widget> widget = MakeWidget(nullptr, /*framed=*/false);
  ASSERT_EQ(widget->window_contents_delegate(), nullptr);
  BorderlessFrameView view;
  view.SetBoundsRect({0, 0, 400, 300});
  view.Attach(window.get(), widget.get());
  for (UiPoint point : {UiPoint{2, 150}, UiPoint{1, 1}, UiPoint{398, 298}, UiPoint{200, 2}}) {
    EXPECT_EQ(view.ClassifyResizeBorder(point), runtime_base::kHitNowhere);
    EXPECT_EQ(view.ClassifyPoint(point), runtime_base::kHitClient);
  }
  widget->CloseNow();
}

TEST_F(HostFrameViewsTest, AFramedWindowLeavesItsFrameToTheDesktop) {
  std::unique_ptr<test::RecordingWindow> window = MakeWindow("{}");
  ASSERT_TRUE(window->framed());
  TestDelegate delegate;
  std::unique_ptr<runtime_base::Widget> widget = MakeWidget(&delegate, /*framed=*/true);
  SystemFrameView view;
  EXPECT_STREQ(view.GetClassName(), "SystemFrameView");
  view.Attach(window.get(), widget.get());
  runtime_base::WindowContentView* client = widget->window_content_view();
  ASSERT_NE(client, nullptr);
  const UiRect client_bounds = client->bounds();
  ASSERT_FALSE(client_bounds.IsEmpty());

  // The client view's answer: 1 inside it, 0 on the desktop's frame around it, even on the
  // borders a frameless window would resize by.
  EXPECT_EQ(view.ClassifyPoint({client_bounds.x + 2, client_bounds.y + 100}),
            runtime_base::kHitClient);
  EXPECT_EQ(view.ClassifyPoint({client_bounds.x - 3, client_bounds.y - 10}),
            runtime_base::kHitNowhere);

  // The desktop's frame around the client bounds, as the standard frame view converts them.
  const UiRect kClient = {100, 100, 800, 600};
  runtime_base::NativeFrameView standard(widget.get());
  EXPECT_EQ(view.WindowBoundsForClient(kClient), standard.GetWindowBoundsForClientBounds(kClient));
  win::RECT expected = {100, 100, 900, 700};
  win::AdjustWindowRectExForDpi(
      &expected,
      static_cast<win::DWORD>(win::GetWindowLongW(widget->GetNativeView(), win::kGwlStyle)), 0,
      static_cast<win::DWORD>(win::GetWindowLongW(widget->GetNativeView(), win::kGwlExStyle)),
      win::GetDpiForWindow(widget->GetNativeView()));
  EXPECT_EQ(view.WindowBoundsForClient(kClient),
            (UiRect{expected.left, expected.top, expected.right - expected.left,
                    expected.bottom - expected.top}));
  EXPECT_NE(view.WindowBoundsForClient(kClient), kClient);
  widget->CloseNow();
}

TEST_F(HostFrameViewsTest, FramelessWindowBoundsForClientBounds) {
  std::unique_ptr<test::RecordingWindow> window = MakeWindow("{decor: false}");
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    UiRect client;
    UiRect window;
  };
  const Case kCases[] = {
      {{10, 20, 300, 200}, {10, 20, 300, 200}}, {{10, 20, 0, 200}, {10, 20, 1, 1}},
      {{10, 20, 300, 0}, {10, 20, 1, 1}},       {{-5, -7, 0, 0}, {-5, -7, 1, 1}},
      {{kMax, 20, 0, 0}, {kMax, 20, 0, 1}},     {{3, kMax, 40, 0}, {3, kMax, 1, 0}},
  };
  for (bool system_view : {false, true}) {
    std::unique_ptr<BorderlessFrameView> view =
        system_view ? std::make_unique<SystemFrameView>() : std::make_unique<BorderlessFrameView>();
    view->Attach(window.get(), nullptr);
    for (const Case& test : kCases) {
      SCOPED_TRACE(testing::Message()
                   << test.client.x << "," << test.client.y << " " << test.client.width << "x"
                   << test.client.height << (system_view ? " system" : ""));
      EXPECT_EQ(view->WindowBoundsForClient(test.client), test.window);
      EXPECT_EQ(view->GetWindowBoundsForClientBounds(test.client), test.window);
    }
  }
}

TEST_F(HostFrameViewsTest, SizeLimitsFollowTheContentConstraints) {
  std::unique_ptr<test::RecordingWindow> window = MakeWindow("{decor: false}");
  struct Case {
    const char* what;
    WindowSizeConstraints constraints;  // minimum width, height, maximum width, height
    UiSize minimum;
    UiSize maximum;
  };
  const Case kCases[] = {
      {"no limits", {0, 0, 0, 0}, {0, 0}, {0, 0}},
      {"a maximum of 0 stays unbounded", {300, 200, 500, 0}, {300, 200}, {500, 0}},
      {"a maximum below the minimum gives the minimum",
       {300, 200, 100, 50},
       {300, 200},
       {300, 200}},
      {"negative maxima become 0", {-10, 0, -5, 10}, {-10, 0}, {0, 10}},
  };
  BorderlessFrameView view;
  view.Attach(window.get(), nullptr);
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.what);
    window->SetContentSizeConstraints(test.constraints);
    EXPECT_EQ(view.MinimumWindowSize(), test.minimum);
    EXPECT_EQ(view.MaximumWindowSize(), test.maximum);
    EXPECT_EQ(view.GetMinimumSize(), test.minimum);
    EXPECT_EQ(view.GetMaximumSize(), test.maximum);
  }
}

// Records the messages the handler sees.
class MessageLog final : public HostWindowMessageDelegate {
 public:
  WindowRect GetCurrentBounds() const override { return {}; }
  bool IsFullScreen() const override { return false; }
  void SetBoundsWithoutAnimation(const WindowRect&) override {}
  win::HWND GetWindowHandle() const override { return nullptr; }
  bool IsMovable() const override { return true; }
  bool HandleThumbnailButtonClick(int32_t button_id) override {
    clicked.push_back(button_id);
    return true;
  }
  void ReportWindowMessage(uint32_t message, uint64_t, uint64_t) override {
    messages.push_back(message);
  }
  void ReportMaximized() override {}
  void ReportMinimized() override {}
  void ReportRestored() override {}
  void ReportUnmaximized() override {}
  void ReportEnteredFullScreen() override {}
  void ReportLogoff() override {}
  void ReportAppCommand(const std::string&) override {}

  std::vector<uint32_t> messages;
  std::vector<int32_t> clicked;
};

TEST_F(HostFrameViewsTest, TheNativeHostHandsMessagesToTheHandler) {
  MessageLog log;
  HostWindowMessageHandler handler(&log);
  HostWindowNativeHost host(&handler);
  win::LRESULT result = 99;
  EXPECT_TRUE(host.PreHandleMessage(HostWindowMessageHandler::kCommandMessage,
                                    (0x1800u << 16) | 40003u, 0, &result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(log.clicked, std::vector<int32_t>{40003});
  result = 99;
  EXPECT_FALSE(
      host.PreHandleMessage(HostWindowMessageHandler::kCommandMessage, 40003u, 0, &result));
  EXPECT_EQ(result, 99);
  HostWindowNativeHost without_handler(nullptr);
  EXPECT_FALSE(without_handler.PreHandleMessage(HostWindowMessageHandler::kCommandMessage,
                                                (0x1800u << 16) | 40003u, 0, &result));

  // Plugged into a widget, it sees the window's messages first.
  TestDelegate delegate;
  auto widget = std::make_unique<runtime_base::Widget>();
  delegate.widget = widget.get();
  runtime_base::WidgetInitParams params;
  params.delegate = &delegate;
  params.bounds = {100, 100, 400, 300};
  params.native_window_port = std::make_unique<HostWindowWidget>();
  params.native_window_host = std::make_unique<HostWindowNativeHost>(&handler);
  widget->Init(std::move(params));
  log.messages.clear();
  widget->SetBounds({150, 100, 400, 300});
  EXPECT_NE(std::find(log.messages.begin(), log.messages.end(), win::kWmMove), log.messages.end());
  EXPECT_EQ(handler.show_state(), HostShowState::kNormal);
  EXPECT_TRUE(handler.consecutive_moves());

  // The window widget re-creates the frame while the window exists, and not after.
  auto* native = static_cast<HostWindowWidget*>(widget->native_window_port());
  ASSERT_TRUE(native->HasNativeWindow());
  const int frames = delegate.frames_made;
  native->FrameTypeChanged();
  EXPECT_EQ(delegate.frames_made, frames + 1);
  widget->CloseNow();
  EXPECT_FALSE(native->HasNativeWindow());
  native->FrameTypeChanged();
  EXPECT_EQ(delegate.frames_made, frames + 1);
}

// Reads and sets the bounds of a real desktop window, in pixels.
class DesktopWindowDelegate final : public WindowBaseMessageReports {
 public:
  explicit DesktopWindowDelegate(WindowBase* window) : WindowBaseMessageReports(window) {}
  WindowRect GetCurrentBounds() const override {
    win::RECT rect = {};
    win::GetWindowRect(window, &rect);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  }
  bool IsFullScreen() const override { return false; }
  void SetBoundsWithoutAnimation(const WindowRect& bounds) override {
    ++bounds_set;
    win::SetWindowPos(window, nullptr, bounds.x, bounds.y, bounds.width, bounds.height,
                      win::kSwpNoZOrder | win::kSwpNoActivate);
  }
  win::HWND GetWindowHandle() const override { return window; }
  bool IsMovable() const override { return true; }
  bool HandleThumbnailButtonClick(int32_t) override { return false; }

  win::HWND window = nullptr;
  int bounds_set = 0;
};

class StateCounter final : public WindowObserver {
 public:
  void OnMaximize() override { log += "maximize "; }
  void OnUnmaximize() override { log += "unmaximize "; }
  void OnMinimize() override { log += "minimize "; }
  void OnRestore() override { log += "restore "; }
  std::string log;
};

// The handler behind a real widget: the desktop's own move and size messages keep the bounds a
// window returns to, and the reports reach the window's observers.
TEST_F(HostFrameViewsTest, TheHandlerFollowsARealWindow) {
  std::unique_ptr<test::RecordingWindow> window = MakeWindow("{}");
  StateCounter counter;
  window->AddObserver(&counter);
  DesktopWindowDelegate reads(window.get());
  HostWindowMessageHandler handler(&reads);
  TestDelegate delegate;
  auto widget = std::make_unique<runtime_base::Widget>();
  delegate.widget = widget.get();
  runtime_base::WidgetInitParams params;
  params.delegate = &delegate;
  params.bounds = {100, 100, 400, 300};
  params.native_window_host = std::make_unique<HostWindowNativeHost>(&handler);
  widget->Init(std::move(params));
  reads.window = widget->GetNativeView();
  widget->Show();
  const WindowRect start = reads.GetCurrentBounds();

  // A move, then a minimize and a restore: the window comes back where it was moved to.
  widget->SetBounds({300, 200, 400, 300});
  const WindowRect moved = reads.GetCurrentBounds();
  widget->Minimize();
  EXPECT_EQ(handler.show_state(), HostShowState::kMinimized);
  widget->Restore();
  EXPECT_EQ(handler.show_state(), HostShowState::kNormal);
  const WindowRect restored = reads.GetCurrentBounds();
  EXPECT_EQ(restored.x, moved.x);
  EXPECT_EQ(restored.y, moved.y);

  // A resize, then a maximize and a restore.
  widget->SetBounds({300, 200, 500, 350});
  const WindowRect resized = reads.GetCurrentBounds();
  widget->Maximize();
  EXPECT_EQ(handler.show_state(), HostShowState::kMaximized);
  EXPECT_EQ(handler.last_normal_bounds().width, resized.width);
  widget->Restore();
  EXPECT_EQ(handler.show_state(), HostShowState::kNormal);
  EXPECT_EQ(counter.log, "minimize restore maximize unmaximize ");
  EXPECT_NE(start.x, moved.x);
  window->RemoveObserver(&counter);
  widget->CloseNow();
}

// When activation passes away from a host window, the suggestion popup over it closes.
TEST_F(HostFrameViewsTest, LosingActivationCancelsTheWindowsSuggestionPopup) {
  TestDelegate host_delegate;
  auto host = std::make_unique<runtime_base::Widget>();
  host_delegate.widget = host.get();
  runtime_base::WidgetInitParams params;
  params.delegate = &host_delegate;
  params.bounds = {100, 100, 400, 300};
  params.native_window_port = std::make_unique<HostWindowWidget>();
  host->Init(std::move(params));
  TestDelegate other_delegate;
  std::unique_ptr<runtime_base::Widget> other = MakeWidget(&other_delegate, /*framed=*/true);

  host->Show();
  ASSERT_TRUE(host->IsActive());
  SuggestionPopup popup(host->GetNativeView());
  popup.Show(nullptr, false, host.get(), {10, 10, 100, 20});
  // Activation coming to the window leaves its popup open.
  host->Activate();
  EXPECT_TRUE(popup.visible());
  other->Show();
  ASSERT_TRUE(other->IsActive());
  EXPECT_FALSE(popup.visible());

  // Shown again while the window is inactive: the window gaining activation keeps it.
  popup.Show(nullptr, false, host.get(), {10, 10, 100, 20});
  host->Activate();
  EXPECT_TRUE(popup.visible());
  other->CloseNow();
  host->CloseNow();
}

}  // namespace
}  // namespace app
