/*
 * Keeps one process-wide hook table pointer; the release store pairs with the acquire load, so
 * readers see the table's contents.
 */
#include "base/tasks/pool_trace_hooks.h"

#include <atomic>

namespace base {

namespace {
std::atomic<const PoolTraceHooks*> g_pool_trace_hooks{nullptr};
}  // namespace

void InstallPoolTraceHooks(const PoolTraceHooks* hooks) {
  g_pool_trace_hooks.store(hooks, std::memory_order_release);
}

const PoolTraceHooks* GetPoolTraceHooks() {
  return g_pool_trace_hooks.load(std::memory_order_acquire);
}

}  // namespace base
