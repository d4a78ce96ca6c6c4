#include "base/trace/trace_service_hooks.h"

#include <atomic>

namespace base {
namespace {

std::atomic<const OsTraceExportHooks*> g_export_hooks{nullptr};
std::atomic<const TraceMemoryHooks*> g_memory_hooks{nullptr};

}  // namespace

void InstallOsTraceExportHooks(const OsTraceExportHooks* hooks) {
  g_export_hooks.store(hooks, std::memory_order_release);
}

const OsTraceExportHooks* GetOsTraceExportHooks() {
  return g_export_hooks.load(std::memory_order_acquire);
}

void InstallTraceMemoryHooks(const TraceMemoryHooks* hooks) {
  g_memory_hooks.store(hooks, std::memory_order_release);
}

const TraceMemoryHooks* GetTraceMemoryHooks() {
  return g_memory_hooks.load(std::memory_order_acquire);
}

}  // namespace base
