/*
 * Finds the wrapper handle of a native in a given world, which need not be the current one, and
 * runs a record's own function for naming the natives next to an object. WrapperOfNativeInWorld is
 * built on the handle lookup and turns a missing handle into an empty result.
 */
#include "engine/bindings/core/wrapper_edge_visitor.h"

#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/support/world_wrapper_store.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {

bool TraceWrappersOfRecord(const WrappableObject* object, WrapperEdgeVisitor* visitor) {
  const WrapperTypeRecord* record = object->GetWrapperTypeRecord();
  if (record == nullptr || record->trace_wrappers == nullptr) return false;
  // The record's function takes the visitor as void*, so it must cast it back to exactly
  // WrapperEdgeVisitor*, the type passed here.
  record->trace_wrappers(visitor, object);
  return true;
}

const v8::TracedReference<v8::Object>* WrapperHandleOfNativeInWorld(ScriptWorld& world,
                                                                    const WrappableObject* object) {
  const WorldWrapperStore* store = world.wrapper_store();
  if (store->is_main_world()) {
    // Only the main thread's objects hold main-world wrappers.
    if (!runtime_base::IsMainThread() || object->main_world_wrapper().IsEmpty()) return nullptr;
    return &object->main_world_wrapper();
  }
  return store->map()->Find(object);
}

v8::Local<v8::Object> WrapperOfNativeInWorld(v8::Isolate* isolate, ScriptWorld& world,
                                             const WrappableObject* object) {
  const v8::TracedReference<v8::Object>* handle = WrapperHandleOfNativeInWorld(world, object);
  return handle != nullptr ? handle->Get(isolate) : v8::Local<v8::Object>();
}

}  // namespace engine
