/*
 * Hands out and recycles the nodes that record root handles, linking free ones through the same
 * word that holds the owner of a used one. Tracing and counting ignore the free list: they walk
 * the blocks and take a non-null callback as the sign of a used node. The per-thread pool takes no
 * lock, while the cross-thread pool works under one.
 */
#include "runtime_base/heap/gc_root_nodes.h"

#include "base/sync/held_lock.h"
#include "runtime_base/heap/gc_arena.h"
#include "runtime_base/heap/gc_page_map.h"

namespace runtime_base {

namespace {

// A new block whose nodes form a free list ending in `tail`; returns the block.
GcRootNodeBlock* NewBlock(GcRootNodeBlock* next_block, GcRootNode* tail, GcRootNode** head) {
  auto* block = new GcRootNodeBlock{};
  block->next = next_block;
  // Built from the last node down, so the head is nodes[0], each node links to its successor and
  // nodes[254] links to tail.
  for (int i = kGcRootNodesPerBlock - 1; i >= 0; --i) {
    block->nodes[i].owner_or_next = tail;
    block->nodes[i].trace = nullptr;
    tail = &block->nodes[i];
  }
  *head = tail;
  return block;
}

uint64_t CountNodesInUse(const GcRootNodeBlock* blocks) {
  uint64_t count = 0;
  for (const GcRootNodeBlock* block = blocks; block != nullptr; block = block->next) {
    for (const GcRootNode& node : block->nodes) count += node.trace != nullptr ? 1 : 0;
  }
  return count;
}

}  // namespace

void GcRootNodePool::AddBlock() {
  blocks = NewBlock(blocks, free_list, &free_list);
  ++block_count;
}

void GcRootNodePool::TraceRoots(GcTracer* tracer) {
  for (GcRootNodeBlock* block = blocks; block != nullptr; block = block->next) {
    for (GcRootNode& node : block->nodes) {
      if (node.trace != nullptr) node.trace(tracer, node.owner_or_next);
    }
  }
}

uint64_t GcRootNodePool::CountInUse() const { return CountNodesInUse(blocks); }

void GcRootNodePool::ReleaseBlocks() {
  while (blocks != nullptr) {
    // Read first, because the delete destroys the link.
    GcRootNodeBlock* next = blocks->next;
    delete blocks;
    blocks = next;
  }
  // The list ran through the deleted blocks; null makes a later Allocate add a block.
  free_list = nullptr;
  block_count = 0;
}

CrossThreadRootNodePool* CrossThreadRootNodePool::Get() {
  static CrossThreadRootNodePool* pool = new CrossThreadRootNodePool();
  return pool;
}

void CrossThreadRootNodePool::LockedAllocate(GcRootNode** slot, void* owner,
                                             GcTraceCallback trace) {
  if (free_list_ == nullptr) blocks_ = NewBlock(blocks_, nullptr, &free_list_);
  GcRootNode* node = free_list_;
  // The link must be taken out before the owner overwrites the same word.
  free_list_ = static_cast<GcRootNode*>(node->owner_or_next);
  node->owner_or_next = owner;
  node->trace = trace;
  *slot = node;
}

void CrossThreadRootNodePool::LockedFree(GcRootNode** slot) {
  GcRootNode* node = *slot;
  // An empty slot is a no-op, so a second free through the same slot does not put the node on the
  // list twice.
  if (node == nullptr) return;
  node->owner_or_next = free_list_;
  node->trace = nullptr;
  free_list_ = node;
  *slot = nullptr;
}

void CrossThreadRootNodePool::Allocate(GcRootNode** slot, void* owner, GcTraceCallback trace) {
  base::HeldLock held(&lock_);
  LockedAllocate(slot, owner, trace);
}

void CrossThreadRootNodePool::Free(GcRootNode** slot) {
  base::HeldLock held(&lock_);
  LockedFree(slot);
}

void CrossThreadRootNodePool::TraceRootsFor(GcTracer* tracer, const GcThreadData* owner) {
  base::HeldLock held(&lock_);
  for (GcRootNodeBlock* block = blocks_; block != nullptr; block = block->next) {
    for (GcRootNode& node : block->nodes) {
      if (node.trace == nullptr) continue;
      void* object = *static_cast<void**>(node.owner_or_next);
      GcPageHeader* page = GcPageMapLookup(object);
      // Roots whose object lies on no registered page or on another thread's are skipped, since
      // mark bits are set without atomics by the owning thread.
      if (page == nullptr || page->arena->thread_data != owner) continue;
      node.trace(tracer, node.owner_or_next);
    }
  }
}

uint64_t CrossThreadRootNodePool::CountInUse() {
  base::HeldLock held(&lock_);
  return CountNodesInUse(blocks_);
}

}  // namespace runtime_base
