/*
 * Keeps the process-wide sink in one atomic pointer; swapping returns the previous sink, and a
 * stored object is dropped while none is installed.
 */
#include "engine/heap/heap_write_barrier.h"

#include <atomic>

namespace engine {
namespace {

std::atomic<HeapWriteBarrierSink> g_sink{nullptr};

}  // namespace

HeapWriteBarrierSink SetHeapWriteBarrierSink(HeapWriteBarrierSink sink) {
  return g_sink.exchange(sink, std::memory_order_acq_rel);
}

namespace internal {

void HandStoredObjectToSink(const void* stored) {
  if (HeapWriteBarrierSink sink = g_sink.load(std::memory_order_acquire)) sink(stored);
}

}  // namespace internal
}  // namespace engine
