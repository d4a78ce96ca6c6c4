/*
 * Reports an object's wrappers to V8's collector, taking each from where its world stores it: the
 * handle inside the object or the world's map.
 */
#include "engine/bindings/core/world_wrapper_marking.h"

#include <vector>

#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/wrappable_object.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

void Report(v8::EmbedderHeapTracer* tracer, const v8::TracedReference<v8::Object>* handle) {
  if (handle == nullptr || handle->IsEmpty()) return;
  tracer->RegisterEmbedderReference(handle->As<v8::Data>());
}

}  // namespace

void MarkWrappersInAllWorlds(const WrappableObject* object, v8::EmbedderHeapTracer* tracer) {
  // The vector holds a reference to each world, so none can be destroyed during the loop.
  std::vector<PlainRefPointer<ScriptWorld>> worlds;
  AllWorldsInCurrentThread(&worlds);
  for (const PlainRefPointer<ScriptWorld>& world : worlds) {
    // The main world's handle is reported once, below.
    if (world->IsMainWorld()) continue;
    const WorldWrapperStore* store = world->wrapper_store();
    Report(tracer,
           store->is_main_world() ? &object->main_world_wrapper() : store->map()->Find(object));
  }
  // Off the main thread, the inline handle is reported by the loop instead, through a store marked
  // as main.
  if (runtime_base::IsMainThread()) Report(tracer, &object->main_world_wrapper());
}

}  // namespace engine
