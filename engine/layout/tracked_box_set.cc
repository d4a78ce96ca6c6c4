/*
 * Keeps a hash index and a doubly linked list in step: the index answers membership and finds a
 * box's node, the list holds the order. Add and Remove update both, taking nodes from AllocateNode
 * and returning them through FreeNode. A node does not record where it came from; its address
 * against the pool block decides how it is released.
 */
#include "engine/layout/tracked_box_set.h"

#include "base/check/check.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

using runtime_base::PartitionedAllocator;

TrackedBoxSet::~TrackedBoxSet() {
  for (ListNode* node = head_; node != nullptr;) {
    ListNode* next = node->next;
    // Pool nodes have no allocation of their own; they go with the block, which is freed after the
    // loop because `next` is still read from it.
    if (!InPool(node)) PartitionedAllocator::Free(node);
    node = next;
  }
  if (pool_ != nullptr) PartitionedAllocator::Free(pool_);
}

bool TrackedBoxSet::Add(BoxLayoutNode* box) {
  KILN_CHECK(box != nullptr, "a null box is tracked");
  if (index_.Contains(box)) return false;
  ListNode* node = AllocateNode();
  *node = {box, tail_, nullptr};
  if (tail_ != nullptr) {
    tail_->next = node;
  } else {
    head_ = node;
  }
  tail_ = node;
  index_.Add(box, node);
  return true;
}

bool TrackedBoxSet::Remove(const BoxLayoutNode* box) {
  auto* bucket = index_.Find(box);
  if (bucket == nullptr) return false;
  // Read before index_.Remove, after which the bucket is no longer an entry to read from.
  ListNode* node = bucket->value;
  index_.Remove(bucket);
  (node->previous != nullptr ? node->previous->next : head_) = node->next;
  (node->next != nullptr ? node->next->previous : tail_) = node->previous;
  FreeNode(node);
  return true;
}

BoxLayoutNode* TrackedBoxSet::First() const { return head_ != nullptr ? head_->box : nullptr; }

BoxLayoutNode* TrackedBoxSet::After(const BoxLayoutNode* box) const {
  auto* bucket = index_.Find(box);
  if (bucket == nullptr || bucket->value->next == nullptr) return nullptr;
  return bucket->value->next->box;
}

std::vector<BoxLayoutNode*> TrackedBoxSet::ToVector() const {
  std::vector<BoxLayoutNode*> boxes;
  boxes.reserve(size());
  for (BoxLayoutNode* box : *this) boxes.push_back(box);
  return boxes;
}

bool TrackedBoxSet::UsesPoolNodeFor(const BoxLayoutNode* box) const {
  auto* bucket = index_.Find(box);
  return bucket != nullptr && InPool(bucket->value);
}

TrackedBoxSet::ListNode* TrackedBoxSet::AllocateNode() {
  if (pool_ == nullptr) {
    pool_ = static_cast<ListNode*>(
        PartitionedAllocator::Allocate(sizeof(ListNode) * kPoolSize, "TrackedBoxSet"));
    // Chains the nodes in address order from pool_[0] to pool_[15], whose null `next` ends the
    // free list.
    for (uint32_t i = 0; i < kPoolSize; ++i) {
      pool_[i].next = i + 1 < kPoolSize ? &pool_[i + 1] : nullptr;
    }
    free_pool_nodes_ = pool_;
  }
  if (free_pool_nodes_ != nullptr) {
    ListNode* node = free_pool_nodes_;
    free_pool_nodes_ = node->next;
    return node;
  }
  return static_cast<ListNode*>(PartitionedAllocator::Allocate(sizeof(ListNode), "TrackedBoxSet"));
}

void TrackedBoxSet::FreeNode(ListNode* node) {
  if (!InPool(node)) {
    PartitionedAllocator::Free(node);
    return;
  }
  // Pushed on the front, so the next AllocateNode hands out this node first.
  node->next = free_pool_nodes_;
  free_pool_nodes_ = node;
}

}  // namespace engine
