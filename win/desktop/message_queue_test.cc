#include "win/desktop/message_queue.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "win/kernel/handles.h"
#include "win/desktop/input.h"
#include "win/kernel/synch.h"
#include "win/desktop/tick_clock.h"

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

TEST_F(MessageQueueTest, HeldInputStaysQueuedInOrderWhileOtherMessagesPass) {
  PostMessageW(window_, kWmKeyDown, 'A', 0);
  PostMessageW(window_, kWmUser + 1, 0, 0);
  PostMessageW(window_, kWmKeyUp, 'A', 0);
  HoldThreadInput();
  HoldThreadInput();  // holds are counted

  MSG message;
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.message, kWmUser + 1);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, kPmNoRemove));
  EXPECT_EQ(GetQueueStatus(kQsAllInput) >> 16, 0u);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 0, kQsAllInput, kMwmoInputAvailable),
            kWaitTimeout);

  ReleaseThreadInput();
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, kPmNoRemove));
  ReleaseThreadInput();
  // Released, the held input is new again: even a wait for new input only ends at once.
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 0, kQsAllInput, 0), kWaitObject0);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, kPmRemove));
  EXPECT_EQ(message.message, kWmKeyDown);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, kPmRemove));
  EXPECT_EQ(message.message, kWmKeyUp);
}

TEST_F(MessageQueueTest, WaitsForHandlesAndInputTogether) {
  const HANDLE events[2] = {CreateEventW(nullptr, 1, 0, nullptr),
                            CreateEventW(nullptr, 1, 0, nullptr)};
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(2, events, 0, kQsAllInput, 0), kWaitTimeout);
  SetEvent(events[1]);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(2, events, kInfinite, kQsAllInput, 0), kWaitObject0 + 1);
  ResetEvent(events[1]);
  // A message posted from another thread ends a wait without limit.
  std::thread poster([this] { PostMessageW(window_, kWmUser, 0, 0); });
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(2, events, kInfinite, kQsAllInput, 0), kWaitObject0 + 2);
  poster.join();
  for (HANDLE event : events) CloseHandle(event);
}

// True once thread `tid` of this process sits in a wait of the system call `number`.
bool BlockedIn(pid_t tid, long number) {
  std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long current = -1;
  return (file >> current) && current == number;
}

TEST_F(MessageQueueTest, APostWhileTheOwnerWaitsOnHandlesEndsTheWait) {
  const HANDLE event = CreateEventW(nullptr, 1, 0, nullptr);
  const pid_t owner = static_cast<pid_t>(syscall(SYS_gettid));
  // A post of its own before the wait is seen without one.
  PostMessageW(window_, kWmUser, 0, 0);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, kInfinite, kQsAllInput, 0), kWaitObject0 + 1);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, kPmRemove));
  // Each post below lands only once this thread has taken the one before and is blocked in its
  // next wait, so the wait must be woken.
  std::atomic<int> taken{0};
  std::thread poster([&] {
    for (int i = 1; i <= 3; ++i) {
      while (taken.load() != i - 1 || !BlockedIn(owner, SYS_ppoll)) std::this_thread::yield();
      EXPECT_TRUE(PostMessageW(window_, kWmUser + i, 0, 0));
    }
  });
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, kInfinite, kQsAllInput, 0), kWaitObject0 + 1);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, kPmRemove));
    EXPECT_EQ(message.message, static_cast<UINT>(kWmUser + i));
    taken.store(i);
  }
  poster.join();
  CloseHandle(event);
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

// A timer set after the queue was looked at without any timer is new input once it falls due,
// whatever clock the looks before were on: here the last look that saw a timer was on a virtual
// clock far ahead of the real one.
TEST_F(MessageQueueTest, ATimerSetAfterALookWithoutTimersIsNewInputOnceDue) {
  const std::int64_t real_now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
  UseVirtualClock(real_now + 1000000000);
  ASSERT_EQ(SetTimer(window_, 7, 10, nullptr), 7u);
  GetQueueStatus(kQsAllInput);
  EXPECT_TRUE(KillTimer(window_, 7));
  UseRealClock();
  GetQueueStatus(kQsAllInput);
  ASSERT_EQ(SetTimer(window_, 8, 10, nullptr), 8u);
  std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(GetQueueStatus(kQsTimer), (kQsTimer << 16) | kQsTimer);
  // Looked at now, it is input already seen.
  EXPECT_EQ(GetQueueStatus(kQsTimer), kQsTimer << 16);
  EXPECT_TRUE(KillTimer(window_, 8));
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

// The window of a second thread. Its procedure answers kWmUser + 1 by sending kWmUser + 2 back to
// the window in wparam and adding 100 to that answer; WM_DESTROY ends the thread's loop.
LRESULT ForwardingProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kWmUser + 1) {
    return SendMessageW(reinterpret_cast<HWND>(wparam), kWmUser + 2, 0, 0) + 100;
  }
  if (message == kWmDestroy) PostQuitMessage(0);
  return DefWindowProcW(window, message, wparam, lparam);
}

class OtherThreadWindow {
 public:
  // `body` runs on the new thread after its window exists; by default it pumps messages until
  // the window is destroyed.
  explicit OtherThreadWindow(std::function<void(HWND)> body = nullptr) {
    std::promise<HWND> made;
    std::future<HWND> window = made.get_future();
    thread_ = std::thread([made = std::move(made), body = std::move(body)]() mutable {
      WNDCLASSEXW window_class = {};
      window_class.cbSize = sizeof(window_class);
      window_class.lpfnWndProc = &ForwardingProcedure;
      window_class.lpszClassName = u"KilnForwardingTestClass";
      RegisterClassExW(&window_class);  // fails harmlessly once registered
      HWND window = CreateWindowExW(0, u"KilnForwardingTestClass", nullptr, 0, 0, 0, 0, 0,
                                    kHwndMessage, nullptr, nullptr, nullptr);
      made.set_value(window);
      if (body) {
        body(window);
        return;
      }
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    });
    window_ = window.get();
  }
  ~OtherThreadWindow() { thread_.join(); }

