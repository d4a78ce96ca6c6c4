// MemoryPeakDetector: polls the totals of the pollable memory reporters and reports peaks.
//
//   MemoryPeakDetector* detector = MemoryPeakDetector::Instance();
//   detector->Setup(BindRepeating(&Registry::PollableReporters, registry), dump_runner,
//                   BindRepeating(&RequestPeakDump));
//   detector->Start({/*polling_interval_ms=*/10, /*min_time_between_peaks_ms=*/1000, false});
//   ...
//   detector->TearDown();
//
// Every polling interval the detector sums the fast totals of the pollable reporters. A peak is a
// rise of more than the static threshold (1% of physical memory, at least 5 MiB) since the last
// peak, or a total far outside the variation of the last 50 polls; after a peak (and after a
// throttle or a start) the next polls covering the minimum time between peaks report nothing.
// `Setup`, `Start`, `TearDown`, `Throttle` and `NotifyReportersChanged` may be called from the
// registry's threads: they store the setup values or post to the task runner, where everything
// else runs (no lock). Every start and stop of polling changes the generation, which ends the
// poll chain of the previous one.

#ifndef BASE_TRACE_MEMORY_PEAK_DETECTOR_H_
#define BASE_TRACE_MEMORY_PEAK_DETECTOR_H_

#include <cstdint>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "base/trace/memory_reporter.h"

namespace base {

class MemoryPeakDetector {
 public:
  using ReporterList = std::vector<RefPtr<ReporterEntry>>;
  // Fills the list with the current pollable reporters.
  using ReporterSource = Callback<void(ReporterList*)>;
  using PeakCallback = Callback<void()>;

  struct Config {
    uint32_t polling_interval_ms = 0;
    uint32_t min_time_between_peaks_ms = 0;
    bool verbose = false;
  };

  enum State : int32_t {
    kNotInitialized = 0,
    kDisabled = 1,
    kEnabled = 2,
    kRunning = 3,
  };

  static constexpr uint32_t kWindowSize = 50;

  static MemoryPeakDetector* Instance();

  MemoryPeakDetector();
  MemoryPeakDetector(const MemoryPeakDetector&) = delete;
  MemoryPeakDetector& operator=(const MemoryPeakDetector&) = delete;
  ~MemoryPeakDetector();

  // Stores the three (releasing earlier ones) and resets: state disabled, config zeroed, static
  // threshold from the physical memory.
  void Setup(ReporterSource source, TaskRunner* runner, PeakCallback on_peak);
  // Posts the tear-down (stop, drop runner and callbacks) and releases the runner.
  void TearDown();
  // Nothing for a polling interval of 0; else posts the start with `config`.
  void Start(Config config);
  // Posts a reset of the poll history that keeps the last sample.
  void Throttle();
  // Posts a reload of the pollable reporters.
  void NotifyReportersChanged();

  // The state, for tests (read on the runner's thread).
  State state() const { return state_; }
  uint64_t static_threshold_bytes() const { return static_threshold_bytes_; }
  uint32_t skip_count() const { return skip_count_; }
  uint32_t poll_count() const { return poll_count_; }
  void set_static_threshold_bytes_for_testing(uint64_t bytes) { static_threshold_bytes_ = bytes; }

 private:
  void ResetPollHistory(bool keep_last_sample);
  void StartOnRunner(Config config, RefPtr<TaskRunner> runner);
  void StopOnRunner();
  void TearDownOnRunner();
  void ReloadReportersOnRunner();
  void ReloadReporters();
  void PollAndDetectPeak(uint32_t expected_generation);
  bool DetectPeakByWindowStddev(uint64_t total);

  // Held for the posting operations (their caller's thread).
  RefPtr<TaskRunner> runner_;
  // The runner the polls are posted to, touched only on that runner.
  RefPtr<TaskRunner> poll_runner_;
  ReporterSource source_;
  PeakCallback on_peak_;
  ReporterList reporters_;
  uint32_t generation_ = 0;
  State state_ = kNotInitialized;
  Config config_;
  uint64_t static_threshold_bytes_ = 0;
  uint32_t skip_count_ = 0;
  uint64_t last_dump_total_ = 0;
  uint64_t window_[kWindowSize] = {};
  uint32_t window_index_ = 0;
  uint32_t poll_count_ = 0;
};

}  // namespace base

#endif  // BASE_TRACE_MEMORY_PEAK_DETECTOR_H_
