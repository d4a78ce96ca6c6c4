#include "engine/html/timers/pausable_context_timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

// Keeps what is posted to it without running it, or refuses every post.
class HoldingTaskRunner final : public base::TaskRunner {
 public:
  bool PostTaskAfter(const base::CodeLocation&, base::BoundCallback task, base::Duration) override {
    if (refuse) return false;  // The task is released as the call returns.
    held.push_back(std::move(task));
    return true;
  }
  bool PostOuterRunTaskAfter(const base::CodeLocation& location, base::BoundCallback task,
                             base::Duration delay) override {
    return PostTaskAfter(location, std::move(task), delay);
  }
  bool IsCurrentSequence() const override { return true; }

  std::vector<base::BoundCallback> held;
  bool refuse = false;

 private:
  ~HoldingTaskRunner() override = default;
};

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

TEST_F(PausableContextTimerTest, OnlyTheNewestWantedPostingIsLiveAndTheOthersAreCancelledTasks) {
  auto holding = base::MakeRefCounted<HoldingTaskRunner>();
  std::unique_ptr<PausableContextTimer> timer = Timer(nullptr);
  timer->SetTaskRunnerSource([holding] { return base::RefPtr<base::TaskRunner>(holding); });
  timer->Start(base::Duration::FromMilliseconds(10), base::Duration());
  ASSERT_EQ(holding->held.size(), 1u);
  EXPECT_FALSE(holding->held[0].IsCancelled());
  // Starting anew cancels the first posting; stopping cancels the second.
  timer->Start(base::Duration::FromMilliseconds(10), base::Duration());
  ASSERT_EQ(holding->held.size(), 2u);
  EXPECT_TRUE(holding->held[0].IsCancelled());
  EXPECT_FALSE(holding->held[1].IsCancelled());
  timer->Stop();
  EXPECT_TRUE(holding->held[1].IsCancelled());
  // A pause cancels too, and the resumption posts a live one that fires once.
  timer->Start(base::Duration::FromMilliseconds(10), base::Duration());
  timer->Suspend();
  EXPECT_TRUE(holding->held[2].IsCancelled());
  timer->Resume();
  ASSERT_EQ(holding->held.size(), 4u);
  holding->held[0].RunOnce();
  holding->held[3].RunOnce();
  EXPECT_EQ(fired_.size(), 1u);
  EXPECT_FALSE(timer->IsActive());
  // A refused posting leaves nothing behind that stopping or destroying could reach.
  holding->refuse = true;
  timer->Start(base::Duration::FromMilliseconds(10), base::Duration());
  timer->Stop();
  holding->refuse = false;
  // A posting that outlives its timer is cancelled, and running or releasing it does nothing.
  timer->Start(base::Duration::FromMilliseconds(10), base::Duration());
  ASSERT_EQ(holding->held.size(), 5u);
  timer.reset();
  EXPECT_TRUE(holding->held[4].IsCancelled());
  holding->held[4].RunOnce();
  holding->held.clear();
  EXPECT_EQ(fired_.size(), 1u);
}

}  // namespace
}  // namespace engine
