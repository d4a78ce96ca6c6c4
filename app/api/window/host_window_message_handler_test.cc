// The window message handler over a recording delegate and real desktop windows: show-state
// transitions and the remembered normal bounds, the system messages it answers, the assistive
// technology probe, application command names and mouse-move forwarding through the desktop's
// low-level hook.

#include "app/api/window/host_window_message_handler.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/host/application_object.h"
#include "runtime_base/ui/assistive_support_state.h"
#include "runtime_base/ui/key_codes.h"
#include "win/desktop/input.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/system_metrics.h"
#include "win/desktop/window.h"
#include "win/desktop/window_state.h"
#include "win/desktop/window_subclass.h"

namespace app {
namespace {

using Handler = HostWindowMessageHandler;

// Records every report; the reads come from fields a test sets.
class RecordingDelegate final : public HostWindowMessageDelegate {
 public:
  WindowRect GetCurrentBounds() const override { return bounds; }
  bool IsFullScreen() const override { return full_screen; }
  void SetBoundsWithoutAnimation(const WindowRect& new_bounds) override {
    bounds = new_bounds;
    reports.push_back("SetBounds");
  }
  win::HWND GetWindowHandle() const override { return window; }
  bool IsMovable() const override { return movable; }
  bool HandleThumbnailButtonClick(int32_t button_id) override {
    reports.push_back("button " + std::to_string(button_id));
    return true;
  }
  void ReportWindowMessage(uint32_t message, uint64_t, uint64_t) override {
    messages.push_back(message);
  }
  void ReportMaximized() override { reports.push_back("maximized"); }
  void ReportMinimized() override { reports.push_back("minimized"); }
  void ReportRestored() override { reports.push_back("restored"); }
  void ReportUnmaximized() override { reports.push_back("unmaximized"); }
  void ReportEnteredFullScreen() override { reports.push_back("entered full screen"); }
  void ReportLogoff() override { reports.push_back("logoff"); }
  void ReportAppCommand(const std::string& name) override { reports.push_back("command " + name); }

