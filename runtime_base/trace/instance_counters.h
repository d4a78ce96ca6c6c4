// Live-instance counters: one process-wide count per kind of engine object, raised when an object
// of the kind is made and lowered when it is destroyed, so that tools and trace events can tell how
// many are alive at a moment.
//
//   runtime_base::RaiseInstanceCounter(runtime_base::kDocumentInstances);   // in a constructor
//   runtime_base::LowerInstanceCounter(runtime_base::kDocumentInstances);   // in the destructor
//   int32_t documents = runtime_base::ReadInstanceCounter(runtime_base::kDocumentInstances);
//
// Kinds are small numbers below kInstanceCounterKindCount; the engine counts documents (1),
// event listeners that wrap a script object and were made on the main thread (3) and nodes (7).
// An unknown kind is ignored when raised or lowered and reads as 0. The counts are atomic and
// relaxed: any thread may raise, lower or read them, and a read sees some recent value.

#ifndef RUNTIME_BASE_TRACE_INSTANCE_COUNTERS_H_
#define RUNTIME_BASE_TRACE_INSTANCE_COUNTERS_H_

#include <stdint.h>

namespace runtime_base {

inline constexpr int32_t kDocumentInstances = 1;
inline constexpr int32_t kScriptListenerInstances = 3;
inline constexpr int32_t kNodeInstances = 7;
inline constexpr int32_t kInstanceCounterKindCount = 8;

void RaiseInstanceCounter(int32_t kind);
void LowerInstanceCounter(int32_t kind);
// The count of `kind` now; 0 for a kind outside 0 to kInstanceCounterKindCount - 1.
int32_t ReadInstanceCounter(int32_t kind);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_TRACE_INSTANCE_COUNTERS_H_
