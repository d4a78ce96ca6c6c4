/*
 * Runs a self-renewing chain of poll tasks and compares each summed total with a base total and
 * with a ring of recent ones. Start, Throttle and the other calls after Setup only post tasks, and
 * those tasks alone touch the reporter list and the generation. A reload of the reporters starts
 * or ends the chain, and a poll carrying an outdated generation returns without posting another.
 * Setup must come first, since without a runner the calls do nothing.
 */
#include "base/trace/memory_peak_detector.h"

#include <algorithm>
#include <utility>

#include "base/callback/bind.h"
#include "base/trace/memory_dump_trace_events.h"
#include "base/windows/memory_status.h"

namespace base {
namespace {

// The floor decides on machines with less than 500 MiB of physical memory; with 16 GiB the
// hundredth is about 164 MiB.
constexpr uint64_t kMinimumStaticThreshold = 5 * 1024 * 1024;
constexpr uint64_t kStaticThresholdDivisor = 100;

// The window test: N averages the window, a mean whose Q-th part squared exceeds the variance is
// steady, and a total more than sqrt(K) standard deviations from the mean is a peak.
constexpr float kWindowDivisor = static_cast<float>(MemoryPeakDetector::kWindowSize);
constexpr float kSteadyDivisor = 400.0f;
constexpr float kPeakFactor = 3.69f;  // 1.92 standard deviations, squared

}  // namespace

MemoryPeakDetector* MemoryPeakDetector::Instance() {
  static MemoryPeakDetector* const instance = new MemoryPeakDetector();
  return instance;
}

MemoryPeakDetector::MemoryPeakDetector() = default;

MemoryPeakDetector::~MemoryPeakDetector() = default;

void MemoryPeakDetector::Setup(ReporterSource source, TaskRunner* runner, PeakCallback on_peak) {
  source_ = std::move(source);
  runner_ = RefPtr<TaskRunner>(runner);
  on_peak_ = std::move(on_peak);
  state_ = kDisabled;
  // Cleared before the reset, which reads the interval; 0 there gives a skip count of 0 instead of
  // a division by zero.
  config_ = Config();
  ResetPollHistory(false);
  uint64_t physical = QueryMemoryStatusField(kMemoryStatusTotalPhysical);
  static_threshold_bytes_ = std::max(physical / kStaticThresholdDivisor, kMinimumStaticThreshold);
}

void MemoryPeakDetector::TearDown() {
  if (!runner_) return;
  runner_->PostTask(KILN_FROM_HERE, BindOnce(&MemoryPeakDetector::TearDownOnRunner, this));
  runner_.Reset();
}

void MemoryPeakDetector::Start(Config config) {
  if (config.polling_interval_ms == 0 || !runner_) return;
  runner_->PostTask(KILN_FROM_HERE,
                    BindOnce(&MemoryPeakDetector::StartOnRunner, this, config, runner_));
}

void MemoryPeakDetector::Throttle() {
  if (!runner_) return;
  runner_->PostTask(KILN_FROM_HERE, BindOnce(&MemoryPeakDetector::ResetPollHistory, this, true));
}

void MemoryPeakDetector::NotifyReportersChanged() {
  if (!runner_) return;
  runner_->PostTask(KILN_FROM_HERE, BindOnce(&MemoryPeakDetector::ReloadReportersOnRunner, this));
}

void MemoryPeakDetector::ResetPollHistory(bool keep_last_sample) {
  // Must read the ring before it is cleared. With window_index_ 0 the newest sample is in slot 49;
  // a slot still 0 makes the next unskipped poll set a new base.
  last_dump_total_ =
      keep_last_sample ? window_[window_index_ == 0 ? kWindowSize - 1 : window_index_ - 1] : 0;
  std::fill(std::begin(window_), std::end(window_), 0);
  window_index_ = 0;
  const uint32_t interval = config_.polling_interval_ms;
  // Rounded up so that the pause is not cut short: 110 ms at 25 ms gives (110 + 24) / 25 = 5
  // polls.
  skip_count_ = interval == 0 ? 0 : (config_.min_time_between_peaks_ms + interval - 1) / interval;
}

void MemoryPeakDetector::StartOnRunner(Config config, RefPtr<TaskRunner> runner) {
  poll_runner_ = std::move(runner);
  // This holds for a restart while running too: going back to kEnabled makes the reload open a
  // chain under a new generation, which retires the old one.
  state_ = kEnabled;
  config_ = config;
  ResetPollHistory(false);
  ReloadReporters();
}

void MemoryPeakDetector::ReloadReportersOnRunner() {
  if (state_ < kEnabled) return;
  ReloadReporters();
}

void MemoryPeakDetector::ReloadReporters() {
  reporters_.clear();
  if (source_) source_.Run(&reporters_);
  // While running, a list that is still non-empty just replaces the old one and the chain goes on.
  if (state_ == kEnabled && !reporters_.empty()) {
    ++generation_;
    state_ = kRunning;
    if (poll_runner_) {
      poll_runner_->PostTask(KILN_FROM_HERE,
                             BindOnce(&MemoryPeakDetector::PollAndDetectPeak, this, generation_));
    }
  } else if (state_ == kRunning && reporters_.empty()) {
    ++generation_;
    state_ = kEnabled;
  }
}

void MemoryPeakDetector::StopOnRunner() {
  ++generation_;
  state_ = kDisabled;
  for (const RefPtr<ReporterEntry>& entry : reporters_) {
    entry->reporter->SuspendFastMemoryPolling();
  }
  reporters_.clear();
}

void MemoryPeakDetector::TearDownOnRunner() {
  StopOnRunner();
  poll_runner_.Reset();
  source_ = nullptr;
  on_peak_ = nullptr;
  state_ = kNotInitialized;
}

void MemoryPeakDetector::PollAndDetectPeak(uint32_t expected_generation) {
  if (state_ != kRunning || generation_ != expected_generation) return;
  ++poll_count_;
  uint64_t total = 0;
  for (const RefPtr<ReporterEntry>& entry : reporters_) {
    uint64_t reporter_total = 0;
    entry->reporter->PollFastMemoryTotal(&reporter_total);
    total += reporter_total;
  }
  if (config_.verbose) TracePolledMemoryTotal(total);

  bool peak = false;
  if (skip_count_ > 0) {
    --skip_count_;
  } else if (last_dump_total_ == 0) {
    last_dump_total_ = total;
  } else if (total != 0) {
    // The unsigned difference wraps on a drop and turns negative when made signed: 100 MiB down to
    // 50 MiB gives -50 MiB, not a huge rise.
    int64_t rise = static_cast<int64_t>(total - last_dump_total_);
    peak = rise > static_cast<int64_t>(static_threshold_bytes_) || DetectPeakByWindowStddev(total);
  }

  if (poll_runner_) {
    poll_runner_->PostTaskAfter(
        KILN_FROM_HERE, BindOnce(&MemoryPeakDetector::PollAndDetectPeak, this, expected_generation),
        Duration::FromMilliseconds(config_.polling_interval_ms));
  }
  if (!peak) return;
  TraceMemoryPeak(total);
  ResetPollHistory(true);
  // Replaces the ring's last sample, which lacks this total when the threshold alone found the
  // peak.
  last_dump_total_ = total;
  if (on_peak_) on_peak_.Run();
}

bool MemoryPeakDetector::DetectPeakByWindowStddev(uint64_t total) {
  window_[window_index_] = total;
  window_index_ = (window_index_ + 1) % kWindowSize;
  float sum = 0;
  for (uint64_t sample : window_) {
    if (sample == 0) return false;  // the window is not full yet
    sum += static_cast<float>(sample);
  }
  const float mean = sum / kWindowDivisor;
  float variance = 0;
  for (uint64_t sample : window_) {
    float deviation = static_cast<float>(sample) - mean;
    variance += deviation * deviation;
  }
  variance /= kWindowDivisor;
  // Comparing squares avoids a square root and makes a fall count like a rise. Identical totals
  // have variance 0 and end at the steady test; at a mean of 100 MiB, so does a standard deviation
  // below 0.25 MiB.
  const float steady = mean / kSteadyDivisor;
  if (steady * steady > variance) return false;
  const float distance = static_cast<float>(total) - mean;
  return distance * distance > variance * kPeakFactor;
}

}  // namespace base