  HWND window() const { return window_; }

 private:
  std::thread thread_;
  HWND window_ = nullptr;
};

TEST_F(MessageQueueTest, PostsFromAnotherThreadReachTheOwnerInOrder) {
  std::vector<MSG> received;
  dispatched = &received;
  constexpr int kCount = 200;
  std::thread poster([this] {
    for (int i = 0; i < kCount; ++i) PostMessageW(window_, kWmUser + 1, i, 0);
    PostMessageW(window_, kWmUser + 2, 0, 0);
  });
  MSG message;
  do {
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
    DispatchMessageW(&message);
  } while (message.message != kWmUser + 2);
  poster.join();
  dispatched = nullptr;
  ASSERT_EQ(received.size(), static_cast<std::size_t>(kCount + 1));
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(received[i].wParam, static_cast<WPARAM>(i));
}

// Two threads that each sleep until the other posts, many times over: every post lands just
// before, during or just after the other thread's look at its queue, and none of them may be
// missed (a lost wake-up shows as a wait that runs into its time limit).
TEST_F(MessageQueueTest, PingPongPostsBetweenTwoWaitingThreadsAreNeverMissed) {
  constexpr int kRounds = 3000;
  constexpr DWORD kLimitMs = 10000;
  const HWND owner = window_;
  std::atomic<int> answered{0};
  OtherThreadWindow echo([&](HWND) {
    MSG message;
    for (;;) {
      // An untimed wait on this side, a timed one on the other: both ways of sleeping.
      ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), 1);
      if (message.message == kWmUser + 3) return;
      answered.fetch_add(1);
      ASSERT_TRUE(PostMessageW(owner, kWmUser + 2, message.wParam, 0));
    }
  });
  int round = 0;
  for (; round < kRounds; ++round) {
    ASSERT_TRUE(PostMessageW(echo.window(), kWmUser + 1, round, 0));
    MSG message = {};
    while (!PeekMessageW(&message, nullptr, 0, 0, kPmRemove)) {
      if (MsgWaitForMultipleObjectsEx(0, nullptr, kLimitMs, kQsAllInput, 0) == kWaitTimeout) break;
    }
    if (message.message != kWmUser + 2) break;
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(round));
  }
  PostMessageW(echo.window(), kWmUser + 3, 0, 0);
  EXPECT_EQ(round, kRounds) << "the answer to round " << round << " never woke its waiter";
  EXPECT_EQ(answered.load(), round);
}

TEST_F(MessageQueueTest, ACrossThreadSendServesASendBackToTheWaitingThread) {
  std::vector<MSG> received;
  dispatched = &received;
  {
    OtherThreadWindow other;
    // The other thread's procedure sends to window_ while this thread waits for its answer: the
    // wait runs that send (answered 7 here) instead of deadlocking.
    EXPECT_EQ(SendMessageW(other.window(), kWmUser + 1, reinterpret_cast<WPARAM>(window_), 0), 107);
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutW(other.window(), kWmUser + 1, reinterpret_cast<WPARAM>(window_),
                                    0, kSmtoNormal, kInfinite, &result));
    EXPECT_EQ(result, 107u);
    PostMessageW(other.window(), kWmClose, 0, 0);
  }
  // A send to a window of the calling thread is a direct call.
  EXPECT_EQ(SendMessageW(window_, kWmUser + 3, 0, 0), 7);
  dispatched = nullptr;
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].message, kWmUser + 2);
  EXPECT_EQ(received[2].message, kWmUser + 3);
}

TEST_F(MessageQueueTest, ASendTimesOutAndFailsWhenTheReceiverEnds) {
  std::promise<void> timed_out;
  std::shared_future<void> timed_out_seen = timed_out.get_future().share();
  bool ran_late = false;
  {
    OtherThreadWindow slow([&](HWND window) {
      // Waits for the send to arrive without running it, then for the sender to give up.
      EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, kInfinite, kQsSendMessage, 0),
                kWaitObject0);
      EXPECT_EQ(GetQueueStatus(kQsSendMessage) >> 16, kQsSendMessage);
      timed_out_seen.wait();
      MSG message;
      PeekMessageW(&message, nullptr, 0, 0, kPmRemove);  // runs the late send
      ran_late = !IsWindow(window);
    });
    DWORD_PTR result = 5;
    // kWmClose destroys the window when it finally runs.
    EXPECT_FALSE(SendMessageTimeoutW(slow.window(), kWmClose, 0, 0, kSmtoNormal, 20, &result));
    EXPECT_EQ(GetLastError(), kErrorTimeout);
    EXPECT_EQ(result, 0u);
    timed_out.set_value();
  }
  EXPECT_TRUE(ran_late);

  // A receiver that ends with the send still queued answers it as failed.
  OtherThreadWindow ending([](HWND) {
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, kInfinite, kQsSendMessage, 0), kWaitObject0);
  });
  DWORD_PTR result = 5;
  EXPECT_FALSE(
      SendMessageTimeoutW(ending.window(), kWmUser + 1, 0, 0, kSmtoNormal, kInfinite, &result));
  EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
  EXPECT_EQ(SendMessageW(ending.window(), kWmUser + 1, 0, 0), 0);
}

}  // namespace
}  // namespace win
