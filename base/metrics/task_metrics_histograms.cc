/*
 * Turns the task system's two measurements into samples of registered histograms. Installing hands
 * over one constant table of two functions; each function gets its histogram on its first call and
 * keeps the pointer in a static, so later samples skip the lookup.
 */
#include "base/metrics/task_metrics_histograms.h"

#include "base/metrics/histogram.h"
#include "base/metrics/task_metrics_hooks.h"

namespace base {
namespace {

void AddPumpError(PumpErrorEvent event) {
  static LinearBucketHistogram* const histogram =
      LinearBucketHistogram::GetOrCreate("TaskLoop.PumpErrors", 1, 4, 5, kReportingFlag);
  if (histogram) histogram->Add(static_cast<int32_t>(event));
}

void AddStatsCreationTime(int32_t milliseconds) {
  static Histogram* const histogram =
      Histogram::GetOrCreate("TaskLoop.ThreadStatsCreationMs", 1, 10000, 50, kReportingFlag);
  if (histogram) histogram->Add(milliseconds);
}

constexpr TaskMetricsHooks kHooks = {&AddPumpError, &AddStatsCreationTime};

}  // namespace

void InstallTaskMetricsHistograms() { InstallTaskMetricsHooks(&kHooks); }

}  // namespace base
