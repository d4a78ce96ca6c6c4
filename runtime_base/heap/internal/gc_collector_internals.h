// The collector's per-thread lists and the entry points that the heap's slow paths call. Used
// only on the thread that owns the heap data.

#ifndef RUNTIME_BASE_HEAP_INTERNAL_GC_COLLECTOR_INTERNALS_H_
#define RUNTIME_BASE_HEAP_INTERNAL_GC_COLLECTOR_INTERNALS_H_

#include "runtime_base/heap/gc_thread_data.h"

namespace runtime_base::internal {

GcCollectorLists* NewGcCollectorLists();
void DeleteGcCollectorLists(GcCollectorLists* lists);

// The collection of a thread that ends: no roots of the thread, every object left dies.
void RunFinalCollection(GcThreadData* data);

}  // namespace runtime_base::internal

#endif  // RUNTIME_BASE_HEAP_INTERNAL_GC_COLLECTOR_INTERNALS_H_
