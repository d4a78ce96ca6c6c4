/*
 * Keeps one thread-local slot for the object under construction; filling it raises the heap's
 * no-collection count by one and emptying it lowers the count again.
 */
#include "engine/dom/nodes/node_allocation.h"

namespace engine {
namespace {

thread_local void* g_object_under_construction = nullptr;

}  // namespace

namespace internal {

void RecordObjectUnderConstruction(void* object) {
  if (g_object_under_construction != nullptr) return;
  g_object_under_construction = object;
  ++CurrentGcThreadData()->heap->no_collection_count;
}

}  // namespace internal

void* ObjectUnderConstruction() { return g_object_under_construction; }

void ClearObjectUnderConstruction(void* object) {
  // With A recorded, recording B changed nothing, so clearing B must leave the count at 1.
  if (g_object_under_construction != object || object == nullptr) return;
  g_object_under_construction = nullptr;
  --CurrentGcThreadData()->heap->no_collection_count;
}

}  // namespace engine
