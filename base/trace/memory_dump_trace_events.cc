#include "base/trace/memory_dump_trace_events.h"

namespace base {

// FIXME: record the events once trace recording is in the platform library.
void TracePolledMemoryTotal(uint64_t) {}

void TraceMemoryPeak(uint64_t) {}

}  // namespace base
