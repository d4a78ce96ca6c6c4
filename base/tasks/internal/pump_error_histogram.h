// The pump error histogram: an enumeration of the ways a message pump can fail to wake itself, and
// of the quit message reaching it (5 linear buckets, 1 to 4, reporting flag).

#ifndef BASE_TASKS_INTERNAL_PUMP_ERROR_HISTOGRAM_H_
#define BASE_TASKS_INTERNAL_PUMP_ERROR_HISTOGRAM_H_

#include <stdint.h>

namespace base::internal {

enum class PumpErrorEvent : int32_t {
  kWakeUpMessagePostFailed = 0,
  kCompletionPacketPostFailed = 1,
  kSetTimerFailed = 2,
  kQuitMessageReceived = 3,
};

// Adds one sample; the histogram is made on first use. Any thread.
void RecordPumpError(PumpErrorEvent event);

}  // namespace base::internal

#endif  // BASE_TASKS_INTERNAL_PUMP_ERROR_HISTOGRAM_H_
