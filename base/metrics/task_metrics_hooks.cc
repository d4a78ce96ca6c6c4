/*
 * Forwards each recorded sample through one atomic table pointer and drops it while that pointer
 * is null. The release store pairs with the acquire loads, so a thread that sees the table also
 * sees its contents.
 */
#include "base/metrics/task_metrics_hooks.h"

#include <atomic>

namespace base {

namespace {

std::atomic<const TaskMetricsHooks*> g_hooks{nullptr};

}  // namespace

void InstallTaskMetricsHooks(const TaskMetricsHooks* hooks) {
  g_hooks.store(hooks, std::memory_order_release);
}

void RecordPumpError(PumpErrorEvent event) {
  if (const TaskMetricsHooks* hooks = g_hooks.load(std::memory_order_acquire)) {
    hooks->record_pump_error(event);
  }
}

void RecordThreadStatsCreationTime(int32_t milliseconds) {
  if (const TaskMetricsHooks* hooks = g_hooks.load(std::memory_order_acquire)) {
    hooks->record_thread_stats_creation_time(milliseconds);
  }
}

}  // namespace base
