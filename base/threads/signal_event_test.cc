/*
 * Exercises the event against real system waits and clocks: the two reset policies, timed waits
 * and their rounding, waits on several events, failed waits and activity reporting. Timing cases
 * check lower bounds only, since a loaded machine may wake a waiter late. The reporting test
 * installs hooks that count into one global, which it resets first and unhooks before checking.
 */
#include "base/threads/signal_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/threads/wait_activity_hooks.h"
#include "win/kernel/synch.h"

namespace base {
namespace {

MonotonicTime Now() { return MonotonicTime::Now(); }
Duration Us(int64_t microseconds) { return Duration::FromMicroseconds(microseconds); }

TEST(SignalEventTest, UsageExample) {
  SignalEvent started(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  std::thread thread([&] { started.Raise(); });
  started.WaitForever();
  EXPECT_TRUE(started.Poll());
  thread.join();
}

TEST(SignalEventTest, ManualAndAutomaticPolicies) {
  SignalEvent manual(SignalEvent::kManualReset, SignalEvent::kSignaled);
  // A manual event stays signalled through each successful wait, so three in a row succeed until
  // Clear.
  EXPECT_TRUE(manual.Poll());
  EXPECT_TRUE(manual.WaitFor(Us(1000)));
  EXPECT_TRUE(manual.WaitUntil(Now() + Us(1000)));
  manual.Clear();
  EXPECT_FALSE(manual.Poll());

  SignalEvent automatic(SignalEvent::kAutomaticReset, SignalEvent::kSignaled);
  // The first poll takes the signal, so the second finds none; the timed pair below shows the same
  // for WaitFor.
  EXPECT_TRUE(automatic.Poll());
  EXPECT_FALSE(automatic.Poll());
  automatic.Raise();
  EXPECT_TRUE(automatic.WaitFor(Us(1000)));
  EXPECT_FALSE(automatic.WaitFor(Us(1000)));
}

// Timed waits never return early: each round waits at least 1 ms, in whole milliseconds, and a
// round that timed out is followed by another for what is left.
TEST(SignalEventTest, TimedWaitsTruncateAndRetry) {
  SignalEvent event(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  struct Case {
    const char* name;
    int64_t duration_us;
    // Lower bound for the measured time. For 1500 us the first round is truncated to 1 ms and the
    // roughly 500 us left is raised to another 1 ms, so the wait lasts about 2 ms.
    int64_t at_least_us;
  } cases[] = {
      {"negative still waits one round", -5, 1000},
      {"below a millisecond waits one round", 200, 1000},
      {"1500 us: a 1 ms round, then another for what is left", 1500, 1500},
      {"3 ms", 3000, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MonotonicTime start = Now();
    EXPECT_FALSE(event.WaitFor(Us(c.duration_us)));
    EXPECT_GE(Now() - start, Us(c.at_least_us));
  }
  // The same through a deadline: just under 2500 us gives a 2 ms round, then a 1 ms round if time
  // is left.
  const MonotonicTime start = Now();
  EXPECT_FALSE(event.WaitUntil(start + Us(2500)));
  EXPECT_GE(Now(), start + Us(2500));
}

TEST(SignalEventTest, ZeroAndPastDeadlinesPoll) {
  SignalEvent event(SignalEvent::kAutomaticReset, SignalEvent::kNotSignaled);
  EXPECT_FALSE(event.WaitFor(Duration()));
  EXPECT_FALSE(event.WaitUntil(MonotonicTime()));
  EXPECT_FALSE(event.WaitUntil(Now() - Duration::FromSeconds(1)));
  event.Raise();
  EXPECT_TRUE(event.WaitUntil(Now() - Duration::FromSeconds(1)));  // the current state, taken
  EXPECT_FALSE(event.WaitUntil(MonotonicTime()));
}

TEST(SignalEventTest, WaitForAnyGivesTheLowestSignalledIndex) {
  SignalEvent a(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
  SignalEvent b(SignalEvent::kManualReset, SignalEvent::kSignaled);
  SignalEvent c(SignalEvent::kManualReset, SignalEvent::kSignaled);
  SignalEvent* events[] = {&a, &b, &c};
  // Both b and c are signalled and the lower index wins; being manual, they stay signalled for the
  // next calls.
  EXPECT_EQ(WaitForAnySignal(events, 3), 1u);
  a.Raise();
  EXPECT_EQ(WaitForAnySignal(events, 3), 0u);
  b.Clear();
  a.Clear();
  EXPECT_EQ(WaitForAnySignal(events, 3), 2u);
}

TEST(SignalEventTest, WaitForAnyWakesForALaterSignal) {
  SignalEvent a(SignalEvent::kAutomaticReset, SignalEvent::kNotSignaled);
  SignalEvent b(SignalEvent::kAutomaticReset, SignalEvent::kNotSignaled);
  SignalEvent* events[] = {&a, &b};
  std::thread thread([&] { b.Raise(); });
  // Gives 1 whether the raise comes before or during the wait, since the event holds its signal
  // until a wait takes it.
  EXPECT_EQ(WaitForAnySignal(events, 2), 1u);
  thread.join();
  EXPECT_FALSE(b.Poll());  // the wait took the automatic signal
}

TEST(SignalEventDeathTest, WaitForAnyTakesAtMostSixtyFour) {
  std::vector<std::unique_ptr<SignalEvent>> storage;
  std::vector<SignalEvent*> events;
  for (int i = 0; i < 65; ++i) {
    storage.push_back(
        std::make_unique<SignalEvent>(SignalEvent::kManualReset, SignalEvent::kSignaled));
    events.push_back(storage.back().get());
  }
  EXPECT_EQ(WaitForAnySignal(events.data(), 64), 0u);
  EXPECT_DEATH(WaitForAnySignal(events.data(), 65), "at most 64");
}

// A wait that the system refuses must not look like a signal: the events below are broken on
// purpose by closing their handles underneath them.
TEST(SignalEventDeathTest, FailedWaitIsNeverASignal) {
  SignalEvent event(SignalEvent::kManualReset, SignalEvent::kSignaled);
  win::HANDLE handle = event.handle();
  win::CloseHandle(handle);
  EXPECT_FALSE(event.Poll());
  EXPECT_FALSE(event.WaitFor(Us(2000)));  // ends instead of spinning on the failure
  EXPECT_FALSE(event.WaitUntil(Now() + Us(2000)));
  SignalEvent* events[] = {&event};
  // The failure code, less kWaitObject0, is not below the count of 1, so the check traps rather
  // than returning an index.
  EXPECT_DEATH(WaitForAnySignal(events, 1), "waiting for events failed");
  // Give the destructor a live descriptor to close.
  win::HANDLE replacement = win::CreateEventW(nullptr, 1, 0, nullptr);
  // The event still holds the closed handle's value, and its destructor will close whatever has
  // that value now, so the new event must have been given the same one.
  ASSERT_EQ(replacement, handle);
}

struct RecordedWaits {
  std::atomic<int> begun{0};
  std::atomic<int> ended{0};
  std::atomic<const void*> last_address{nullptr};
};
// Global, because the hooks are plain function pointers with nowhere to carry a test's state.
RecordedWaits g_recorded;

void BeginEventWait(LockActivityRecord*, const void*, const void* address) {
  g_recorded.begun.fetch_add(1);
  g_recorded.last_address.store(address);
}
void BeginThreadJoin(LockActivityRecord*, const void*, win::HANDLE) {}
void EndWait(LockActivityRecord*) { g_recorded.ended.fetch_add(1); }

TEST(SignalEventTest, BlockingWaitsAreReportedAndPollsAreNot) {
  static const WaitActivityHooks kHooks = {&BeginEventWait, &BeginThreadJoin, &EndWait};
  g_recorded.begun = 0;
  g_recorded.ended = 0;
  InstallWaitActivityHooks(&kHooks);
  // Already signalled, so the waits return at once, yet each still opens an activity before asking
  // the system.
  SignalEvent event(SignalEvent::kManualReset, SignalEvent::kSignaled);
  event.Poll();
  event.WaitFor(Duration());
  EXPECT_EQ(g_recorded.begun.load(), 0);
  event.WaitForever();
  event.WaitFor(Us(1000));
  event.WaitUntil(Now() + Us(1000));
  InstallWaitActivityHooks(nullptr);
  EXPECT_EQ(g_recorded.begun.load(), 3);
  EXPECT_EQ(g_recorded.ended.load(), 3);
  // The waits report the address of the event's handle, its only data member, which is also the
  // address of the event.
  EXPECT_EQ(g_recorded.last_address.load(), static_cast<const void*>(&event));
}

}  // namespace
}  // namespace base
