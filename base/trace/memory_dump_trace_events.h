// The trace events that memory-dump code records about itself.
//
//   TracePolledMemoryTotal(total_bytes);   // counter event of the peak detector (verbose mode)
//
// Each function records nothing while its category is off. Any thread may call.

#ifndef BASE_TRACE_MEMORY_DUMP_TRACE_EVENTS_H_
#define BASE_TRACE_MEMORY_DUMP_TRACE_EVENTS_H_

#include <cstdint>

namespace base {

// A counter event with the polled total in MiB.
void TracePolledMemoryTotal(uint64_t total_bytes);
// An instant event (process scope) with the total in MiB at a detected peak.
void TraceMemoryPeak(uint64_t total_bytes);

}  // namespace base

#endif  // BASE_TRACE_MEMORY_DUMP_TRACE_EVENTS_H_
