// Weak processing's test of an interface part embedded in a collected object (a GcMixin such as
// a loader client or a frame owner part): the part is alive with the object it is embedded in.
//
//   if (!engine::IsContainingHeapObjectAlive(client)) registry.Forget(client);
//
// Meaningful between marking and the end of weak processing. Main thread of the heap.

#ifndef ENGINE_HEAP_GC_PART_LIVENESS_H_
#define ENGINE_HEAP_GC_PART_LIVENESS_H_

#include "engine/heap/gc_trace_traits.h"

namespace engine {

// True for no part at all and when the calling thread has no heap data; else the mark bit of the
// object `part` is embedded in.
inline bool IsContainingHeapObjectAlive(const GcMixin* part) {
  return part == nullptr || part->IsEnclosingObjectAlive();
}

}  // namespace engine

#endif  // ENGINE_HEAP_GC_PART_LIVENESS_H_
