#include "engine/inspector/loader_id_registry.h"

#include "base/check/check.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/gc_tracing.h"

namespace engine {
namespace {

int32_t g_loader_id_counter = 0;

// The weak processing of the id map, whose values are the weak side: every entry whose loader did
// not survive the marking becomes a deleted bucket (no allocation during weak processing).
void DropEntriesOfDeadLoaders(void*, void* table_address) {
  auto* table = static_cast<LoaderIdRegistry::LoadersById*>(table_address);
  if (table->buckets() == nullptr || CurrentGcThreadDataIfAny() == nullptr) return;
  LoaderIdRegistry::LoadersById::Bucket* buckets = table->buckets();
  for (uint32_t i = table->table_size(); i-- > 0;) {
    if (!LoaderIdRegistry::LoadersById::IsLive(buckets[i])) continue;
    if (!IsGcObjectAlive(buckets[i].value)) table->RemoveWithoutShrinking(&buckets[i]);
  }
}

}  // namespace

LoaderIdRegistry& LoaderIdRegistry::Instance() {
  static GcRootHandle<LoaderIdRegistry>* const root =
      new GcRootHandle<LoaderIdRegistry>(MakeGarbageCollected<LoaderIdRegistry>());
  return *root->Get();
}

int32_t LoaderIdRegistry::IdForLoader(Document* loader) {
  if (const IdsByLoader::Bucket* found = ids_.Find(loader); found != nullptr && found->value != 0) {
    return found->value;
  }
  // Note: the next number must stay a positive key of the id map.
  KILN_CHECK(g_loader_id_counter < 0x7FFFFFFE, "loader ids are used up");
  int32_t id = ++g_loader_id_counter;
  Bind(loader, id);
  return id;
}

void LoaderIdRegistry::Bind(Document* loader, int32_t id) {
  if (loader == nullptr) return;
  ids_.Add(loader, id).first->value = id;
  // 0 and -1 are the id map's empty and deleted keys.
  if (id > 0) loaders_.Add(id, loader).first->value = loader;
}

Document* LoaderIdRegistry::LoaderForId(int32_t id) const {
  if (id <= 0) return nullptr;
  const LoadersById::Bucket* found = loaders_.Find(id);
  return found != nullptr ? found->value : nullptr;
}

void LoaderIdRegistry::Trace(GcTracer* tracer) const {
  TraceWeakTable(ids_, tracer);
  // The id map's keys are plain numbers, so it is held weakly by hand, its values being the
  // weak side.
  auto& loaders = const_cast<LoadersById&>(loaders_);
  LoadersById::Bucket* backing = loaders.buckets();
  if (backing == nullptr || CurrentGcThreadDataIfAny() == nullptr) return;
  if (GcObjectHeader::FromPayload(backing)->IsMarked()) return;
  using Backing = GcHashTableBacking<IntegerKeyTraits<int32_t>, LoadersById::Bucket>;
  runtime_base::GcMarkingHeap* heap = tracer->heap();
  heap->HoldBackingWeakly(backing, &GcTypeTraits<Backing>::kInfo);
  if (tracer->mode != runtime_base::kGcSkipWeakRegistrations) {
    heap->RegisterWeakSlot(&loaders, &DropEntriesOfDeadLoaders);
  }
  if (tracer->mode == runtime_base::kGcRegisterBackingSlots) {
    heap->RegisterBackingSlot(const_cast<LoadersById::Bucket**>(loaders.backing_slot()));
  }
}

int32_t LoaderIdRegistry::CounterForTesting() { return g_loader_id_counter; }
void LoaderIdRegistry::SetCounterForTesting(int32_t value) { g_loader_id_counter = value; }

}  // namespace engine
