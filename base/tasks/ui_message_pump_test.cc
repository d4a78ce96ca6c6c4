#include "base/tasks/ui_message_pump.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "win/message_queue.h"
#include "win/window.h"

namespace base {
namespace {

class UiMessagePumpTest : public testing::Test {
 protected:
  void TearDown() override { DrainQueue(); }

  static void DrainQueue() {
    win::MSG message;
    while (win::PeekMessageW(&message, nullptr, 0, 0, win::kPmRemove)) {
    }
  }

  // Takes the pump's wake-up messages out of the queue and counts them.
  static int TakeWakeUps(UiMessagePump* pump) {
    int count = 0;
    win::MSG message;
    while (win::PeekMessageW(&message, pump->window(), UiMessagePump::kMsgHaveWork,
                             UiMessagePump::kMsgHaveWork, win::kPmRemove)) {
      ++count;
    }
    return count;
  }
};

// The pump is woken through a window of the process's message-window class.
TEST_F(UiMessagePumpTest, ItsWindowIsAHiddenMessageWindow) {
  UiMessagePump pump;
  ASSERT_TRUE(win::IsWindow(pump.window()));
  EXPECT_EQ(win::GetWindowLongPtrW(pump.window(), win::kGwlpWndProc),
            reinterpret_cast<win::LONG_PTR>(&HiddenMessageWindow::WindowProcedure));
}

TEST_F(UiMessagePumpTest, OneWakeUpMessageIsInFlightAtATime) {
  UiMessagePump pump;
  pump.ScheduleWork();
  std::thread other([&] { pump.ScheduleWork(); });
  other.join();
  EXPECT_EQ(TakeWakeUps(&pump), 1);
  EXPECT_EQ(pump.schedule_work_error_count(), 0);
}

TEST_F(UiMessagePumpTest, DelayedWorkSetsATimerUnlessItIsDueAlready) {
  UiMessagePump pump;
  pump.ScheduleDelayedWork(MonotonicTime::Now() + Duration::FromMilliseconds(3));
  EXPECT_EQ(TakeWakeUps(&pump), 0);
  EXPECT_TRUE(win::KillTimer(pump.window(), reinterpret_cast<win::UINT_PTR>(&pump)));

  pump.ScheduleDelayedWork(MonotonicTime::Now() - Duration::FromMilliseconds(1));
  EXPECT_FALSE(win::KillTimer(pump.window(), reinterpret_cast<win::UINT_PTR>(&pump)));
  EXPECT_EQ(TakeWakeUps(&pump), 1);
}

TEST_F(UiMessagePumpTest, AQuitMessageEndsTheNestedRunAndThenTheEnclosingOne) {
  TaskLoop loop(TaskLoop::kTypeUi);
  std::vector<std::string> order;
  loop.task_runner()->PostTask(KILN_FROM_HERE, BindOnce([&] {
                                 loop.task_runner()->PostTask(
                                     KILN_FROM_HERE, BindOnce([] { win::PostQuitMessage(5); }));
                                 loop.AllowTasksInNestedRuns(true);
                                 LoopRun nested;
                                 nested.Run();
                                 order.push_back("nested run ended");
                               }));
  LoopRun outer;
  outer.Run();
  order.push_back("outer run ended");
  EXPECT_EQ(order, (std::vector<std::string>{"nested run ended", "outer run ended"}));
  // Each run passes the quit message on to the runs around it.
  win::MSG message;
  ASSERT_TRUE(win::PeekMessageW(&message, nullptr, 0, 0, win::kPmRemove));
  EXPECT_EQ(message.message, win::kWmQuit);
  EXPECT_EQ(message.wParam, 5u);
}

thread_local LoopRun* quit_on_message = nullptr;

win::LRESULT QuittingProcedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                               win::LPARAM lparam) {
  if (message == win::kWmUser + 7 && quit_on_message != nullptr) quit_on_message->Quit();
  return win::DefWindowProcW(window, message, wparam, lparam);
}

TEST_F(UiMessagePumpTest, WindowMessagesAreDispatchedBetweenTasks) {
  TaskLoop loop(TaskLoop::kTypeUi);
  win::WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &QuittingProcedure;
  window_class.lpszClassName = u"KilnUiPumpTestWindow";
  const win::ATOM atom = win::RegisterClassExW(&window_class);
  ASSERT_NE(atom, 0);
  win::HWND window = win::CreateWindowExW(0, win::MakeIntAtom(atom), nullptr, 0, 0, 0, 0, 0,
                                          win::kHwndMessage, nullptr, nullptr, nullptr);
  LoopRun run;
  quit_on_message = &run;
  std::thread poster([&] { EXPECT_TRUE(win::PostMessageW(window, win::kWmUser + 7, 0, 0)); });
  run.Run();  // ends only when the message reached the window's procedure
  poster.join();
  quit_on_message = nullptr;
  win::DestroyWindow(window);
  win::UnregisterClassW(win::MakeIntAtom(atom), nullptr);
}

}  // namespace
}  // namespace base
