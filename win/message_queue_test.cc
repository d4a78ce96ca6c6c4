#include "win/message_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "win/handles.h"
#include "win/synch.h"

namespace win {
namespace {

thread_local std::vector<MSG>* dispatched = nullptr;

LRESULT Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (dispatched != nullptr && message >= kWmUser) {
    dispatched->push_back(MSG{window, message, wparam, lparam, 0, {}});
    return 7;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

class MessageQueueTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &Procedure;
    window_class.lpszClassName = u"KilnMessageQueueTestClass";
    atom_ = RegisterClassExW(&window_class);
    ASSERT_NE(atom_, 0);
    window_ = NewWindow();
    other_ = NewWindow();
    DrainQueue();
  }
  void TearDown() override {
    DestroyWindow(window_);
    DestroyWindow(other_);
    DrainQueue();
    UnregisterClassW(MakeIntAtom(atom_), nullptr);
  }

  HWND NewWindow() {
    return CreateWindowExW(0, MakeIntAtom(atom_), nullptr, 0, 0, 0, 0, 0, kHwndMessage, nullptr,
                           nullptr, nullptr);
  }

  // Leaves the thread's queue empty (including a pending quit) for the next test.
  static void DrainQueue() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, kPmRemove)) {
    }
  }

  ATOM atom_ = 0;
  HWND window_ = nullptr;
  HWND other_ = nullptr;
};

TEST_F(MessageQueueTest, PostedMessagesComeFirstInFirstOutThenTheQuit) {
  PostQuitMessage(3);
  ASSERT_TRUE(PostMessageW(window_, kWmUser + 1, 10, 20));
  ASSERT_TRUE(PostMessageW(other_, kWmUser + 2, 0, 0));

  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, kPmNoRemove));
  EXPECT_EQ(message.message, kWmUser + 1);  // still there after a look without removing

  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.hwnd, window_);
  EXPECT_EQ(message.wParam, 10u);
  EXPECT_EQ(message.lParam, 20);
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.hwnd, other_);
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.message, kWmQuit);
  EXPECT_EQ(message.wParam, 3u);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, kPmRemove));
}

TEST_F(MessageQueueTest, FiltersSelectByWindowAndMessageRange) {
  PostMessageW(window_, kWmUser + 1, 0, 0);
  PostMessageW(other_, kWmUser + 2, 0, 0);
  PostMessageW(window_, kWmUser + 3, 0, 0);
  PostQuitMessage(0);

  struct Case {
    HWND filter;
    UINT first, last;
    UINT expected;  // kWmNull: nothing matches
  };
  const Case cases[] = {
      {other_, 0, 0, kWmUser + 2},
      {nullptr, kWmUser + 3, kWmUser + 9, kWmUser + 3},
      {reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)), 0, 0, kWmNull},
      {window_, kWmUser + 2, kWmUser + 2, kWmNull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "range " << c.first << "-" << c.last);
    MSG message = {};
    const BOOL found = PeekMessageW(&message, c.filter, c.first, c.last, kPmNoRemove);
    EXPECT_EQ(found != 0, c.expected != kWmNull);
    if (found) {
      EXPECT_EQ(message.message, c.expected);
    }
  }
}

TEST_F(MessageQueueTest, DispatchCallsTheWindowProcedureOnItsThread) {
  std::vector<MSG> received;
  dispatched = &received;
  PostMessageW(window_, kWmUser + 5, 1, 2);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, kPmRemove));
  EXPECT_FALSE(TranslateMessage(&message));
  EXPECT_EQ(DispatchMessageW(&message), 7);
  dispatched = nullptr;
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].hwnd, window_);
  EXPECT_EQ(received[0].wParam, 1u);
}

TEST_F(MessageQueueTest, APostFromAnotherThreadWakesTheWaitingOwner) {
  std::thread poster([&] { EXPECT_TRUE(PostMessageW(window_, kWmUser + 4, 0, 0)); });
  // Whether the post lands before or during the wait, it is new input and ends the wait.
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, kInfinite, kQsAllInput, 0), kWaitObject0);
  poster.join();
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, kPmRemove));
  EXPECT_EQ(message.message, kWmUser + 4);
}

TEST_F(MessageQueueTest, InputAlreadySeenWakesOnlyWhenAskedFor) {
  PostMessageW(window_, kWmUser, 0, 0);
  EXPECT_EQ(GetQueueStatus(kQsAllInput), (kQsPostMessage << 16) | kQsPostMessage);
  // Looked at: still present, no longer new.
  EXPECT_EQ(GetQueueStatus(kQsAllInput | kQsAllPostMessage), (kQsPostMessage | kQsAllPostMessage)
                                                                 << 16);
  EXPECT_EQ(GetQueueStatus(kQsSendMessage), 0u);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 0, kQsAllInput, 0), kWaitTimeout);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 0, kQsAllInput, kMwmoInputAvailable),
            kWaitObject0);
  // Waits with handles belong to the handle layer.
  const HANDLE handle = 0;
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &handle, 0, kQsAllInput, 0), kWaitFailed);
}

TEST_F(MessageQueueTest, WaitsForHandlesAndInputTogether) {
  const HANDLE events[2] = {CreateEventW(nullptr, 1, 0, nullptr),
                            CreateEventW(nullptr, 1, 0, nullptr)};
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(2, events, 0, kQsAllInput, 0), kWaitTimeout);
  SetEvent(events[1]);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(2, events, kInfinite, kQsAllInput, 0),
            kWaitObject0 + 1);
  ResetEvent(events[1]);
  // A message posted from another thread ends a wait without limit.
  std::thread poster([this] { PostMessageW(window_, kWmUser, 0, 0); });
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(2, events, kInfinite, kQsAllInput, 0),
            kWaitObject0 + 2);
  poster.join();
  for (HANDLE event : events) CloseHandle(event);
}

TEST_F(MessageQueueTest, TimersFireAsMessagesUntilKilled) {
  ASSERT_EQ(SetTimer(window_, 42, 1, nullptr), 42u);
  // The owner blocks until the timer falls due (raised to the 10 ms minimum).
  MSG message;
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.hwnd, window_);
  EXPECT_EQ(message.message, kWmTimer);
  EXPECT_EQ(message.wParam, 42u);

  // Several periods without reading give one message, not a backlog.
  std::this_thread::sleep_for(std::chrono::milliseconds(35));
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, kPmRemove));
  EXPECT_EQ(message.message, kWmTimer);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, kPmRemove));

  EXPECT_TRUE(KillTimer(window_, 42));
  EXPECT_FALSE(KillTimer(window_, 42));
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 30, kQsAllInput, 0), kWaitTimeout);
}

TEST_F(MessageQueueTest, TimersNeedAWindowOfTheCallingThread) {
  EXPECT_EQ(SetTimer(window_, 0, 10, nullptr), 0u);
  UINT_PTR elsewhere = 1;
  std::thread other([&] { elsewhere = SetTimer(window_, 1, 10, nullptr); });
  other.join();
  EXPECT_EQ(elsewhere, 0u);
  // Destroying a window drops its timers and its posted messages.
  HWND doomed = NewWindow();
  SetTimer(doomed, 1, 10, nullptr);
  PostMessageW(doomed, kWmUser, 0, 0);
  DestroyWindow(doomed);
  MSG message;
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, kPmRemove));
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 30, kQsAllInput, 0), kWaitTimeout);
}

}  // namespace
}  // namespace win
