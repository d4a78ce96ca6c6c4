#include "win/desktop/tick_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "win/desktop/gdi.h"
#include "win/desktop/gdi_drawing.h"
#include "win/desktop/input.h"
#include "win/desktop/internal/desktop.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/test/plain_window_procedure.h"
#include "win/desktop/window.h"
#include "win/kernel/synch.h"

namespace win {
namespace {

HWND MakeWindow() {
  static const bool registered = [] {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &PlainProcedure;
    window_class.lpszClassName = u"TickClockTest";
    return RegisterClassExW(&window_class) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExW(0, u"TickClockTest", u"", 0, 0, 0, 10, 10, kHwndMessage, nullptr, nullptr,
                         nullptr);
}

TEST(TickClockTest, AnIdleThreadJumpsToItsNextTimerOnTheVirtualClock) {
  UseVirtualClock(1000);
  HWND window = MakeWindow();
  ASSERT_EQ(GetTickCount(), 1000u);
  ASSERT_NE(SetTimer(window, 1, 15, nullptr), 0u);
  ASSERT_NE(SetTimer(window, 2, 40, nullptr), 0u);
  MSG message;
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, kPmRemove)) << "nothing is due yet";
  // Each wait ends at once: the clock moves to the timer that falls due first.
  const DWORD expected[][2] = {{1, 1015}, {1, 1030}, {2, 1040}, {1, 1045}};
  for (const auto& [id, at] : expected) {
    ASSERT_GT(GetMessageW(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.message, kWmTimer);
    EXPECT_EQ(message.wParam, id);
    EXPECT_EQ(GetTickCount(), at);
  }
  AdvanceVirtualClock(100);
  EXPECT_EQ(GetTickCount(), 1145u);
  DestroyWindow(window);
  UseRealClock();
  EXPECT_FALSE(IsVirtualClock());
}

// A real-clock timer beside a virtual one: the clock jumps only to the virtual timer, and the
// real one comes after its time has passed in real time, in every kind of wait, with the virtual
// clock where the jumps left it.
TEST(TickClockTest, ARealClockTimerIsNeverJumpedTo) {
  UseVirtualClock(1000);
  HWND window = MakeWindow();
  ASSERT_EQ(SetRealClockTimer(nullptr, 7, 60), 0u) << "only a window of this thread";
  // Long enough that it cannot fall due before the virtual timer is taken, however loaded the
  // machine. (Due times count whole milliseconds, so a timer may come up to one early.)
  const auto set_at = std::chrono::steady_clock::now();
  ASSERT_NE(SetRealClockTimer(window, 7, 400), 0u);
  ASSERT_NE(SetTimer(window, 1, 15, nullptr), 0u);
  MSG message = {};
  ASSERT_GT(GetMessageW(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.wParam, 1u);
  EXPECT_EQ(GetTickCount(), 1015u);
  ASSERT_NE(KillTimer(window, 1), 0);
  ASSERT_GT(GetMessageW(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_GE(std::chrono::steady_clock::now() - set_at, std::chrono::milliseconds(399));
  EXPECT_EQ(GetTickCount(), 1015u) << "the virtual clock did not move for the real timer";

  // Waits that end with the timer due: a plain wait and one that also waits on a handle.
  HANDLE event = CreateEventW(nullptr, /*manual_reset=*/1, /*initial_state=*/0, nullptr);
  for (const DWORD count : {0u, 1u}) {
    const auto waited = std::chrono::steady_clock::now();
    ASSERT_NE(SetRealClockTimer(window, 7, 40), 0u);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(count, count == 0 ? nullptr : &event, 5000, kQsAllInput,
                                          kMwmoInputAvailable),
              kWaitObject0 + count);
    EXPECT_GE(std::chrono::steady_clock::now() - waited, std::chrono::milliseconds(39));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, kPmRemove));
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(GetTickCount(), 1015u);
  }
  ASSERT_NE(KillTimer(window, 7), 0);
  CloseHandle(event);
  DestroyWindow(window);
  UseRealClock();
}

// A wait that has reached its time-out is a poll: it does not move the virtual clock to the
// thread's timer, whether it also waits on handles or not; a wait without one jumps there.
TEST(TickClockTest, AWaitPastItsTimeOutLeavesTheVirtualClock) {
  UseVirtualClock(1000);
  HWND window = MakeWindow();
  ASSERT_NE(SetTimer(window, 1, 500, nullptr), 0u);
  HANDLE event = CreateEventW(nullptr, /*manual_reset=*/1, /*initial_state=*/0, nullptr);
  ASSERT_NE(event, HANDLE{});
  for (const DWORD count : {0u, 1u}) {
    SCOPED_TRACE(count);
    for (const DWORD flags : {0u, kMwmoInputAvailable}) {
      EXPECT_EQ(MsgWaitForMultipleObjectsEx(count, &event, 0, kQsAllInput, flags), kWaitTimeout);
      EXPECT_EQ(GetTickCount(), 1000u);
    }
  }
  for (const DWORD count : {0u, 1u}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(count, &event, kInfinite, kQsAllInput, 0),
              kWaitObject0 + count);
    EXPECT_EQ(GetTickCount(), 1500u + 500u * count);
    MSG message = {};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, kPmRemove));
    EXPECT_EQ(message.message, kWmTimer);
  }
  CloseHandle(event);
  DestroyWindow(window);
  UseRealClock();
}

