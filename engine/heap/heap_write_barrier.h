// HeapWriteBarrier: the barrier that follows every store of a collected reference into another
// collected object (a node, a node-side record, a style object).
//
//   parent->first_child_ = child;
//   engine::HeapWriteBarrier(parent, child);
//   engine::WrapperWriteBarrier(list, sheet);   // a wrapper-keeping member
//
// While the script engine traces wrappers, objects reached from a wrapper carry the wrapper-mark
// bit in their header (bit 17). A store into such a holder of an object without the bit would
// hide the object from that trace, so the barrier hands the stored object to the marking sink of
// the thread's wrapper tracing, which queues it. Outside wrapper tracing no holder carries the
// bit long enough to matter and the sink ignores what it gets. The sink is installed once by the
// binding runtime; without one the barrier does nothing. Holder and stored object are payloads
// of the calling thread's heap (or null); the barrier runs on that thread.

#ifndef ENGINE_HEAP_HEAP_WRITE_BARRIER_H_
#define ENGINE_HEAP_HEAP_WRITE_BARRIER_H_

#include "runtime_base/heap/gc_object_header.h"

namespace engine {

// Receives each object a barrier hands over (its payload).
using HeapWriteBarrierSink = void (*)(const void* stored);

// Installs the sink (null removes it) and returns the one it replaces. Process-wide; installed
// at start-up.
HeapWriteBarrierSink SetHeapWriteBarrierSink(HeapWriteBarrierSink sink);

namespace internal {
void HandStoredObjectToSink(const void* stored);
}  // namespace internal

inline bool HasWrapperMark(const void* object) {
  return (runtime_base::GcObjectHeader::FromPayload(object)->word &
          runtime_base::kGcTraceFlagBit) != 0;
}

inline void HeapWriteBarrier(const void* holder, const void* stored) {
  if (holder == nullptr || stored == nullptr) return;
  if (!HasWrapperMark(holder) || HasWrapperMark(stored)) return;
  internal::HandStoredObjectToSink(stored);
}

// The barrier after a store into a member whose object's wrapper the holder keeps alive (a list
// entry that scripts read through the holder): the same test, so that an object stored while the
// script engine traces wrappers is not missed by that trace.
inline void WrapperWriteBarrier(const void* holder, const void* stored) {
  HeapWriteBarrier(holder, stored);
}

}  // namespace engine

#endif  // ENGINE_HEAP_HEAP_WRITE_BARRIER_H_
