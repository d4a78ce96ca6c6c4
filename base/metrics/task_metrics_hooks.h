// The seam through which the task system records its histograms.
//
// Two histograms are fed from here: the message pumps' error enumeration (5 linear buckets, values
// of PumpErrorEvent) and the time ThreadTaskStats::Create took (1 to 10,000 ms, 50 buckets). The
// histogram code installs hooks that create each histogram on first use and add the sample; until
// then the samples are dropped and the only cost is one global read.
//
//   static const base::TaskMetricsHooks kHooks = {&AddPumpErrorSample, &AddCreationTimeSample};
//   base::InstallTaskMetricsHooks(&kHooks);
//
// Any thread records; installing may happen at any time from any thread.

#ifndef BASE_METRICS_TASK_METRICS_HOOKS_H_
#define BASE_METRICS_TASK_METRICS_HOOKS_H_

#include <stdint.h>

namespace base {

// The events of the pump error histogram.
enum class PumpErrorEvent : int32_t {
  kWakeUpMessagePostFailed = 0,
  kCompletionPacketPostFailed = 1,
  kSetTimerFailed = 2,
  kQuitMessageReceived = 3,
};

struct TaskMetricsHooks {
  void (*record_pump_error)(PumpErrorEvent event);
  void (*record_thread_stats_creation_time)(int32_t milliseconds);
};

// Installs the hooks (which must live for the rest of the process); null removes them.
void InstallTaskMetricsHooks(const TaskMetricsHooks* hooks);

void RecordPumpError(PumpErrorEvent event);
void RecordThreadStatsCreationTime(int32_t milliseconds);

}  // namespace base

#endif  // BASE_METRICS_TASK_METRICS_HOOKS_H_
