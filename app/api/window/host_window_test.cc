// The stand-in host window without a page: the desktop keeps its bounds, title, visibility and
// owner, the frame insets convert content bounds, the other operations are recorded, and a
// desktop window destroyed from outside closes the window once.

#include "app/api/window/host_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/host/application_object.h"
#include "app/host/window_options.h"
#include "app/test/script_engine_fixture.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "runtime_base/ui/assistive_support_state.h"
#include "win/message_queue.h"
#include "win/non_client_metrics.h"
#include "win/system_metrics.h"
#include "win/window_state.h"

namespace app {
namespace {

class ClosedCounter : public WindowObserver {
 public:
  void OnCloseRequested(bool* prevent) override {
    ++requests;
    if (refuse) *prevent = true;
  }
  void OnClosed() override { ++closed; }
  int requests = 0;
  bool refuse = false;
  void OnMove() override { ++moved; }
  int closed = 0;
  int moved = 0;
};

class HostWindowTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    handle_.Install(runner_);
  }
  void TearDown() override {
    runner_->RunUntilIdle();
    handle_.Remove();
    ScriptEngineTest::TearDown();
  }
  std::unique_ptr<HostWindow> Make(const std::string& options_source, HostWindow* parent) {
    v8::Local<v8::Value> value = Run("(" + options_source + ")");
    EXPECT_FALSE(value.IsEmpty()) << options_source;
    ScriptDictionary options(isolate(), value.As<v8::Object>());
    auto window = std::make_unique<HostWindow>(nullptr, options, parent);
    ApplyWindowOptions(window.get(), options);
    return window;
  }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
};

TEST_F(HostWindowTest, TheDesktopKeepsGeometryTitleAndVisibilityAndTheRestIsRecorded) {
  std::unique_ptr<HostWindow> window = Make(
      "{x: 40, y: 30, width: 300, height: 200, title: 'Notes', canMove: false, opacity: 0.5,"
      " keepInFront: true}",
      nullptr);
  const win::HWND handle = window->handle();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(win::GetWindowTitle(handle), u"Notes");
  EXPECT_TRUE(win::IsWindowVisible(handle));
  win::RECT rect = {};
  ASSERT_TRUE(win::GetWindowRect(handle, &rect));
  EXPECT_EQ(rect, (win::RECT{40, 30, 340, 230}));
  const WindowRect bounds = window->GetBounds();
  EXPECT_EQ(bounds.x, 40);
  EXPECT_EQ(bounds.width, 300);

  const std::vector<std::string> expected = {
      "SetMovable false",          "SetOpacity 0.500000",      "SetTopmost true overlaid 0",
      "SetFullScreenAllowed true", "SetBackgroundColor #FFFF",
  };
  EXPECT_EQ(window->calls(), expected);

  // An owned window: the desktop records the owner, and a hidden one stays hidden.
  std::unique_ptr<HostWindow> child = Make("{show: false}", window.get());
  EXPECT_EQ(win::GetWindow(child->handle(), win::kGwOwner), handle);
  EXPECT_FALSE(win::IsWindowVisible(child->handle()));
}

TEST_F(HostWindowTest, ContentBoundsAreTheWindowBoundsLessTheDesktopsFrame) {
  struct Case {
    const char* options;
    win::DWORD style;
  };
  const Case kCases[] = {
      {"{}", win::kWsOverlappedWindow},
      {"{decor: false}", win::kWsPopup},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    std::unique_ptr<HostWindow> window = Make(c.options, nullptr);
    win::RECT frame = {100, 100, 400, 300};
    ASSERT_TRUE(win::AdjustWindowRectExForDpi(&frame, c.style, 0, 0,
                                              win::GetDpiForWindow(window->handle())));
    const WindowRect content = {100, 100, 300, 200};
    const WindowRect outer = window->ContentBoundsToWindowBounds(content);
    EXPECT_EQ(outer.x, frame.left);
    EXPECT_EQ(outer.y, frame.top);
    EXPECT_EQ(outer.width, frame.right - frame.left);
    EXPECT_EQ(outer.height, frame.bottom - frame.top);
    const WindowRect back = window->WindowBoundsToContentBounds(outer);
    EXPECT_EQ(back.x, content.x);
    EXPECT_EQ(back.y, content.y);
    EXPECT_EQ(back.width, content.width);
    EXPECT_EQ(back.height, content.height);
  }
}

