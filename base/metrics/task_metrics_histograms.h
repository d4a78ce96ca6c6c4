// The histograms the task system records through its metrics seam
// (base/metrics/task_metrics_hooks.h): the message pumps' errors and the time per-thread task
// statistics took to create.
//
// Installed when the histogram registry is created; each histogram is made on first use. Any
// thread.

#ifndef BASE_METRICS_TASK_METRICS_HISTOGRAMS_H_
#define BASE_METRICS_TASK_METRICS_HISTOGRAMS_H_

namespace base {

void InstallTaskMetricsHistograms();

}  // namespace base

#endif  // BASE_METRICS_TASK_METRICS_HISTOGRAMS_H_
