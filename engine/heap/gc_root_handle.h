// Root handles: native memory that is not itself collected keeps a collected object alive (or
// watches it weakly) through a GcRootHandle.
//
//   engine::GcRootHandle<Node> keep(node);            // a root until it is emptied or destroyed
//   engine::GcWeakRootHandle<Node> watch(node);       // emptied after the collection node dies in
//   engine::CrossThreadGcRootHandle<Node> shared(node);  // may be held and changed by any thread
//
// A handle is empty (no object, no node), rooting (an object and a node of the calling thread's
// GcRootNodePool, whose trace callback the collector calls with the handle), or holds the deleted
// marker (all ones, which hash tables store in handle-keyed buckets) without a node. Assigning a
// real object takes a node when the handle has none (a second object keeps the node); assigning
// null or the deleted marker gives the node back. A strong handle's callback marks and traces its
// object like a member; a weak handle's callback registers the handle for weak processing, which
// empties it (and returns its node) when its object was not marked. Handles own their node by
// address: they are copied (a copy takes its own node) but never moved bytewise.
//
// GcRootHandle and GcWeakRootHandle belong to one thread, the one whose heap holds their object.
// A CrossThreadGcRootHandle takes its node from the process-wide CrossThreadRootNodePool and
// changes its object and node under that pool's lock; the object's own thread marks it.

#ifndef ENGINE_HEAP_GC_ROOT_HANDLE_H_
#define ENGINE_HEAP_GC_ROOT_HANDLE_H_

#include <stdint.h>

#include "base/sync/held_lock.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_trace_traits.h"
#include "runtime_base/heap/gc_root_nodes.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcRootNode;

template <typename T>
T* GcDeletedHandleValue() {
  return reinterpret_cast<T*>(~uintptr_t{0});
}

// A handle's object when it is a real object (neither null nor the deleted marker).
template <typename T>
bool IsRootableObject(const T* object) {
  return object != nullptr && object != GcDeletedHandleValue<T>();
}

// The trace callback of strong handles: the handle's first word is its object.
template <typename T>
void TraceStrongRoot(GcTracer* tracer, void* handle) {
  // Tracing marks only collected types: a handle to any other type would root nothing.
  static_assert(GarbageCollectedType<T>, "a root handle holds an object of a collected type");
  T* object = *static_cast<T**>(handle);
  if (!IsRootableObject(object)) return;
  TraceGcElement(tracer, object);
}

// The weak-processing callback of weak handles.
template <typename T>
void ClearDeadWeakRoot(void*, void* handle);

// The trace callback of weak handles: registers the handle for weak processing (unless mode 1).
template <typename T>
void TraceWeakRoot(GcTracer* tracer, void* handle) {
  static_assert(GarbageCollectedType<T>, "a root handle holds an object of a collected type");
  tracer->TraceWeakMember(handle, &ClearDeadWeakRoot<T>);
}

enum class GcRootKind { kStrong, kWeak };

template <typename T, GcRootKind kKind>
class BasicGcRootHandle {
 public:
  BasicGcRootHandle() = default;
  BasicGcRootHandle(T* object) { Assign(object); }  // NOLINT: implicit like a pointer
  BasicGcRootHandle(const BasicGcRootHandle& other) { Assign(other.object_); }
  BasicGcRootHandle& operator=(const BasicGcRootHandle& other) {
    Assign(other.object_);
    return *this;
  }
  BasicGcRootHandle& operator=(T* object) {
    Assign(object);
    return *this;
  }
  ~BasicGcRootHandle() { Assign(nullptr); }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  GcRootNode* node() const { return node_; }

  // Stores the object, then takes a node for a real object (unless the handle has one) or gives
  // the node back for null and the deleted marker.
  void Assign(T* object) {
    object_ = object;
    if (IsRootableObject(object)) {
      if (node_ == nullptr)
        node_ = CurrentGcThreadData()->root_node_pool.Allocate(this, Callback());
      return;
    }
    ReleaseNode();
  }

  static runtime_base::GcTraceCallback Callback() {
    return kKind == GcRootKind::kStrong ? &TraceStrongRoot<T> : &TraceWeakRoot<T>;
  }

 private:
  friend void ClearDeadWeakRoot<T>(void*, void*);

  void ReleaseNode() {
    if (node_ == nullptr) return;
    CurrentGcThreadData()->root_node_pool.Free(node_);
    node_ = nullptr;
  }

  T* object_ = nullptr;
  GcRootNode* node_ = nullptr;
};

template <typename T>
using GcRootHandle = BasicGcRootHandle<T, GcRootKind::kStrong>;
template <typename T>
using GcWeakRootHandle = BasicGcRootHandle<T, GcRootKind::kWeak>;

template <typename T>
void ClearDeadWeakRoot(void*, void* handle_address) {
  auto* handle = static_cast<GcWeakRootHandle<T>*>(handle_address);
  if (!IsRootableObject(handle->object_) || IsGcObjectAlive(handle->object_)) return;
  handle->object_ = nullptr;
  handle->ReleaseNode();
}

template <typename T>
class CrossThreadGcRootHandle {
 public:
  CrossThreadGcRootHandle() = default;
  CrossThreadGcRootHandle(T* object) { Assign(object); }  // NOLINT: implicit like a pointer
  CrossThreadGcRootHandle(const CrossThreadGcRootHandle& other) { Assign(other.Get()); }
  CrossThreadGcRootHandle& operator=(const CrossThreadGcRootHandle& other) {
    Assign(other.Get());
    return *this;
  }
  CrossThreadGcRootHandle& operator=(T* object) {
    Assign(object);
    return *this;
  }
  ~CrossThreadGcRootHandle() { Assign(nullptr); }

  // The object; only the object's own thread may use what it points at.
  T* Get() const {
    auto* pool = runtime_base::CrossThreadRootNodePool::Get();
    base::HeldLock held(pool->lock());
    return object_;
  }
  GcRootNode* node() const { return node_; }

  void Assign(T* object) {
    auto* pool = runtime_base::CrossThreadRootNodePool::Get();
    base::HeldLock held(pool->lock());
    object_ = object;
    if (IsRootableObject(object)) {
      if (node_ == nullptr) pool->LockedAllocate(&node_, this, &TraceStrongRoot<T>);
      return;
    }
    pool->LockedFree(&node_);
  }

 private:
  T* object_ = nullptr;
  GcRootNode* node_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_HEAP_GC_ROOT_HANDLE_H_