// A key posted to another thread's window and not read there yet holds the clock: this thread,
// idle but for a timer, neither jumps to it in a plain wait nor in one that also waits on a
// handle; each wait runs out in real time with the clock unchanged. Once the other thread has
// read the key, the next wait jumps to the timer.
TEST(TickClockTest, InputAnotherThreadHasNotReadHoldsTheVirtualClock) {
  UseVirtualClock(1000);
  std::promise<HWND> made;
  std::promise<void> read_now;
  std::promise<UINT> read;
  std::thread reader([&] {
    HWND theirs = MakeWindow();
    made.set_value(theirs);
    read_now.get_future().wait();
    MSG message = {};
    read.set_value(PeekMessageW(&message, nullptr, 0, 0, kPmRemove) ? message.message : 0);
    DestroyWindow(theirs);
  });
  HWND theirs = made.get_future().get();
  HWND mine = MakeWindow();
  ASSERT_NE(SetTimer(mine, 1, 500, nullptr), 0u);
  ASSERT_TRUE(PostMessageW(theirs, kWmKeyDown, 'A', 0));
  EXPECT_EQ(internal::UntakenInputCount(), 1);
  HANDLE event = CreateEventW(nullptr, true, false, nullptr);
  ASSERT_NE(event, HANDLE{});
  for (const DWORD handles : {0u, 1u}) {
    SCOPED_TRACE(handles);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(handles, &event, 30, kQsAllInput, 0), kWaitTimeout);
    EXPECT_EQ(GetTickCount(), 1000u);
  }
  read_now.set_value();
  EXPECT_EQ(read.get_future().get(), kWmKeyDown);
  reader.join();
  EXPECT_EQ(internal::UntakenInputCount(), 0);
  MSG message;
  ASSERT_GT(GetMessageW(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.message, kWmTimer);
  EXPECT_EQ(GetTickCount(), 1500u);
  CloseHandle(event);
  DestroyWindow(mine);
  UseRealClock();
}

TEST(GdiDrawingTest, TextBreaksIntoWholeLinesAndStretchingAverages) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 200, 200);
  ASSERT_NE(SelectObject(dc, bitmap), nullptr);
  LOGFONTW description = {};
  description.lfHeight = -12;
  HFONT font = CreateFontIndirectW(&description);
  SelectObject(dc, font);
  TEXTMETRICW metrics = {};
  ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
  ASSERT_GT(metrics.tmHeight, 0);
  const std::u16string long_text(60, u'w');
  const std::u16string words = u"one two three four five six seven eight nine ten eleven";
  struct Case {
    std::u16string text;
    UINT format;
    int lines;
  };
  const Case cases[] = {
      {u"short", kDtSingleLine | kDtEndEllipsis, 1},
      {words, kDtWordBreak | kDtEditControl | kDtEndEllipsis, 3},  // cut to the three that fit
      {u"two\nlines", kDtWordBreak, 2},
      {long_text, kDtSingleLine | kDtEndEllipsis, 1},
  };
  for (const Case& c : cases) {
    RECT box = {0, 0, 100, 3 * metrics.tmHeight + metrics.tmHeight / 2};
    EXPECT_EQ(DrawTextW(dc, c.text.c_str(), static_cast<int>(c.text.size()), &box, c.format),
              c.lines * metrics.tmHeight);
  }

  // A 2 x 1 source of black and white halves into one grey pixel in HALFTONE mode.
  HDC source_dc = CreateCompatibleDC(nullptr);
  HBITMAP source = CreateCompatibleBitmap(source_dc, 2, 1);
  SelectObject(source_dc, source);
  BITMAP record = {};
  GetObjectW(source, sizeof(record), &record);
  static_cast<std::uint32_t*>(record.bmBits)[0] = 0xFF000000;
  static_cast<std::uint32_t*>(record.bmBits)[1] = 0xFFFFFFFF;
  SetStretchBltMode(dc, kHalftone);
  ASSERT_TRUE(StretchBlt(dc, 0, 0, 1, 1, source_dc, 0, 0, 2, 1, kSrcCopy));
  GetObjectW(bitmap, sizeof(record), &record);
  EXPECT_EQ(static_cast<std::uint32_t*>(record.bmBits)[0], 0xFF808080u);
  DeleteDC(source_dc);
  DeleteObject(source);
  DeleteDC(dc);
  DeleteObject(bitmap);
  DeleteObject(font);
}

}  // namespace
}  // namespace win
