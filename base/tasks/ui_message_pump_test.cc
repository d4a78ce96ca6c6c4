/*
 * Checks the UI message pump against real window queues, timers, threads and pipes. Some tests
 * drive a bare pump with no run active and inspect what it left behind: wake-up messages in the
 * queue, a timer on its window, or the answer to a watch request. Others start runs on a TaskLoop
 * that end only when a message or a pipe byte gets through, so a lost wake-up shows as a run that
 * does not return. The thread's message queue outlives a test's pump, so the fixture empties it
 * between tests.
 */
#include "base/tasks/ui_message_pump.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/window.h"

namespace base {
namespace {

class UiMessagePumpTest : public testing::Test {
 protected:
  void TearDown() override { DrainQueue(); }

  static void DrainQueue() {
    win::MSG message;
    // Messages are removed without being dispatched, so no window procedure runs here. A quit
    // message left behind would end the first run of a later test on this thread.
    while (win::PeekMessageW(&message, nullptr, 0, 0, win::kPmRemove)) {
    }
  }

  // Takes the pump's wake-up messages out of the queue and counts them.
  static int TakeWakeUps(UiMessagePump* pump) {
    int count = 0;
    win::MSG message;
    // Taking a wake-up out this way bypasses the pump's handlers, so its in-flight flag stays set
    // and later ScheduleWork calls post nothing.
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
  // The flag set by the first call makes this one return without posting, although it comes from
  // another thread. Joining before the count rules out a late post.
  std::thread other([&] { pump.ScheduleWork(); });
  other.join();
  EXPECT_EQ(TakeWakeUps(&pump), 1);
  EXPECT_EQ(pump.schedule_work_error_count(), 0);
}

TEST_F(UiMessagePumpTest, DelayedWorkSetsATimerUnlessItIsDueAlready) {
  UiMessagePump pump;
  // 3 ms is raised to the 10 ms minimum, so a timer is set and no wake-up is posted. KillTimer
  // succeeds only if that timer exists, and it also clears the way for the second half.
  pump.ScheduleDelayedWork(MonotonicTime::Now() + Duration::FromMilliseconds(3));
  EXPECT_EQ(TakeWakeUps(&pump), 0);
  EXPECT_TRUE(win::KillTimer(pump.window(), reinterpret_cast<win::UINT_PTR>(&pump)));

  pump.ScheduleDelayedWork(MonotonicTime::Now() - Duration::FromMilliseconds(1));
  EXPECT_FALSE(win::KillTimer(pump.window(), reinterpret_cast<win::UINT_PTR>(&pump)));
  EXPECT_EQ(TakeWakeUps(&pump), 1);
}

// The quit message passes through three hands: the nested run takes it and posts it again, the
// outer run does the same, and the test finds the last copy in the queue with its exit code 5
// intact.
TEST_F(UiMessagePumpTest, AQuitMessageEndsTheNestedRunAndThenTheEnclosingOne) {
  TaskLoop loop(TaskLoop::kTypeUi);
  std::vector<std::string> order;
  loop.task_runner()->PostTask(KILN_FROM_HERE, BindOnce([&] {
                                 loop.task_runner()->PostTask(
                                     KILN_FROM_HERE, BindOnce([] { win::PostQuitMessage(5); }));
                                 // Lets the nested run take the task posted just above, which is
                                 // the one that posts the quit message.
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

// Window procedures run on the thread that owns the window, so the procedure sees the value set by
// the test even though another thread posts the message.
thread_local LoopRun* quit_on_message = nullptr;

win::LRESULT QuittingProcedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                               win::LPARAM lparam) {
  // The number differs from the pump's own wake-up, kWmUser + 1. The null check covers messages
  // that arrive while no run is set.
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
  // The window goes first: a class cannot be unregistered while a window of it exists.
  win::DestroyWindow(window);
  win::UnregisterClassW(win::MakeIntAtom(atom), nullptr);
}

// Reads one byte from a watched pipe each time the pump says it is readable, on the pump's thread.
class PipeReader final : public ReadableWatcher {
 public:
  PipeReader(int descriptor, LoopRun* run) : descriptor_(descriptor), run_(run) {}
  void OnReadable(int descriptor) override {
    EXPECT_EQ(descriptor, descriptor_);
    // One call on a wrong thread leaves this false for good.
    on_pump_thread &= std::this_thread::get_id() == pump_thread;
    char byte;
    // One byte per call: anything left keeps the descriptor readable, so the pump reports it
    // again.
    if (read(descriptor, &byte, 1) == 1) got += byte;
    if (got.size() == expected && run_ != nullptr) run_->Quit();
  }

  // Taken at construction, so a reader must be made on the thread that runs the pump.
  std::thread::id pump_thread = std::this_thread::get_id();
  std::string got;
  size_t expected = 1;
  bool on_pump_thread = true;

 private:
  const int descriptor_;
  LoopRun* run_;
};

TEST_F(UiMessagePumpTest, WatchedDescriptorsAreReadOnThePumpsThread) {
  TaskLoop loop(TaskLoop::kTypeUi);
  int ends[2];
  // Non-blocking, so a read that finds the pipe empty returns at once instead of stalling the
  // pump's thread.
  ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  LoopRun run;
  PipeReader reader(ends[0], &run);
  ASSERT_TRUE(loop.pump()->WatchReadable(ends[0], &reader));

  // Woken from its wait by a write on another thread.
  std::thread writer([&] { ASSERT_EQ(write(ends[1], "a", 1), 1); });
  run.Run();
  writer.join();

  // A task that posts itself again and again does not keep the reader waiting.
  std::function<void()> busy = [&] {
    loop.task_runner()->PostTask(KILN_FROM_HERE, BindOnce(busy));
  };
  loop.task_runner()->PostTask(KILN_FROM_HERE, BindOnce(busy));
  // No run is active until busy_run, so the first reader cannot take this byte before it is
  // replaced.
  ASSERT_EQ(write(ends[1], "b", 1), 1);
  LoopRun busy_run;
  PipeReader busy_reader(ends[0], &busy_run);
  // Starts from the "a" already read, so "b" brings the size to the expected 2 and ends busy_run.
  busy_reader.got = reader.got;
  busy_reader.expected = 2;
  ASSERT_TRUE(loop.pump()->WatchReadable(ends[0], &busy_reader));  // replaces the first watcher
  // The repeating task gives each round more work, so the loop does not get as far as its wait.
  // The byte is found by the look made once in eight busy rounds.
  busy_run.Run();
  // The lambda refers to this variable, so a repeating task still queued now posts the empty
  // function and the chain ends.
  busy = [] {};
  EXPECT_EQ(busy_reader.got, "ab");
  EXPECT_TRUE(reader.on_pump_thread);
  EXPECT_TRUE(busy_reader.on_pump_thread);

  // Unwatched, the descriptor is not reported: the run ends by its task alone.
  loop.pump()->UnwatchReadable(ends[0]);
  ASSERT_EQ(write(ends[1], "c", 1), 1);
  LoopRun quiet_run;
  loop.task_runner()->PostTask(KILN_FROM_HERE, quiet_run.QuitCallback());
  quiet_run.Run();
  EXPECT_EQ(busy_reader.got, "ab");
  close(ends[0]);
  close(ends[1]);
}

TEST_F(UiMessagePumpTest, WatchesAreRefusedPastTheWaitLimitAndByPumpsWithoutThem) {
  UiMessagePump pump;
  // No run starts in this test, so the reader is not called and needs neither a real descriptor
  // nor a run.
  PipeReader reader(-1, nullptr);
  std::vector<int> descriptors;
  for (size_t i = 0; i < UiMessagePump::kMaximumReadableWatches; ++i) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    // Read ends land at even indexes and write ends at odd ones: descriptors[0] is watched,
    // descriptors[1] is not.
    descriptors.insert(descriptors.end(), {ends[0], ends[1]});
    EXPECT_TRUE(pump.WatchReadable(ends[0], &reader));
  }
  // The list is full, so a new descriptor is refused. A watched one is looked up before the limit
  // is checked, so changing its watcher still works, and unwatching it frees the slot that
  // descriptors[1] then takes.
  EXPECT_FALSE(pump.WatchReadable(descriptors[1], &reader));
  EXPECT_TRUE(pump.WatchReadable(descriptors[0], &reader));  // a watched one may change watcher
  pump.UnwatchReadable(descriptors[0]);
  EXPECT_TRUE(pump.WatchReadable(descriptors[1], &reader));
  EXPECT_FALSE(pump.WatchReadable(-1, &reader));
  TaskLoop plain(TaskLoop::kTypeDefault);
  EXPECT_FALSE(plain.pump()->WatchReadable(descriptors[2], &reader));
  for (int descriptor : descriptors) close(descriptor);
}

}  // namespace
}  // namespace base
