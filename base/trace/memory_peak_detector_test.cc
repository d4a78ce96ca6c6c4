/*
 * Drives a detector with a manual clock and one fake reporter whose total the tests set, and
 * counts the peaks called back. The fixture sets the detector up and tears it down around each
 * test. A test starts polling, then advances the clock by one interval per total, so a running
 * detector polls once per step and the counts can be checked exactly.
 */
#include "base/trace/memory_peak_detector.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/test/manual_clock_task_runner.h"

namespace base {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;

class PolledReporter : public MemoryReporter {
 public:
  bool ReportMemory(const MemoryDumpArgs&, ProcessMemoryDump*) override { return true; }
  void PollFastMemoryTotal(uint64_t* total) override { *total = total_; }
  void SuspendFastMemoryPolling() override { ++suspended_; }
  uint64_t total_ = 0;
  int suspended_ = 0;
};

// The bound pointer is to the fixture's list, so a test changes what the next reload sees by
// editing entries_.
void FillList(std::vector<RefPtr<ReporterEntry>>* source, MemoryPeakDetector::ReporterList* out) {
  *out = *source;
}

void CountPeak(int* peaks) { ++*peaks; }

class MemoryPeakDetectorTest : public testing::Test {
 protected:
  void SetUp() override {
    ReporterOptions options;
    options.pollable = true;
    entries_.push_back(
        MakeRefCounted<ReporterEntry>(&reporter_, "polled", RefPtr<TaskRunner>(), options, false));
    detector_.Setup(BindRepeating(&FillList, &entries_), runner_.get(),
                    BindRepeating(&CountPeak, &peaks_));
    // Replaces the share of physical memory, so the results do not depend on the machine; it must
    // follow Setup, which computes the threshold anew.
    detector_.set_static_threshold_bytes_for_testing(10 * kMiB);
  }
  void TearDown() override {
    detector_.TearDown();
    // TearDown only posts its work; running it here, while detector_ still exists, keeps a task
    // from outliving the object it points to.
    runner_->RunUntilIdle();
    EXPECT_EQ(detector_.state(), MemoryPeakDetector::kNotInitialized);
  }
  void Start(uint32_t interval, uint32_t min_time) {
    detector_.Start({interval, min_time, false});
    runner_->RunUntilIdle();  // the start and the first poll
  }
  // Sets the total, then lets one polling interval pass.
  void Poll(uint64_t total, uint32_t interval = 25) {
    reporter_.total_ = total;
    runner_->AdvanceBy(Duration::FromMilliseconds(interval));
  }

  RefPtr<ManualClockTaskRunner> runner_ = MakeRefCounted<ManualClockTaskRunner>();
  PolledReporter reporter_;
  std::vector<RefPtr<ReporterEntry>> entries_;
  MemoryPeakDetector detector_;
  int peaks_ = 0;
};

TEST_F(MemoryPeakDetectorTest, StaticThresholdFloor) {
  MemoryPeakDetector fresh;
  fresh.Setup(nullptr, runner_.get(), nullptr);
  EXPECT_GE(fresh.static_threshold_bytes(), 5 * kMiB);
  EXPECT_EQ(fresh.state(), MemoryPeakDetector::kDisabled);
  fresh.TearDown();
  runner_->RunUntilIdle();
}

TEST_F(MemoryPeakDetectorTest, ZeroIntervalDoesNothing) {
  detector_.Start({0, 100, false});
  runner_->RunUntilIdle();
  EXPECT_EQ(detector_.state(), MemoryPeakDetector::kDisabled);
  EXPECT_EQ(runner_->PendingCount(), 0u);
}

TEST_F(MemoryPeakDetectorTest, SkipsThenSetsTheBaseThenDetectsAJump) {
  reporter_.total_ = 100 * kMiB;
  // 100 / 25 gives a skip count of 4, of which the first poll uses one.
  Start(25, 100);
  // The start ran the first poll at once: the first of four skipped polls.
  EXPECT_EQ(detector_.state(), MemoryPeakDetector::kRunning);
  EXPECT_EQ(detector_.poll_count(), 1u);
  EXPECT_EQ(detector_.skip_count(), 3u);
  for (int i = 0; i < 3; ++i) Poll(500 * kMiB);  // skipped: no peak however high
  EXPECT_EQ(detector_.skip_count(), 0u);
  Poll(100 * kMiB);  // sets the last-dump total
  EXPECT_EQ(peaks_, 0);
  Poll(105 * kMiB);  // below the threshold
  Poll(50 * kMiB);   // a drop is never a peak by the threshold
  EXPECT_EQ(peaks_, 0);
  Poll(121 * kMiB);  // 21 MiB above the last dump
  EXPECT_EQ(peaks_, 1);
  EXPECT_EQ(detector_.skip_count(), 4u);  // back to waiting
}

TEST_F(MemoryPeakDetectorTest, WindowDetectsAnOutlierOnlyWhenFull) {
  // A rise of 1 GiB is out of reach here, so only the window test can report a peak.
  detector_.set_static_threshold_bytes_for_testing(1024 * kMiB);
  reporter_.total_ = 100 * kMiB;
  Start(10, 0);  // first poll: sets the last-dump total
  // Alternating totals: 50 samples fill the window, none an outlier.
  for (int i = 0; i < 49; ++i) Poll((i % 2 ? 101 : 99) * kMiB, 10);
  EXPECT_EQ(peaks_, 0);
  // Fills slot 49: in MiB the mean is 100 and the variance 1, and a distance of 1 squared is below
  // 3.69.
  Poll(101 * kMiB, 10);
  EXPECT_EQ(peaks_, 0);
  // Overwrites the oldest 99. In MiB the mean becomes 100.12 and the variance about 1.47; the
  // distance 4.88 squared is 23.8, above 1.47 * 3.69, about 5.4.
  Poll(105 * kMiB, 10);
  EXPECT_EQ(peaks_, 1);
}

TEST_F(MemoryPeakDetectorTest, OutlierBeforeTheWindowIsFullIsNoPeak) {
  detector_.set_static_threshold_bytes_for_testing(1024 * kMiB);
  reporter_.total_ = 100 * kMiB;
  Start(10, 0);
  for (int i = 0; i < 20; ++i) Poll((i % 2 ? 101 : 99) * kMiB, 10);
  // Only 21 of the 50 slots are filled, and the first zero slot ends the window test.
  Poll(300 * kMiB, 10);
  EXPECT_EQ(peaks_, 0);
}

TEST_F(MemoryPeakDetectorTest, EmptyReporterListStopsPolling) {
  reporter_.total_ = 100 * kMiB;
  Start(25, 0);
  EXPECT_EQ(detector_.state(), MemoryPeakDetector::kRunning);
  uint32_t polls = detector_.poll_count();
  entries_.clear();
  detector_.NotifyReportersChanged();
  runner_->RunUntilIdle();
  EXPECT_EQ(detector_.state(), MemoryPeakDetector::kEnabled);
  Poll(100 * kMiB);  // the pending poll finds a new generation
  EXPECT_EQ(detector_.poll_count(), polls);
  EXPECT_EQ(runner_->PendingCount(), 0u);
}

TEST_F(MemoryPeakDetectorTest, TearDownSuspendsPolling) {
  reporter_.total_ = 100 * kMiB;
  Start(25, 0);
  detector_.TearDown();
  runner_->RunUntilIdle();
  EXPECT_EQ(reporter_.suspended_, 1);
  // The poll left pending by the start still comes due, but returns because the state is no longer
  // kRunning.
  Poll(500 * kMiB);
  EXPECT_EQ(peaks_, 0);
}

}  // namespace
}  // namespace base