  WindowRect bounds;
  bool full_screen = false;
  bool movable = true;
  win::HWND window = nullptr;
  std::vector<std::string> reports;
  std::vector<uint32_t> messages;
};

bool SameRect(const WindowRect& a, const WindowRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The test windows answer 1 to the pointer leaving them.
win::LRESULT TestWindowProc(win::HWND window, win::UINT message, win::WPARAM wparam,
                            win::LPARAM lparam) {
  if (message == HostWindowMessageHandler::kMouseLeaveMessage) return 1;
  return win::DefWindowProcW(window, message, wparam, lparam);
}

// A hidden frameless desktop window at `bounds` (its client area is its whole rectangle).
win::HWND MakeWindow(const win::RECT& bounds) {
  static const win::ATOM atom = [] {
    win::WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &TestWindowProc;
    window_class.lpszClassName = u"KilnMessageHandlerTestWindow";
    return win::RegisterClassExW(&window_class);
  }();
  EXPECT_NE(atom, 0);
  return win::CreateWindowExW(0, u"KilnMessageHandlerTestWindow", u"", win::kWsPopup, bounds.left,
                              bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                              nullptr, nullptr, nullptr, nullptr);
}

// Takes the posted WM_MOUSEMOVE messages of `window` out of the queue, as their lparams.
std::vector<win::LPARAM> TakeMouseMoves(win::HWND window) {
  std::vector<win::LPARAM> moves;
  win::MSG message = {};
  while (
      win::PeekMessageW(&message, window, win::kWmMouseMove, win::kWmMouseMove, win::kPmRemove)) {
    moves.push_back(message.lParam);
  }
  return moves;
}

void InjectMove(int x, int y) {
  win::InjectedInput input;
  input.kind = win::InjectedInput::kMouseMove;
  input.point = {x, y};
  win::InjectInput(input);
}

TEST(HostWindowMessageHandlerTest, MovesAndSizesKeepTheBoundsToRestore) {
  const WindowRect kStart = {10, 10, 400, 300};
  const WindowRect kMoved = {50, 60, 400, 300};
  const WindowRect kMovedAgain = {90, 100, 400, 300};
  const WindowRect kResized = {90, 100, 500, 350};
  struct Step {
    win::UINT message;
    win::WPARAM wparam;
    WindowRect bounds_now;  // what the window's bounds query answers at the message
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    HostShowState state;
    WindowRect normal;
  };
  const Case kCases[] = {
      {"a move sequence that ends in a maximize keeps the bounds from before the moves",
       {{win::kWmSize, win::kSizeRestored, kStart},
        {win::kWmMove, 0, kMoved},
        {win::kWmMove, 0, kMovedAgain},
        {win::kWmSize, win::kSizeMaximized, {0, 0, 1920, 1040}}},
       HostShowState::kMaximized,
       kStart},
      {"a move followed by a resize takes the resize's bounds",
       {{win::kWmSize, win::kSizeRestored, kStart},
        {win::kWmMove, 0, kMoved},
        {win::kWmMove, 0, kMovedAgain},
        {win::kWmSize, win::kSizeRestored, kResized}},
       HostShowState::kNormal,
       kResized},
      {"a second move makes the first move's bounds the normal bounds",
       {{win::kWmSize, win::kSizeRestored, kStart},
        {win::kWmMove, 0, kMoved},
        {win::kWmMove, 0, kMovedAgain}},
       HostShowState::kNormal,
       kMoved},
      {"moves while maximized change nothing",
       {{win::kWmSize, win::kSizeRestored, kStart},
        {win::kWmSize, win::kSizeMaximized, {0, 0, 1920, 1040}},
        {win::kWmMove, 0, kMoved},
        {win::kWmMove, 0, kMovedAgain}},
       HostShowState::kMaximized,
       kStart},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.what);
    RecordingDelegate delegate;
    Handler handler(&delegate);
    for (const Step& step : test.steps) {
      delegate.bounds = step.bounds_now;
      EXPECT_FALSE(handler.HandleWindowMessage(step.message, step.wparam, 0));
    }
    EXPECT_EQ(handler.show_state(), test.state);
    EXPECT_TRUE(SameRect(handler.last_normal_bounds(), test.normal));
    // Every message went to the message report first.
    EXPECT_EQ(delegate.messages.size(), test.steps.size());
  }
}

TEST(HostWindowMessageHandlerTest, SizeKindsMoveTheShowState) {
  const WindowRect kNormal = {20, 30, 640, 480};
  const WindowRect kElsewhere = {0, 0, 1920, 1080};
  struct Case {
    const char* what;
    HostShowState from;
    win::WPARAM kind;
    bool full_screen;
    HostShowState to;
    std::vector<std::string> reports;
    WindowRect bounds_after;
  };
  const Case kCases[] = {
      {"maximize",
       HostShowState::kNormal,
       win::kSizeMaximized,
       false,
       HostShowState::kMaximized,
       {"maximized"},
       kElsewhere},
      {"minimize from full screen",
       HostShowState::kFullScreen,
       win::kSizeMinimized,
       true,
       HostShowState::kMinimized,
       {"minimized"},
       kElsewhere},
      {"restore from minimized",
       HostShowState::kMinimized,
       win::kSizeRestored,
       false,
       HostShowState::kNormal,
       {"SetBounds", "restored"},
       kNormal},
      {"restore from minimized while full screen reports entering it and keeps the bounds",
       HostShowState::kMinimized,
       win::kSizeRestored,
       true,
       HostShowState::kFullScreen,
       {"entered full screen"},
       kElsewhere},
      {"restore from maximized",
       HostShowState::kMaximized,
       win::kSizeRestored,
       false,
       HostShowState::kNormal,
       {"unmaximized"},
       kElsewhere},
      {"restore in full screen",
       HostShowState::kFullScreen,
       win::kSizeRestored,
       true,
       HostShowState::kFullScreen,
       {},
       kElsewhere},
      {"another kind",
       HostShowState::kMaximized,
       4,
       false,
       HostShowState::kMaximized,
       {},
       kElsewhere},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.what);
    RecordingDelegate delegate;
    delegate.full_screen = test.full_screen;
    delegate.bounds = kElsewhere;
    Handler handler(&delegate, test.from);
    handler.set_last_normal_bounds(kNormal);
    handler.HandleSizeMessage(test.kind);
    EXPECT_EQ(handler.show_state(), test.to);
    EXPECT_EQ(delegate.reports, test.reports);
    EXPECT_TRUE(SameRect(delegate.bounds, test.bounds_after));
  }

