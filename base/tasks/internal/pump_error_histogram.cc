/*
 * Adds one sample per pump failure to a process-wide linear histogram, whose pointer is fetched
 * once and kept for later calls.
 */
#include "base/tasks/internal/pump_error_histogram.h"

#include "base/metrics/histogram.h"

namespace base::internal {

void RecordPumpError(PumpErrorEvent event) {
  static LinearBucketHistogram* const histogram =
      LinearBucketHistogram::GetOrCreate("TaskLoop.PumpError", 1, 4, 5, kReportingFlag);
  if (histogram != nullptr) histogram->Add(static_cast<int32_t>(event));
}

}  // namespace base::internal
