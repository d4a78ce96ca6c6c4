/*
 * Keeps the counts in a fixed array of atomics indexed by kind, with each access checked against
 * the array's bounds first.
 */
#include "runtime_base/trace/instance_counters.h"

#include <atomic>

namespace runtime_base {
namespace {

std::atomic<int32_t> g_counters[kInstanceCounterKindCount];

// With a kind count of 8, kinds 0 to 7 pass, while -1 and 8 would index outside g_counters.
bool IsKnownKind(int32_t kind) { return kind >= 0 && kind < kInstanceCounterKindCount; }

}  // namespace

void RaiseInstanceCounter(int32_t kind) {
  if (IsKnownKind(kind)) g_counters[kind].fetch_add(1, std::memory_order_relaxed);
}

void LowerInstanceCounter(int32_t kind) {
  if (IsKnownKind(kind)) g_counters[kind].fetch_sub(1, std::memory_order_relaxed);
}

int32_t ReadInstanceCounter(int32_t kind) {
  return IsKnownKind(kind) ? g_counters[kind].load(std::memory_order_relaxed) : 0;
}

}  // namespace runtime_base
