// Node allocation: every node and document comes from the node arena of the calling thread's
// collected heap, with the allocation hook told of it; classes with a mixin part (documents) are
// recorded as the object under construction, which holds collection off until their constructor
// reaches its own fields.
//
//   auto* text = engine::MakeNode<engine::Text>(document, data);
//   auto* document = engine::MakeNodeUnderConstruction<engine::Document>(init, 0);
//   // in the constructor: engine::ClearObjectUnderConstruction(this);
//
// Sizes round up to a multiple of 8 with the 8-byte header: 72 bytes take 80, 73 take 88. A size
// whose rounding overflows is a fatal trap. Main thread (or the thread that owns the heap).

#ifndef ENGINE_DOM_NODES_NODE_ALLOCATION_H_
#define ENGINE_DOM_NODES_NODE_ALLOCATION_H_

#include <stdint.h>

#include <new>
#include <utility>

#include "engine/heap/gc_allocation.h"

namespace engine {

// Memory for a T of `size` bytes from the node arena.
template <typename T>
void* AllocateNodeObject(uint64_t size) {
  return GcAllocateOnArena<T>(size, runtime_base::kGcNodeArena, T::kNodeClassName);
}

namespace internal {
// Records `object` as under construction (and holds collection off) when no object is recorded.
void RecordObjectUnderConstruction(void* object);
}  // namespace internal

// The object under construction of the calling thread, or null.
void* ObjectUnderConstruction();
// Clears the record and lets collection run again, when it still names `object`.
void ClearObjectUnderConstruction(void* object);

template <typename T>
void* AllocateNodeUnderConstruction(uint64_t size) {
  void* memory = AllocateNodeObject<T>(size);
  internal::RecordObjectUnderConstruction(memory);
  return memory;
}

template <typename T, typename... Arguments>
T* MakeNode(Arguments&&... arguments) {
  return new (AllocateNodeObject<T>(sizeof(T))) T(std::forward<Arguments>(arguments)...);
}

template <typename T, typename... Arguments>
T* MakeNodeUnderConstruction(Arguments&&... arguments) {
  return new (AllocateNodeUnderConstruction<T>(sizeof(T))) T(std::forward<Arguments>(arguments)...);
}

}  // namespace engine

#endif  // ENGINE_DOM_NODES_NODE_ALLOCATION_H_
