/*
 * Records a byte total as a trace event with one MiB argument. Both public functions differ only
 * in phase, name and flags and share one helper, which returns before building the argument while
 * the category is off or there is no recorder.
 */
#include "base/trace/memory_dump_trace_events.h"

#include <atomic>

#include "base/trace/trace_recorder.h"
#include "base/trace/trace_scope.h"
#include "base/trace/trace_settings.h"

namespace base {
namespace {

constexpr char kPolledTotalEvent[] = "MemoryPeakDetector::PolledTotal";
constexpr char kPeakEvent[] = "MemoryPeakDetector::Peak";
constexpr char kTotalArgument[] = "total_mib";

const TraceCategory* Category() {
  static std::atomic<const TraceCategory*> cache{nullptr};
  return SiteCategory(&cache, kMemoryDumpCategory);
}

void AddTotalEvent(char phase, const char* name, uint32_t flags, uint64_t total_bytes) {
  const TraceCategory* category = Category();
  if (!category->IsEnabledForScope()) return;
  TraceRecorder* recorder = GetTraceRecorder();
  if (recorder == nullptr) return;
  const char* names[] = {kTotalArgument};
  const uint8_t types[] = {kTraceArgInt};
  // The shift drops the fraction of a MiB: 5,767,168 bytes (5.5 MiB) is recorded as 5, and totals
  // under 1 MiB as 0.
  const TraceArgumentValue values[] = {
      TraceArgumentValue::FromInt(static_cast<int32_t>(total_bytes >> 20))};
  recorder->AddTraceEventNow(phase, category, name, nullptr, 0, 1, names, types, values, nullptr,
                             flags);
}

}  // namespace

void TracePolledMemoryTotal(uint64_t total_bytes) {
  AddTotalEvent('C', kPolledTotalEvent, 0, total_bytes);
}

void TraceMemoryPeak(uint64_t total_bytes) {
  AddTotalEvent('I', kPeakEvent, kTraceFlagScopeProcess, total_bytes);
}

}  // namespace base
