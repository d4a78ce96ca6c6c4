#include "engine/html/timers/pausable_context_timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/bindings/contexts/context_lifecycle.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

// Timers of the fixture's document on a manual clock; each firing notes the clock's milliseconds.
class PausableContextTimerTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    handle_.Install(runner_);
    InstallExecutionContextLifecycleHooks();
  }
  void TearDown() override {
    SetContextLifecycleHooks(nullptr);
    handle_.Remove();
    DomTest::TearDown();
  }
  std::unique_ptr<PausableContextTimer> Timer(ExecutionContext* context) {
    auto timer = std::make_unique<PausableContextTimer>(
        context, 0, [this] { fired_.push_back(runner_->Now().ToMicroseconds() / 1000); });
    timer->SetClock([this] { return base::MonotonicTime() + runner_->Now(); });
    return timer;
  }
  void AdvanceMs(int64_t ms) { runner_->AdvanceBy(base::Duration::FromMilliseconds(ms)); }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  std::vector<int64_t> fired_;
};

TEST_F(PausableContextTimerTest, APausedContextKeepsTheRestOfTheDelayUntilItResumes) {
  uint32_t live = PausableContextTimer::LiveCount();
  std::unique_ptr<PausableContextTimer> timer = Timer(document());
  EXPECT_EQ(PausableContextTimer::LiveCount(), live + 1);
  timer->Start(base::Duration::FromSeconds(3), base::Duration());
  AdvanceMs(1000);
  // Due in 2 s when the context pauses: nothing fires however long the pause lasts.
  document()->SetContextPaused(true);
  EXPECT_TRUE(timer->IsSuspended());
  AdvanceMs(10000);
  EXPECT_TRUE(fired_.empty());
  // It fires 2 s after the resumption.
  document()->SetContextPaused(false);
  EXPECT_FALSE(timer->IsSuspended());
  AdvanceMs(1999);
  EXPECT_TRUE(fired_.empty());
  AdvanceMs(1);
  EXPECT_EQ(fired_, (std::vector<int64_t>{13000}));
  timer.reset();
  EXPECT_EQ(PausableContextTimer::LiveCount(), live);
}

TEST_F(PausableContextTimerTest, ARepeatingTimerKeepsItsIntervalAcrossAPause) {
  std::unique_ptr<PausableContextTimer> timer = Timer(document());
  timer->Start(base::Duration::FromMilliseconds(100), base::Duration::FromMilliseconds(100));
  AdvanceMs(150);
  document()->SetContextPaused(true);
  AdvanceMs(1000);
  document()->SetContextPaused(false);
  AdvanceMs(200);
  EXPECT_EQ(fired_, (std::vector<int64_t>{100, 1200, 1300}));
}

TEST_F(PausableContextTimerTest, ResumeWithoutAPauseAndStoppedTimersDoNothing) {
  std::unique_ptr<PausableContextTimer> timer = Timer(nullptr);
  timer->Start(base::Duration::FromMilliseconds(50), base::Duration());
  // Resume without a pause neither restarts nor doubles the firing.
  timer->Resume();
  AdvanceMs(100);
  EXPECT_EQ(fired_, (std::vector<int64_t>{50}));
  // A stopped timer keeps nothing through a pause; a pause of a timer at rest keeps nothing.
  timer->Start(base::Duration::FromMilliseconds(50), base::Duration());
  timer->Stop();
  timer->Suspend();
  timer->Resume();
  AdvanceMs(100);
  EXPECT_EQ(fired_.size(), 1u);
  EXPECT_FALSE(timer->IsActive());
}

TEST_F(PausableContextTimerTest, ADestroyedContextStopsItsTimers) {
  std::unique_ptr<PausableContextTimer> timer = Timer(document());
  timer->Start(base::Duration::FromMilliseconds(50), base::Duration());
  document()->SignalContextDestroyed();
  AdvanceMs(100);
  EXPECT_TRUE(fired_.empty());
  EXPECT_EQ(timer->context(), nullptr);
}

}  // namespace
}  // namespace engine
