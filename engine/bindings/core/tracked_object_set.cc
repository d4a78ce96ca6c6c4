/*
 * Registers tracked objects with their engine instance and forgets them once they die. The first
 * Add allocates a root node, whose trace callback registers weak processing instead of marking the
 * entries; after marking, that processing asks each entry whether it is alive and removes the
 * dead.
 */
#include "engine/bindings/core/tracked_object_set.h"

#include <v8.h>

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/internal/wrapped_native_checks.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/pointer_hash_set.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {
namespace {

void DropDeadEntriesCallback(void*, void* set) {
  static_cast<TrackedObjectSet*>(set)->DropDeadEntries();
}

}  // namespace

bool TrackedObjectMixin::IsTrackedObjectAlive() const {
  return internal::IsAliveNative(TrackedWrappable(), CurrentGcThreadDataIfAny());
}

void TrackedObjectMixin::Construct() {
  v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny();
  if (isolate == nullptr) return;
  EngineInstanceData* data = EngineInstanceData::FromIfAny(isolate);
  if (data == nullptr) return;
  data->tracked_objects()->Add(this);
}

TrackedObjectSet::~TrackedObjectSet() {
  // The node goes back to its pool while that thread's heap data still holds it.
  if (root_node_ != nullptr && CurrentGcThreadDataIfAny() == root_owner_) {
    root_owner_->root_node_pool.Free(root_node_);
  }
}

std::pair<TrackedObjectSet::Bucket*, bool> TrackedObjectSet::Add(TrackedObjectMixin* object) {
  // Made on the first insert, so a set that was never filled needs no heap data. The owner is
  // remembered because the node must return to the pool it came from.
  if (root_node_ == nullptr) {
    root_owner_ = CurrentGcThreadData();
    root_node_ = root_owner_->root_node_pool.Allocate(this, &TraceRoot);
  }
  // A table left large by entries that died gives back memory on later inserts.
  return PointerHashSetInsert(table_, object);
}

void TrackedObjectSet::DropDeadEntries() {
  if (CurrentGcThreadDataIfAny() == nullptr) return;
  Bucket* buckets = table_.buckets();
  // Counting down with the test before the decrement visits 7 to 0 for 8 buckets and ends at once
  // for an empty table.
  for (uint32_t i = table_.table_size(); i-- > 0;) {
    if (!Table::IsLive(buckets[i])) continue;
    // Removal must not rebuild the table here, or the bucket pointer held by this loop would
    // dangle.
    if (!buckets[i].key->IsTrackedObjectAlive()) table_.RemoveWithoutShrinking(&buckets[i]);
  }
}

void TrackedObjectSet::TraceRoot(runtime_base::GcTracer* tracer, void* set) {
  if (set == nullptr || tracer->mode == runtime_base::kGcSkipWeakRegistrations) return;
  tracer->heap()->RegisterWeakSlot(set, &DropDeadEntriesCallback);
}

}  // namespace engine