  // A restore in normal state takes the window's bounds as the normal ones.
  RecordingDelegate delegate;
  delegate.bounds = kElsewhere;
  Handler handler(&delegate);
  handler.set_last_normal_bounds(kNormal);
  handler.HandleSizeMessage(win::kSizeRestored);
  EXPECT_TRUE(SameRect(handler.last_normal_bounds(), kElsewhere));
  EXPECT_TRUE(SameRect(handler.last_normal_bounds_before_move(), kElsewhere));
  EXPECT_TRUE(delegate.reports.empty());
}

TEST(HostWindowMessageHandlerTest, SystemMessages) {
  const win::HWND window = MakeWindow({100, 100, 500, 400});
  struct Case {
    const char* what;
    bool movable;
    win::UINT message;
    win::WPARAM wparam;
    bool handled;
    std::vector<std::string> reports;
  };
  const Case kCases[] = {
      {"log-off", true, Handler::kEndSessionMessage, 1, false, {"logoff"}},
      {"end of session cancelled", true, Handler::kEndSessionMessage, 0, false, {}},
      {"thumbnail button",
       true,
       Handler::kCommandMessage,
       (0x1800u << 16) | 40002u,
       true,
       {"button 40002"}},
      {"menu command", true, Handler::kCommandMessage, 40002u, false, {}},
      {"accelerator command", true, Handler::kCommandMessage, (1u << 16) | 40002u, false, {}},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.what);
    RecordingDelegate delegate;
    delegate.window = window;
    delegate.movable = test.movable;
    Handler handler(&delegate);
    EXPECT_EQ(handler.HandleWindowMessage(test.message, test.wparam, 0), test.handled);
    EXPECT_EQ(delegate.reports, test.reports);
    EXPECT_EQ(delegate.messages, std::vector<uint32_t>{test.message});
  }

  // A moving message: the proposed rectangle stays for a movable window and becomes the current
  // one for a window that may not move.
  for (bool movable : {true, false}) {
    SCOPED_TRACE(movable ? "movable" : "not movable");
    RecordingDelegate delegate;
    delegate.window = window;
    delegate.movable = movable;
    Handler handler(&delegate);
    win::RECT proposed = {300, 310, 700, 610};
    EXPECT_FALSE(handler.HandleWindowMessage(Handler::kMovingMessage, 0,
                                             reinterpret_cast<win::LPARAM>(&proposed)));
    const win::RECT expected =
        movable ? win::RECT{300, 310, 700, 610} : win::RECT{100, 100, 500, 400};
    EXPECT_EQ(proposed.left, expected.left);
    EXPECT_EQ(proposed.top, expected.top);
    EXPECT_EQ(proposed.right, expected.right);
    EXPECT_EQ(proposed.bottom, expected.bottom);
  }

  // A child's creation notice keeps its handle; other notices do not.
  RecordingDelegate delegate;
  Handler handler(&delegate);
  const auto child = static_cast<win::LPARAM>(0x5678);
  handler.HandleWindowMessage(Handler::kParentNotifyMessage, win::kWmDestroy, 0x1234);
  EXPECT_EQ(handler.child_window_handle(), nullptr);
  handler.HandleWindowMessage(Handler::kParentNotifyMessage, (7u << 16) | win::kWmCreate, child);
  EXPECT_EQ(handler.child_window_handle(), reinterpret_cast<win::HWND>(child));
  win::DestroyWindow(window);
}

