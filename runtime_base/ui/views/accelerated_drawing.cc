/*
 * Keeps one process-wide flag; relaxed ordering suffices because the flag publishes no other data
 * to its readers.
 */
#include "runtime_base/ui/views/accelerated_drawing.h"

#include <atomic>

namespace runtime_base {
namespace {
std::atomic<bool> g_accelerated_drawing{false};
}  // namespace

bool IsAcceleratedDrawingEnabled() { return g_accelerated_drawing.load(std::memory_order_relaxed); }

void SetAcceleratedDrawingEnabled(bool enabled) {
  g_accelerated_drawing.store(enabled, std::memory_order_relaxed);
}

}  // namespace runtime_base
