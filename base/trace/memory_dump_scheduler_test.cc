#include "base/trace/memory_dump_scheduler.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/test/manual_clock_task_runner.h"

namespace base {
namespace {

void Record(std::vector<int32_t>* levels, MemoryDumpLevel level) { levels->push_back(level); }

class MemoryDumpSchedulerTest : public testing::Test {
 protected:
  MemoryDumpScheduler::Config Config(std::vector<MemoryDumpScheduler::Trigger> triggers) {
    MemoryDumpScheduler::Config config;
    config.triggers = std::move(triggers);
    config.callback = BindRepeating(&Record, &levels_);
    return config;
  }
  void Advance(int64_t ms) { runner_->AdvanceBy(Duration::FromMilliseconds(ms)); }

  RefPtr<ManualClockTaskRunner> runner_ = MakeRefCounted<ManualClockTaskRunner>();
  MemoryDumpScheduler scheduler_;
  std::vector<int32_t> levels_;
};

TEST_F(MemoryDumpSchedulerTest, LightAndDetailedTicks) {
  scheduler_.Start(Config({{kMemoryDumpLight, 250}, {kMemoryDumpDetailed, 2000}}), runner_.get());
  Advance(249);  // the first dump comes one full period after the start
  EXPECT_TRUE(levels_.empty());
  Advance(1);
  EXPECT_EQ(levels_, std::vector<int32_t>{2});
  Advance(250 * 8);
  EXPECT_EQ(levels_, (std::vector<int32_t>{2, 1, 1, 1, 1, 1, 1, 1, 2}));
  scheduler_.Stop();
  Advance(10000);
  EXPECT_EQ(levels_.size(), 9u);
  EXPECT_EQ(runner_->PendingCount(), 0u);
}

TEST_F(MemoryDumpSchedulerTest, RatesFromPeriods) {
  struct Case {
    std::vector<MemoryDumpScheduler::Trigger> triggers;
    uint32_t period, light, detailed;
  } cases[] = {
      {{{kMemoryDumpBackground, 1000}}, 1000, 0, 0},
      {{{kMemoryDumpLight, 300}, {kMemoryDumpDetailed, 1000}}, 300, 1, 3},  // rounded down
      {{{kMemoryDumpLight, 100}, {kMemoryDumpLight, 400}, {kMemoryDumpBackground, 50}}, 50, 8, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.period);
    scheduler_.Start(Config(c.triggers), runner_.get());
    runner_->RunUntilIdle();
    EXPECT_EQ(scheduler_.period_ms(), c.period);
    EXPECT_EQ(scheduler_.light_rate(), c.light);
    EXPECT_EQ(scheduler_.detailed_rate(), c.detailed);
  }
  scheduler_.Stop();
  runner_->RunUntilIdle();
}

TEST_F(MemoryDumpSchedulerTest, BackgroundOnlyAsksForBackground) {
  scheduler_.Start(Config({{kMemoryDumpBackground, 1000}}), runner_.get());
  Advance(3000);
  EXPECT_EQ(levels_, (std::vector<int32_t>{0, 0, 0}));
  scheduler_.Stop();
  runner_->RunUntilIdle();
}

TEST_F(MemoryDumpSchedulerTest, RestartEndsTheOldChain) {
  scheduler_.Start(Config({{kMemoryDumpLight, 100}}), runner_.get());
  Advance(50);
  scheduler_.Stop();
  scheduler_.Start(Config({{kMemoryDumpDetailed, 100}}), runner_.get());
  runner_->RunUntilIdle();
  Advance(50);  // the old tick is due: it finds a newer generation
  EXPECT_TRUE(levels_.empty());
  EXPECT_EQ(runner_->PendingCount(), 1u);
  Advance(50);
  EXPECT_EQ(levels_, std::vector<int32_t>{2});
  scheduler_.Stop();
  runner_->RunUntilIdle();
}

}  // namespace
}  // namespace base