// Counts the application's assistive-support notifications.
class AssistiveCounter final : public ApplicationObserver {
 public:
  void OnAccessibilitySupportChanged() override { ++changes; }
  int changes = 0;
};

std::string NoText() { return std::string(); }

TEST(HostWindowMessageHandlerTest, TheClientObjectRequestDetectsAScreenReaderOnce) {
  runtime_base::AssistiveSupportState* state = runtime_base::AssistiveSupportState::Get();
  state->ResetForTesting();
  ApplicationObject application(ApplicationObject::ExecutableTextSources{&NoText, &NoText});
  AssistiveCounter counter;
  application.observers().Add(&counter);
  RecordingDelegate delegate;
  Handler handler(&delegate);

  struct Step {
    const char* what;
    bool reader_running;
    int32_t object;
    bool detected;
    int changes;
  };
  const Step kSteps[] = {
      {"no screen reader", false, win::kObjidClient, false, 0},
      {"another object", true, -3, false, 0},
      {"a positive object id", true, 4, false, 0},
      {"the client area with a screen reader", true, win::kObjidClient, true, 1},
      {"asked again", true, win::kObjidClient, true, 1},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    win::SetScreenReaderRunning(step.reader_running);
    EXPECT_FALSE(handler.HandleWindowMessage(win::kWmGetObject, 0, step.object));
    EXPECT_EQ(handler.assistive_technology_detected(), step.detected);
    EXPECT_EQ(counter.changes, step.changes);
  }
  EXPECT_TRUE(state->IsEnabled());

  // Once detected, the window never probes again: support the application switched off stays
  // off.
  state->SetEnabled(false);
  handler.HandleWindowMessage(win::kWmGetObject, 0, win::kObjidClient);
  EXPECT_FALSE(state->IsEnabled());
  EXPECT_EQ(counter.changes, 1);

  // Another window detects it for itself and switches support on again.
  Handler other(&delegate);
  other.HandleWindowMessage(win::kWmGetObject, 0, win::kObjidClient);
  EXPECT_TRUE(state->IsEnabled());
  EXPECT_EQ(counter.changes, 2);

  // Support the application already has on is left alone, unannounced.
  state->SetEnabled(true);
  Handler third(&delegate);
  third.HandleWindowMessage(win::kWmGetObject, 0, win::kObjidClient);
  EXPECT_TRUE(third.assistive_technology_detected());
  EXPECT_EQ(counter.changes, 2);

  application.observers().Remove(&counter);
  state->ResetForTesting();
  win::SetScreenReaderRunning(false);
}

// Whether name is lower-case words joined by single hyphens ("browser-backward").
bool IsPlainWords(const std::string& name) {
  bool after_letter = false;
  for (char c : name) {
    if (c == '-' && after_letter) {
      after_letter = false;
    } else if (c >= 'a' && c <= 'z') {
      after_letter = true;
    } else {
      return false;
    }
  }
  return after_letter;
}

