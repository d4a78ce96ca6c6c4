// What engine code asks of the collector: explicit collections, pre-finalizers, and scopes that
// keep collections away. The collector itself and its design are in runtime_base/heap/
// gc_collector.h.
//
//   engine::CollectGarbageNow();                 // tests: no unrooted engine pointer on the stack
//   engine::RegisterPreFinalizer(player);        // player->PreFinalize() runs once when it dies
//   { engine::GcNoCollectionScope scope; ... }   // no collection in between
//
// A pre-finalizer runs in the collection that finds its object dead, before any object is
// swept, while every dead object is still intact; it may read its dead neighbours, but it may
// not allocate on the collected heap (a fatal trap) and cannot free or shrink backings (refused).
// All of these work on the calling thread's heap.

#ifndef ENGINE_HEAP_GC_COLLECTION_H_
#define ENGINE_HEAP_GC_COLLECTION_H_

#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_trace_traits.h"
#include "runtime_base/heap/gc_collector.h"

namespace engine {

// Collects the calling thread's heap now; false when a collection is under way or forbidden.
inline bool CollectGarbageNow() { return runtime_base::CollectGarbage(CurrentGcThreadData()); }

namespace internal {
template <typename T>
bool RunPreFinalizerIfDead(void* object) {
  T* typed = static_cast<T*>(object);
  if (IsGcObjectAlive(typed)) return false;
  typed->PreFinalize();
  return true;
}
}  // namespace internal

// Registers `object->PreFinalize()` to run once, in the collection that finds the object dead.
template <typename T>
void RegisterPreFinalizer(T* object) {
  runtime_base::RegisterGcPreFinalizer(CurrentGcThreadData(), object,
                                       &internal::RunPreFinalizerIfDead<T>);
}

class GcNoCollectionScope : public runtime_base::GcNoCollectionScope {
 public:
  GcNoCollectionScope() : runtime_base::GcNoCollectionScope(CurrentGcThreadData()) {}
};

}  // namespace engine

#endif  // ENGINE_HEAP_GC_COLLECTION_H_
