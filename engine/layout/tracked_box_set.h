// TrackedBoxSet: an insertion-ordered set of boxes with constant-time insertion, lookup and
// removal, for the process-wide registries that tie boxes to the block they belong to (the
// out-of-flow boxes a block is the containing block of, the boxes whose percentage heights
// resolve against it). A hash table maps each box to its node in a doubly linked list, so that
// iteration follows insertion order after any removals.
//
//   engine::TrackedBoxSet set;
//   set.Add(box);                                    // false when already present
//   for (BoxLayoutNode* b : set) ...                 // insertion order
//   for (BoxLayoutNode* b = set.First(); b; b = set.After(b)) ...   // survives edits between
//   set.Remove(box);
//
// The first 16 list nodes come from one block the set allocates on its first insertion; nodes
// beyond them are allocated one by one and freed as their boxes leave. The set does not own its
// boxes. Adding or removing invalidates iterators (not the First/After walk, which looks each
// box up again). Main thread.

#ifndef ENGINE_LAYOUT_TRACKED_BOX_SET_H_
#define ENGINE_LAYOUT_TRACKED_BOX_SET_H_

#include <stdint.h>

#include <vector>

#include "engine/heap/open_hash_table.h"

namespace engine {

class BoxLayoutNode;

class TrackedBoxSet {
 public:
  static constexpr uint32_t kPoolSize = 16;

  TrackedBoxSet() = default;
  ~TrackedBoxSet();
  TrackedBoxSet(const TrackedBoxSet&) = delete;
  TrackedBoxSet& operator=(const TrackedBoxSet&) = delete;

  // Appends `box` (not null); false, the set unchanged, when it is already present.
  bool Add(BoxLayoutNode* box);
  // Takes `box` out; false when it was not present.
  bool Remove(const BoxLayoutNode* box);
  bool Contains(const BoxLayoutNode* box) const { return index_.Contains(box); }
  uint32_t size() const { return index_.size(); }
  bool empty() const { return size() == 0; }

  // The first box in insertion order, and the one after `box` (null at the end, or when `box`
  // is not in the set).
  BoxLayoutNode* First() const;
  BoxLayoutNode* After(const BoxLayoutNode* box) const;
  // The boxes in insertion order.
  std::vector<BoxLayoutNode*> ToVector() const;
  // Whether the list node of `box` lives in the set's pool block (for tests of the pool).
  bool UsesPoolNodeFor(const BoxLayoutNode* box) const;

 private:
  struct ListNode {
    BoxLayoutNode* box;
    ListNode* previous;
    ListNode* next;
  };

 public:
  class Iterator {
   public:
    explicit Iterator(const ListNode* node) : node_(node) {}
    BoxLayoutNode* operator*() const { return node_->box; }
    Iterator& operator++() {
      node_ = node_->next;
      return *this;
    }
    bool operator==(const Iterator& other) const { return node_ == other.node_; }
    bool operator!=(const Iterator& other) const { return node_ != other.node_; }

   private:
    const ListNode* node_;
  };
  Iterator begin() const { return Iterator(head_); }
  Iterator end() const { return Iterator(nullptr); }

 private:
  ListNode* AllocateNode();
  void FreeNode(ListNode* node);
  bool InPool(const ListNode* node) const {
    return pool_ != nullptr && node >= pool_ && node < pool_ + kPoolSize;
  }

  OpenHashTable<PointerKeyTraits<const BoxLayoutNode>, ListNode*> index_;
  ListNode* head_ = nullptr;
  ListNode* tail_ = nullptr;
  // The pool block (null until the first insertion) and its free nodes, linked through `next`.
  ListNode* pool_ = nullptr;
  ListNode* free_pool_nodes_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_TRACKED_BOX_SET_H_
