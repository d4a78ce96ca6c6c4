/*
 * Checks the window's message path on one thread, and the two logged failures. A Recorder behind
 * the callback notes the messages it sees, which shows where the callback's span begins and ends.
 * The failure test puts a class with atom 0 in use through the testing hook, then restores the
 * hook and the log handler.
 */
#include "base/tasks/hidden_message_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/callback/bind.h"
#include "base/process/logging.h"
#include "win/desktop/message_queue.h"

namespace base {
namespace {

constexpr win::UINT kAnswered = win::kWmUser + 1;
constexpr win::UINT kDeclined = win::kWmUser + 2;

struct Recorder {
  bool OnMessage(win::UINT message, win::WPARAM wparam, win::LPARAM, win::LRESULT* result) {
    seen.push_back(message);
    if (message == kAnswered) {
      *result = static_cast<win::LRESULT>(wparam) * 2;
      return true;
    }
    if (message == kDeclined) *result = 42;  // ignored: the default procedure answers
    return false;
  }
  std::vector<win::UINT> seen;
};

// Dispatching a message built by hand calls the window procedure directly, without the queue, and
// returns its answer.
win::LRESULT Dispatch(win::HWND window, win::UINT message, win::WPARAM wparam) {
  win::MSG msg = {};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wparam;
  return win::DispatchMessageW(&msg);
}

TEST(HiddenMessageWindowTest, MessagesReachTheCallbackFromCreateToDestroy) {
  Recorder recorder;
  auto window = std::make_unique<HiddenMessageWindow>();
  ASSERT_TRUE(window->Create(BindRepeating(&Recorder::OnMessage, &recorder)));
  ASSERT_NE(window->hwnd(), nullptr);
  EXPECT_EQ(win::GetWindowLongPtrW(window->hwnd(), win::kGwlpUserData),
            reinterpret_cast<win::LONG_PTR>(window.get()));
  // The handler doubles wparam: 21 gives 42. The declined message also writes 42, but the default
  // procedure's 0 comes back, which proves that the written result was dropped.
  EXPECT_EQ(Dispatch(window->hwnd(), kAnswered, 21), 42);
  EXPECT_EQ(Dispatch(window->hwnd(), kDeclined, 0), 0);

  // Posted messages arrive through the thread's queue as well.
  ASSERT_TRUE(win::PostMessageW(window->hwnd(), kAnswered, 1, 0));
  win::MSG msg;
  ASSERT_TRUE(win::PeekMessageW(&msg, nullptr, 0, 0, win::kPmRemove));
  EXPECT_EQ(win::DispatchMessageW(&msg), 2);

  window.reset();
  // Messages before WM_CREATE (the user data is still null) went to the default procedure only;
  // WM_DESTROY was still seen after the user data was cleared.
  ASSERT_GE(recorder.seen.size(), 4u);
  EXPECT_EQ(recorder.seen.front(), win::kWmCreate);
  EXPECT_EQ(recorder.seen[1], kAnswered);
  EXPECT_EQ(recorder.seen[2], kDeclined);
  EXPECT_EQ(recorder.seen[3], kAnswered);
  // Searched for from index 4 rather than expected there, as the system may send other messages
  // before WM_DESTROY.
  EXPECT_NE(std::find(recorder.seen.begin() + 4, recorder.seen.end(), win::kWmDestroy),
            recorder.seen.end());
}

std::vector<int32_t> g_logged_lines;

bool CaptureLine(int32_t, const char* file, int32_t line, size_t, const std::string&) {
  if (std::string(file).find("hidden_message_window") != std::string::npos) {
    g_logged_lines.push_back(line);
  }
  return true;
}

TEST(HiddenMessageWindowTest, WithoutARegisteredClassCreationFailsAndIsLogged) {
  GetHiddenMessageWindowClass();  // the process's class takes the name
  g_logged_lines.clear();
  InstallLogHandler(&CaptureLine);
  HiddenMessageWindowClass duplicate;  // its registration fails
  EXPECT_EQ(duplicate.atom, 0);
  internal::SetHiddenMessageWindowClassForTesting(&duplicate);
  Recorder recorder;
  HiddenMessageWindow window;
  EXPECT_FALSE(window.Create(BindRepeating(&Recorder::OnMessage, &recorder)));
  // Restored before duplicate, a local, goes out of scope, or the hook would keep a dangling
  // pointer.
  internal::SetHiddenMessageWindowClassForTesting(nullptr);
  InstallLogHandler(nullptr);
  // 55 comes from the failed registration and 111 from CreateNamed. Both are literals passed to
  // SystemErrorLogMessage, so changing either there breaks this.
  EXPECT_EQ(g_logged_lines, (std::vector<int32_t>{55, 111}));
  EXPECT_TRUE(recorder.seen.empty());
}

}  // namespace
}  // namespace base
