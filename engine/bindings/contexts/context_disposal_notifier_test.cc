/*
 * Checks when an idle moment may start the disposal timer, using a hand-moved clock and a notifier
 * that counts its calls. Each test reports a disposal, moves the clock if needed, reports idleness
 * and looks at the timer. Where firing matters, the loop is run until idle.
 */
#include "engine/bindings/contexts/context_disposal_notifier.h"

#include <gtest/gtest.h>

#include "base/tasks/task_loop.h"
#include "engine/bindings/core/test/binding_test_fixture.h"

namespace engine {
namespace {

// Time stands still between calls to Advance, so a test can land exactly on the edge of the idle
// window.
class ManualClock : public base::TickClock {
 public:
  base::MonotonicTime NowTicks() const override { return now_; }
  void Advance(base::Duration by) { now_ = now_ + by; }

 private:
  base::MonotonicTime now_ = base::MonotonicTime::Now();
};

// Each override counts and then forwards to the real method, so the behaviour under test stays the
// same.
class CountingNotifier : public ContextDisposalNotifier {
 public:
  using ContextDisposalNotifier::ContextDisposalNotifier;
  void StopTimer() override {
    ++stops;
    ContextDisposalNotifier::StopTimer();
  }
  void OnTimerFired() override {
    ++fired;
    ContextDisposalNotifier::OnTimerFired();
  }
  int stops = 0;
  int fired = 0;
};

class ContextDisposalNotifierTest : public BindingTest {
 protected:
  // Enough to let a started timer fire, because NotifyIdle starts it with no delay.
  void RunUntilIdle() {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }
  ManualClock clock_;
};

TEST_F(ContextDisposalNotifierTest, AnIdleMomentSoonAfterAMainFrameDisposalStartsTheTimerOnce) {
  CountingNotifier notifier(&clock_);
  EXPECT_FALSE(notifier.has_disposal());
  notifier.NotifyIdle();  // nothing was disposed yet
  EXPECT_FALSE(notifier.IsTimerRunning());

  notifier.NotifyContextDisposed(isolate(), /*is_main_frame=*/true);
  EXPECT_TRUE(notifier.has_disposal());
  EXPECT_TRUE(notifier.disposed_main_frame());
  EXPECT_EQ(notifier.last_disposal(), clock_.NowTicks());
  EXPECT_EQ(notifier.stops, 1);  // every disposal stops the timer
  // Exactly the window's length still counts, as NotifyIdle refuses only when the elapsed time is
  // greater than kIdleWindow. The next test goes one microsecond further and is refused.
  clock_.Advance(ContextDisposalNotifier::kIdleWindow);
  notifier.NotifyIdle();
  EXPECT_TRUE(notifier.IsTimerRunning());
  notifier.NotifyIdle();  // already running: nothing more
  RunUntilIdle();
  EXPECT_EQ(notifier.fired, 1);
  EXPECT_FALSE(notifier.IsTimerRunning());
  // The fired timer forgets the disposal: idle moments start nothing until the next one.
  EXPECT_FALSE(notifier.has_disposal());
  notifier.NotifyIdle();
  EXPECT_FALSE(notifier.IsTimerRunning());
}

TEST_F(ContextDisposalNotifierTest, LateIdleMomentsOtherFramesAndDisablingStartNothing) {
  struct Case {
    const char* label;
    bool main_frame;
    base::Duration idle_after;
    bool disabled;
  } cases[] = {
      {"past the window", true,
       ContextDisposalNotifier::kIdleWindow + base::Duration::FromMicroseconds(1), false},
      {"a subframe's disposal", false, base::Duration(), false},
      {"disabled", true, base::Duration(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new notifier for each case, so no disposal or timer carries over from the one before.
    CountingNotifier notifier(&clock_);
    notifier.set_disabled(c.disabled);
    notifier.NotifyContextDisposed(isolate(), c.main_frame);
    clock_.Advance(c.idle_after);
    notifier.NotifyIdle();
    EXPECT_FALSE(notifier.IsTimerRunning());
  }
}

TEST_F(ContextDisposalNotifierTest, ADisposalStopsARunningTimer) {
  CountingNotifier notifier(&clock_);
  notifier.NotifyContextDisposed(isolate(), true);
  notifier.NotifyIdle();
  ASSERT_TRUE(notifier.IsTimerRunning());
  // The newest disposal replaces what was recorded: a subframe's clears the main frame flag, so a
  // later idle moment would not restart the timer either.
  notifier.NotifyContextDisposed(isolate(), false);
  EXPECT_FALSE(notifier.IsTimerRunning());
  EXPECT_FALSE(notifier.disposed_main_frame());
  RunUntilIdle();
  EXPECT_EQ(notifier.fired, 0);
}

}  // namespace
}  // namespace engine
