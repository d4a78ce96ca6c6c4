// CallbackPairHashSet: an insertion-ordered set of (object, callback) pairs, the shape of a
// thread's pre-finalizer registrations.
//
//   runtime_base::CallbackPairHashSet set;
//   auto [node, added] = set.AddWithPool({object, callback});   // a repeated pair is not added
//   for (auto* n = set.last(); n != nullptr; n = n->prev) ...    // newest first
//   set.Remove(node);
//
// The set is an open-addressed table of node pointers (0 empty, all ones deleted) hashed with
// HashPointerPair over both members, probed with the double-hash step; it follows the growth and
// shrink rules of the engine's hash tables (at least 8 buckets; an insertion bringing live plus
// deleted buckets to half the size doubles the table when the live keys fill a third of it, else
// rebuilds it at the same size; a sparse table, keys times 6 below the size, halves above 8
// buckets while the thread's heap lets backings change). Each node carries the pair and two order
// links; new nodes go to the end of the order. Nodes come from a pool made on the first insertion:
// 256 nodes in one block, handed out in address order and then from the nodes given back; once
// the pool has none left, nodes come from the general allocator. The set belongs to one thread.

#ifndef RUNTIME_BASE_HEAP_CALLBACK_PAIR_HASH_SET_H_
#define RUNTIME_BASE_HEAP_CALLBACK_PAIR_HASH_SET_H_

#include <stdint.h>

#include <utility>

namespace runtime_base {

struct GcThreadData;

struct CallbackPair {
  void* object;
  bool (*callback)(void* object);
  bool operator==(const CallbackPair&) const = default;
};

class CallbackPairHashSet {
 public:
  struct Node {
    CallbackPair pair;
    Node* prev;
    // The order link; in a pool's free list, the next free node.
    Node* next;
  };
  static constexpr uint32_t kPoolNodeCount = 256;
  struct NodePool {
    Node* free;                // nodes given back, linked through `next`
    uint32_t untouched_index;  // the first node never handed out
    bool exhausted;            // no node left: neither given back nor untouched
    Node nodes[kPoolNodeCount];
  };
  static constexpr uint32_t kMinimumTableSize = 8;

  CallbackPairHashSet() = default;
  CallbackPairHashSet(const CallbackPairHashSet&) = delete;
  CallbackPairHashSet& operator=(const CallbackPairHashSet&) = delete;
  ~CallbackPairHashSet();

  // Adds the pair with a node taken from `pool` (or the general allocator when the pool is null or
  // exhausted); returns (its bucket, whether it was added). The node is not linked into the order.
  std::pair<Node**, bool> Add(const CallbackPair& pair, NodePool* pool);
  // Makes the pool when missing, adds, and links a new node at the end of the order.
  std::pair<Node*, bool> AddWithPool(const CallbackPair& pair);
  // The node of `pair`, or null.
  Node* Find(const CallbackPair& pair) const;
  // Unlinks and drops a node of this set (its pool node is given back).
  void Remove(Node* node);

  Node* first() const { return first_; }
  Node* last() const { return last_; }
  uint32_t size() const { return key_count_; }
  uint32_t table_size() const { return table_size_; }
  bool IsPoolNode(const Node* node) const;
  // The heap whose phases may forbid shrinking (null: shrinking is always allowed).
  void set_thread_data(const GcThreadData* data) { thread_data_ = data; }

 private:
  static uint32_t HashOf(const CallbackPair& pair);
  static bool IsLiveBucket(const Node* node);
  Node** LookupIn(Node** array, uint32_t size, const CallbackPair& pair, bool* found) const;
  Node** Rehash(uint32_t new_size, Node** tracked);
  bool ShouldShrink() const;
  Node* TakeNode(NodePool* pool);
  void GiveBack(Node* node);

  Node** buckets_ = nullptr;
  uint32_t table_size_ = 0;
  uint32_t key_count_ = 0;
  uint32_t deleted_count_ = 0;
  NodePool* pool_ = nullptr;
  Node* first_ = nullptr;
  Node* last_ = nullptr;
  const GcThreadData* thread_data_ = nullptr;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_HEAP_CALLBACK_PAIR_HASH_SET_H_