TEST(HostWindowMessageHandlerTest, AppCommandNames) {
  std::set<std::string> names;
  for (int32_t command = 1; command <= Handler::kLastAppCommand; ++command) {
    const std::string name(Handler::AppCommandName(command));
    SCOPED_TRACE(command);
    EXPECT_TRUE(IsPlainWords(name)) << name;
    EXPECT_NE(name, Handler::kUnknownAppCommand);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(Handler::kLastAppCommand));
  EXPECT_EQ(Handler::AppCommandName(1), "browser-backward");
  EXPECT_EQ(Handler::AppCommandName(14), "media-play-pause");
  EXPECT_EQ(Handler::AppCommandName(52), "media-channel-down");
  // The last command is named as the accelerator parser names the Delete key.
  bool shifted = true;
  EXPECT_EQ(runtime_base::KeyCodeFromName(Handler::AppCommandName(53), &shifted), 46);
  EXPECT_FALSE(shifted);
  for (int32_t command : {0, 54, -1, 0x0FFF, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(Handler::AppCommandName(command), Handler::kUnknownAppCommand) << command;
  }

  RecordingDelegate delegate;
  Handler handler(&delegate);
  EXPECT_FALSE(handler.OnAppCommand(7));
  EXPECT_FALSE(handler.OnAppCommand(99));
  EXPECT_EQ(delegate.reports,
            (std::vector<std::string>{"command browser-home", "command unknown"}));
}

TEST(HostWindowMessageHandlerTest, MouseMoveForwarding) {
  const win::HWND first_window = MakeWindow({100, 100, 400, 300});
  const win::HWND second_window = MakeWindow({200, 150, 600, 450});
  RecordingDelegate first_delegate;
  first_delegate.window = first_window;
  RecordingDelegate second_delegate;
  second_delegate.window = second_window;
  auto first = std::make_unique<Handler>(&first_delegate);
  Handler second(&second_delegate);
  ASSERT_EQ(Handler::forwarding_hook(), nullptr);

  // Enabling twice: one subclass, one hook, one forwarded move per pointer move.
  first->SetMouseMoveForwarding(true);
  const win::HHOOK hook = Handler::forwarding_hook();
  ASSERT_NE(hook, nullptr);
  first->SetMouseMoveForwarding(true);
  second.SetMouseMoveForwarding(true);
  EXPECT_EQ(Handler::forwarding_hook(), hook);
  EXPECT_EQ(Handler::forwarding_windows().size(), 2u);
  win::DWORD_PTR data = 0;
  ASSERT_TRUE(win::GetWindowSubclass(first_window, &Handler::ForwardingSubclassProc,
                                     Handler::kForwardingSubclassId, &data));
  EXPECT_EQ(data, reinterpret_cast<win::DWORD_PTR>(first.get()));

  struct Move {
    const char* what;
    int x, y;
    std::vector<win::LPARAM> first, second;
  };
  const Move kMoves[] = {
      {"inside the first only", 110, 120, {(20 << 16) | 10}, {}},
      {"inside both", 250, 160, {(60 << 16) | 150}, {(10 << 16) | 50}},
      {"outside every client area", 700, 700, {}, {}},
      {"on the first's right edge: outside it", 400, 200, {}, {(50 << 16) | 200}},
  };
  for (const Move& move : kMoves) {
    SCOPED_TRACE(move.what);
    InjectMove(move.x, move.y);
    EXPECT_EQ(TakeMouseMoves(first_window), move.first);
    EXPECT_EQ(TakeMouseMoves(second_window), move.second);
  }

  // A forwarding window never sees the pointer leave; other messages pass.
  EXPECT_EQ(win::SendMessageW(first_window, Handler::kMouseLeaveMessage, 0, 0), 0);
  EXPECT_EQ(win::SendMessageW(first_window, win::kWmUser, 0, 0), 0);

  // Disabling one keeps the hook for the other; the last one removes it and the subclass.
  second.SetMouseMoveForwarding(false);
  EXPECT_EQ(Handler::forwarding_hook(), hook);
  EXPECT_FALSE(win::GetWindowSubclass(second_window, &Handler::ForwardingSubclassProc,
                                      Handler::kForwardingSubclassId, &data));
  EXPECT_EQ(win::SendMessageW(second_window, Handler::kMouseLeaveMessage, 0, 0), 1);
  InjectMove(250, 160);
  EXPECT_EQ(TakeMouseMoves(first_window).size(), 1u);
  EXPECT_TRUE(TakeMouseMoves(second_window).empty());
  first.reset();  // a handler that goes stops forwarding
  EXPECT_EQ(Handler::forwarding_hook(), nullptr);
  EXPECT_TRUE(Handler::forwarding_windows().empty());
  EXPECT_FALSE(win::GetWindowSubclass(first_window, &Handler::ForwardingSubclassProc,
                                      Handler::kForwardingSubclassId, &data));
  InjectMove(110, 120);
  EXPECT_TRUE(TakeMouseMoves(first_window).empty());
  win::DestroyWindow(first_window);
  win::DestroyWindow(second_window);
}

}  // namespace
}  // namespace app
