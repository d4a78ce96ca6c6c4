// The node pools behind root handles: GcRootNodePool, one per thread's heap (a field of
// GcThreadData), and CrossThreadRootNodePool, one per process under a lock.
//
//   GcRootNode* node = data->root_node_pool.Allocate(&handle, &TraceMyRoot);   // rooting
//   data->root_node_pool.Free(node);                                             // released
//   runtime_base::CrossThreadRootNodePool::Get()->Allocate(&slot, &handle, &TraceMyRoot);
//
// A node in use holds the address of the handle that owns it and the trace callback that the
// collector calls with (tracer, handle) when it marks roots; a free node holds the next free node
// and a null callback. Nodes come in blocks of kGcRootNodesPerBlock that a pool adds when its free
// list is empty; blocks are reused and never freed one by one (a thread's blocks go when its heap
// data is detached). The first word of every handle that owns a node is its object: the
// cross-thread pool reads it to trace, for a marking thread, only the roots whose objects lie on
// that thread's pages.
//
// GcRootNodePool belongs to the thread whose heap data holds it and takes no lock.
// CrossThreadRootNodePool may be used by any thread; every operation holds its lock for the whole
// list manipulation, and the owner of a cross-thread handle stores the handle's object under the
// same lock (LockedAllocate / LockedFree inside a HeldLock on lock()).

#ifndef RUNTIME_BASE_HEAP_GC_ROOT_NODES_H_
#define RUNTIME_BASE_HEAP_GC_ROOT_NODES_H_

#include <stdint.h>

#include "base/sync/lock_word.h"
#include "runtime_base/heap/gc_tracer.h"

namespace runtime_base {

struct GcThreadData;

struct GcRootNode {
  void* owner_or_next;    // in use: the owning handle; free: the next free node
  GcTraceCallback trace;  // in use: called with (tracer, handle); free: null
};

inline constexpr int kGcRootNodesPerBlock = 255;

struct GcRootNodeBlock {
  GcRootNodeBlock* next;
  GcRootNode nodes[kGcRootNodesPerBlock];
};

struct GcRootNodePool {
  GcRootNode* free_list = nullptr;
  GcRootNodeBlock* blocks = nullptr;
  uint64_t block_count = 0;

  // A node filled with `owner` and `trace`; adds a block first when the free list is empty.
  GcRootNode* Allocate(void* owner, GcTraceCallback trace) {
    if (free_list == nullptr) [[unlikely]]
      AddBlock();
    GcRootNode* node = free_list;
    free_list = static_cast<GcRootNode*>(node->owner_or_next);
    node->owner_or_next = owner;
    node->trace = trace;
    return node;
  }

  // Returns a node to the free list.
  void Free(GcRootNode* node) {
    node->owner_or_next = free_list;
    node->trace = nullptr;
    free_list = node;
  }

  // Calls the callback of every node in use with (tracer, owner).
  void TraceRoots(GcTracer* tracer);

  // The number of nodes in use.
  uint64_t CountInUse() const;

  // Adds a block of free nodes (the heap's part of Allocate).
  void AddBlock();

  // Frees every block; no node may be in use afterwards.
  void ReleaseBlocks();
};

class CrossThreadRootNodePool {
 public:
  static CrossThreadRootNodePool* Get();

  // Under the lock: a node filled with `owner` and `trace`, stored into `*slot`.
  void Allocate(GcRootNode** slot, void* owner, GcTraceCallback trace);
  // Under the lock: when `*slot` holds a node, returns it and clears the slot.
  void Free(GcRootNode** slot);

  // The same, for callers that hold lock() already.
  void LockedAllocate(GcRootNode** slot, void* owner, GcTraceCallback trace);
  void LockedFree(GcRootNode** slot);

  // Under the lock: calls the callback of every node in use whose handle's object lies on
  // `owner`'s pages.
  void TraceRootsFor(GcTracer* tracer, const GcThreadData* owner);

  uint64_t CountInUse();

  base::LockWord* lock() { return &lock_; }

 private:
  base::LockWord lock_;
  GcRootNode* free_list_ = nullptr;
  GcRootNodeBlock* blocks_ = nullptr;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_HEAP_GC_ROOT_NODES_H_
