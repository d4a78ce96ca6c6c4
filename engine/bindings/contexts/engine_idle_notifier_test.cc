#include "engine/bindings/contexts/engine_idle_notifier.h"

#include <gtest/gtest.h>

#include "base/tasks/task_loop.h"
#include "engine/bindings/core/test/binding_test_fixture.h"

namespace engine {
namespace {

class ManualClock : public base::TickClock {
 public:
  base::MonotonicTime NowTicks() const override { return now_; }
  void Advance(base::Duration by) { now_ = now_ + by; }

 private:
  base::MonotonicTime now_ = base::MonotonicTime::Now();
};

class CountingNotifier : public EngineIdleNotifier {
 public:
  using EngineIdleNotifier::EngineIdleNotifier;
  void StopTimer() override {
    ++stops;
    EngineIdleNotifier::StopTimer();
  }
  void OnFired() override {
    ++fired;
    EngineIdleNotifier::OnFired();
  }
  int stops = 0;
  int fired = 0;
};

class EngineIdleNotifierTest : public BindingTest {
 protected:
  void RunUntilIdle() {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }
  ManualClock clock_;
};

TEST_F(EngineIdleNotifierTest, AnIdleMomentSoonAfterAMainFrameDisposalStartsTheTimerOnce) {
  CountingNotifier notifier(&clock_);
  EXPECT_FALSE(notifier.has_disposal());
  notifier.Request();  // nothing was disposed yet
  EXPECT_FALSE(notifier.IsTimerRunning());

  notifier.NotifyContextDisposed(isolate(), /*is_main_frame=*/true);
  EXPECT_TRUE(notifier.has_disposal());
  EXPECT_TRUE(notifier.disposed_main_frame());
  EXPECT_EQ(notifier.last_disposal(), clock_.NowTicks());
  EXPECT_EQ(notifier.stops, 1);  // every disposal stops the timer
  clock_.Advance(EngineIdleNotifier::kIdleWindow);
  notifier.Request();
  EXPECT_TRUE(notifier.IsTimerRunning());
  notifier.Request();  // already running: nothing more
  RunUntilIdle();
  EXPECT_EQ(notifier.fired, 1);
  EXPECT_FALSE(notifier.IsTimerRunning());
  // The fired timer forgets the disposal: idle moments start nothing until the next one.
  EXPECT_FALSE(notifier.has_disposal());
  notifier.Request();
  EXPECT_FALSE(notifier.IsTimerRunning());
}

TEST_F(EngineIdleNotifierTest, LateIdleMomentsOtherFramesAndDisablingStartNothing) {
  struct Case {
    const char* label;
    bool main_frame;
    base::Duration idle_after;
    bool disabled;
  } cases[] = {
      {"past the window", true,
       EngineIdleNotifier::kIdleWindow + base::Duration::FromMicroseconds(1), false},
      {"a subframe's disposal", false, base::Duration(), false},
      {"disabled", true, base::Duration(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CountingNotifier notifier(&clock_);
    notifier.set_disabled(c.disabled);
    notifier.NotifyContextDisposed(isolate(), c.main_frame);
    clock_.Advance(c.idle_after);
    notifier.Request();
    EXPECT_FALSE(notifier.IsTimerRunning());
  }
}

TEST_F(EngineIdleNotifierTest, ADisposalStopsARunningTimer) {
  CountingNotifier notifier(&clock_);
  notifier.NotifyContextDisposed(isolate(), true);
  notifier.Request();
  ASSERT_TRUE(notifier.IsTimerRunning());
  notifier.NotifyContextDisposed(isolate(), false);
  EXPECT_FALSE(notifier.IsTimerRunning());
  EXPECT_FALSE(notifier.disposed_main_frame());
  RunUntilIdle();
  EXPECT_EQ(notifier.fired, 0);
}

}  // namespace
}  // namespace engine
