#include "engine/dom/scheduling/idle_callback_controller.h"

#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/sample_store.h"
#include "base/tasks/task_loop.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/threads/idle_tasks.h"

namespace engine {
namespace {

// Logs "<name><callback type>" when run.
class LoggingCallback final : public IdleRequestCallback {
 public:
  LoggingCallback(std::string name, std::string* log) : name_(std::move(name)), log_(log) {}
  void Invoke(IdleDeadline* deadline) override {
    *log_ += name_ + (deadline->did_timeout() ? "1 " : "0 ");
  }

 private:
  std::string name_;
  std::string* log_;
};

class IdleCallbackControllerTest : public DomTest {
 protected:
  IdleCallbackControllerTest() : loop_(base::TaskLoop::kTypeDefault), idle_(&loop_) {}

  IdleRequestCallback* Callback(const char* name) {
    roots_.emplace_back(MakeGarbageCollected<LoggingCallback>(name, &log_));
    return roots_.back().Get();
  }
  void RunUntilIdle() {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }

  base::TaskLoop loop_;
  runtime_base::IdleTaskQueue idle_;
  IdleCallbackController controller_;
  std::vector<GcRootHandle<LoggingCallback>> roots_;
  std::string log_;
};

TEST_F(IdleCallbackControllerTest, IdsSkipZeroAndWrapPastTheLastOne) {
  EXPECT_EQ(controller_.RegisterCallback(Callback("a"), 0), 1u);
  controller_.set_last_id_for_testing(0xFFFFFFFDu);
  EXPECT_EQ(controller_.RegisterCallback(Callback("b"), 0), 0xFFFFFFFEu);
  // Past 0xFFFFFFFE the ids wrap to 1, which is still taken.
  EXPECT_EQ(controller_.RegisterCallback(Callback("c"), 0), 2u);
  EXPECT_EQ(controller_.registered_count(), 3u);
  RunUntilIdle();
  EXPECT_EQ(log_, "a0 b0 c0 ");
  EXPECT_EQ(controller_.registered_count(), 0u);
}

TEST_F(IdleCallbackControllerTest, AnIdlePeriodAndATimeoutRunTheCallbackOnce) {
  uint32_t id = controller_.RegisterCallback(Callback("a"), 100);
  controller_.HandleTimeout(id, runtime_base::IdleClockNowSeconds(),
                            IdleDeadline::kCalledByTimeout);
  RunUntilIdle();
  EXPECT_EQ(log_, "a1 ");
  uint32_t second = controller_.RegisterCallback(Callback("b"), 100);
  RunUntilIdle();
  controller_.HandleTimeout(second, runtime_base::IdleClockNowSeconds(),
                            IdleDeadline::kCalledByTimeout);
  EXPECT_EQ(log_, "a1 b0 ");
}

TEST_F(IdleCallbackControllerTest, CancelledAndUnknownIdsDoNothing) {
  uint32_t id = controller_.RegisterCallback(Callback("a"), 0);
  controller_.RegisterCallback(Callback("b"), 0);
  controller_.CancelCallback(id);
  controller_.CancelCallback(id);
  controller_.CancelCallback(0);
  controller_.CancelCallback(0xFFFFFFFFu);
  controller_.CancelCallback(77);
  RunUntilIdle();
  EXPECT_EQ(log_, "b0 ");
}

// While paused, idle periods pass the callbacks by and fired timeouts wait; on resume the
// timeouts run first, then the rest get new idle periods.
TEST_F(IdleCallbackControllerTest, PausedTimeoutsReplayFirstOnResume) {
  controller_.RegisterCallback(Callback("a"), 0);
  uint32_t b = controller_.RegisterCallback(Callback("b"), 50);
  controller_.Pause();
  RunUntilIdle();
  controller_.HandleTimeout(b, runtime_base::IdleClockNowSeconds(), IdleDeadline::kCalledByTimeout);
  EXPECT_EQ(log_, "");
  controller_.Unpause();
  EXPECT_EQ(log_, "b1 ");
  RunUntilIdle();
  EXPECT_EQ(log_, "b1 a0 ");
}

TEST_F(IdleCallbackControllerTest, TasksOfAGoneControllerDoNothing) {
  {
    IdleCallbackController short_lived;
    short_lived.RegisterCallback(Callback("a"), 0);
  }
  RunUntilIdle();
  EXPECT_EQ(log_, "");
}

struct HistogramCounts {
  int32_t total;
  int32_t zero;
  int64_t sum;
};

HistogramCounts Counts(const char* name) {
  base::HistogramRoot* histogram = base::HistogramRegistry::FindHistogram(name);
  if (histogram == nullptr) return {0, 0, 0};
  auto samples = histogram->CopySamples();
  return {samples->TotalCount(), samples->GetCount(0), samples->sum()};
}

// A run samples the time left when it starts and the time past the deadline when it returns, both
// clamped at 0: a late run has no start margin, an early one no overrun.
TEST_F(IdleCallbackControllerTest, RunsSampleTheirStartMarginAndOverrun) {
  base::HistogramRegistry::Instance();
  HistogramCounts margin = Counts(kIdleCallbackStartMarginHistogram);
  HistogramCounts overrun = Counts(kIdleCallbackOverrunHistogram);

  uint32_t late = controller_.RegisterCallback(Callback("late"), 0);
  controller_.HandleTimeout(late, runtime_base::IdleClockNowSeconds() - 2,
                            IdleDeadline::kCalledByTimeout);
  HistogramCounts margin_after_late = Counts(kIdleCallbackStartMarginHistogram);
  HistogramCounts overrun_after_late = Counts(kIdleCallbackOverrunHistogram);
  EXPECT_EQ(margin_after_late.total, margin.total + 1);
  EXPECT_EQ(margin_after_late.zero, margin.zero + 1);
  EXPECT_EQ(overrun_after_late.total, overrun.total + 1);
  EXPECT_EQ(overrun_after_late.zero, overrun.zero);
  EXPECT_GE(overrun_after_late.sum - overrun.sum, 2000);

  uint32_t early = controller_.RegisterCallback(Callback("early"), 0);
  controller_.HandleTimeout(early, runtime_base::IdleClockNowSeconds() + 0.030,
                            IdleDeadline::kCalledByTimeout);
  HistogramCounts margin_after_early = Counts(kIdleCallbackStartMarginHistogram);
  HistogramCounts overrun_after_early = Counts(kIdleCallbackOverrunHistogram);
  EXPECT_EQ(margin_after_early.zero, margin_after_late.zero);
  EXPECT_GE(margin_after_early.sum - margin_after_late.sum, 20);
  EXPECT_LE(margin_after_early.sum - margin_after_late.sum, 30);
  EXPECT_EQ(overrun_after_early.zero, overrun_after_late.zero + 1);
  EXPECT_EQ(log_, "late1 early1 ");
  RunUntilIdle();
}

TEST(IdleDeadlineTest, TimeRemainingIsZeroWhenLateOrBusyElseAWholeMultiple) {
  EXPECT_EQ(IdleDeadline::TimeRemainingAt(10.0, 10.5, false), 0.0);
  EXPECT_EQ(IdleDeadline::TimeRemainingAt(10.0, 9.9, true), 0.0);
  double remaining = IdleDeadline::TimeRemainingAt(10.0, 10.0 - 0.01234567, false);
  EXPECT_NEAR(remaining, 12.3, 1e-9);
  double steps = remaining / (IdleDeadline::kResolutionSeconds * 1000);
  EXPECT_NEAR(steps, round(steps), 1e-6);
}

}  // namespace
}  // namespace engine