TEST_F(HostWindowTest, ADesktopWindowDestroyedFromOutsideClosesTheWindowOnce) {
  std::unique_ptr<HostWindow> window = Make("{}", nullptr);
  ClosedCounter counter;
  window->AddObserver(&counter);
  window->SetPosition({5, 6}, false);
  EXPECT_EQ(counter.moved, 1);

  ASSERT_TRUE(win::DestroyWindow(window->handle()));
  EXPECT_EQ(window->handle(), nullptr);
  EXPECT_TRUE(window->IsClosed());
  window->CloseWithoutAsking();
  window.reset();
  EXPECT_EQ(counter.closed, 1);
}

TEST_F(HostWindowTest, AWindowWithoutAPageClosesOnRequestUnlessAnObserverRefuses) {
  struct Case {
    const char* label;
    void (*request)(HostWindow* window);
  };
  const Case kCases[] = {
      {"member", [](HostWindow* window) { window->Close(); }},
      {"desktop",
       [](HostWindow* window) { win::SendMessageW(window->handle(), win::kWmClose, 0, 0); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<HostWindow> window = Make("{}", nullptr);
    ClosedCounter counter;
    window->AddObserver(&counter);
    counter.refuse = true;
    c.request(window.get());
    EXPECT_EQ(counter.requests, 1);
    EXPECT_FALSE(window->IsClosed());
    counter.refuse = false;
    c.request(window.get());
    EXPECT_EQ(counter.requests, 2);
    EXPECT_TRUE(window->IsClosed());
    EXPECT_EQ(counter.closed, 1);
    window->RemoveObserver(&counter);
  }
}

// Counts the application's assistive-support notifications.
class AssistiveCounter final : public ApplicationObserver {
 public:
  void OnAccessibilitySupportChanged() override { ++changes; }
  int changes = 0;
};

std::string NoText() { return std::string(); }

// Only a request for the client area's object while a screen reader runs switches support on,
// and the application hears of it once however many windows and requests follow.
TEST_F(HostWindowTest, AScreenReadersRequestSwitchesAssistiveSupportOnOnce) {
  runtime_base::AssistiveSupportState* state = runtime_base::AssistiveSupportState::Get();
  state->ResetForTesting();
  win::SetScreenReaderRunning(false);
  ApplicationObject application(ApplicationObject::ExecutableTextSources{&NoText, &NoText});
  AssistiveCounter counter;
  application.observers().Add(&counter);
  std::unique_ptr<HostWindow> shown = Make("{}", nullptr);
  std::unique_ptr<HostWindow> other = Make("{}", nullptr);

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
    EXPECT_EQ(win::SendMessageW(shown->handle(), win::kWmGetObject, 0, step.object), 0);
    EXPECT_EQ(counter.changes, step.changes);
    EXPECT_EQ(state->IsChosen(), step.changes != 0);
  }
  EXPECT_TRUE(state->IsEnabled());

  // Switched off by the application, a reader that starts asks every shown window: on again,
  // told once.
  state->SetEnabled(false);
  win::StartScreenReader(true);
  EXPECT_EQ(counter.changes, 2);
  EXPECT_TRUE(state->IsEnabled());
  win::StartScreenReader(true);
  EXPECT_EQ(counter.changes, 2);

  application.observers().Remove(&counter);
  state->ResetForTesting();
  win::SetScreenReaderRunning(false);
}

}  // namespace
}  // namespace app
