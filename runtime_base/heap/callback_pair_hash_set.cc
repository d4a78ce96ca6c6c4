// CallbackPairHashSet: the table, the order links and the node pool.

#include "runtime_base/heap/callback_pair_hash_set.h"

#include <string.h>

#include "base/check/check.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/heap/pointer_hashing.h"

namespace runtime_base {

namespace {

// All ones is never a node's address, since nodes are aligned. It differs from null because a
// probe must go on past a removed bucket but stop at an empty one.
CallbackPairHashSet::Node* const kDeletedNode =
    reinterpret_cast<CallbackPairHashSet::Node*>(~uintptr_t{0});

}  // namespace

CallbackPairHashSet::~CallbackPairHashSet() {
  // The next link is read before the node may be freed. Pool nodes are skipped, as they go with
  // the pool's single block below.
  for (Node* node = first_; node != nullptr;) {
    Node* next = node->next;
    if (!IsPoolNode(node)) delete node;
    node = next;
  }
  delete[] buckets_;
  delete pool_;
}

uint32_t CallbackPairHashSet::HashOf(const CallbackPair& pair) {
  return HashPointerPair(reinterpret_cast<uintptr_t>(pair.object),
                         reinterpret_cast<uintptr_t>(pair.callback));
}

bool CallbackPairHashSet::IsLiveBucket(const Node* node) {
  return node != nullptr && node != kDeletedNode;
}

bool CallbackPairHashSet::IsPoolNode(const Node* node) const {
  if (pool_ == nullptr) return false;
  uintptr_t address = reinterpret_cast<uintptr_t>(node);
  uintptr_t begin = reinterpret_cast<uintptr_t>(pool_->nodes);
  return address >= begin && address < begin + sizeof(pool_->nodes);
}

// Ends only at the pair or an empty bucket, so the array must hold an empty one; Add ensures this
// by keeping live plus deleted buckets below half the size. Masking needs sizes that are powers of
// two: 8, doubled or halved.
CallbackPairHashSet::Node** CallbackPairHashSet::LookupIn(Node** array, uint32_t size,
                                                          const CallbackPair& pair,
                                                          bool* found) const {
  uint32_t mask = size - 1;
  uint32_t hash = HashOf(pair);
  uint32_t index = hash & mask;
  uint32_t step = 0;
  Node** deleted = nullptr;
  for (;;) {
    Node** bucket = &array[index];
    if (*bucket == nullptr) {
      *found = false;
      // A deleted bucket is offered for reuse only here, once the empty bucket proves that the
      // pair is not further along the probe path.
      return deleted != nullptr ? deleted : bucket;
    }
    if (*bucket == kDeletedNode) {
      if (deleted == nullptr) deleted = bucket;
    } else if ((*bucket)->pair == pair) {
      *found = true;
      return bucket;
    }
    if (step == 0) step = DoubleHashStep(hash);
    index = (index + step) & mask;
  }
}

CallbackPairHashSet::Node* CallbackPairHashSet::Find(const CallbackPair& pair) const {
  if (buckets_ == nullptr) return nullptr;
  bool found = false;
  Node** bucket = LookupIn(buckets_, table_size_, pair, &found);
  return found ? *bucket : nullptr;
}

bool CallbackPairHashSet::ShouldShrink() const {
  if (table_size_ <= kMinimumTableSize) return false;
  // At 16 buckets, 2 keys allow halving (12 < 16) and 3 do not (18).
  if (uint64_t{key_count_} * 6 >= table_size_) return false;
  return thread_data_ == nullptr || thread_data_->AllowsBackingFreeing();
}

// Moves node pointers only, so nodes and their order links stay valid while old bucket pointers do
// not. Returns the new place of the bucket `tracked`, or null when no live bucket matches it.
// Deleted marks are not carried over, hence the zeroed count.
CallbackPairHashSet::Node** CallbackPairHashSet::Rehash(uint32_t new_size, Node** tracked) {
  Node** old = buckets_;
  uint32_t old_size = table_size_;
  buckets_ = new Node*[new_size]();
  table_size_ = new_size;
  deleted_count_ = 0;
  Node** result = nullptr;
  for (uint32_t i = 0; i < old_size; ++i) {
    if (!IsLiveBucket(old[i])) continue;
    bool found = false;
    Node** target = LookupIn(buckets_, table_size_, old[i]->pair, &found);
    *target = old[i];
    if (&old[i] == tracked) result = target;
  }
  delete[] old;
  return result;
}

CallbackPairHashSet::Node* CallbackPairHashSet::TakeNode(NodePool* pool) {
  if (pool == nullptr || pool->exhausted) return new Node{};
  Node* node;
  if (pool->free != nullptr) {
    node = pool->free;
    pool->free = node->next;
  } else {
    node = &pool->nodes[pool->untouched_index++];
  }
  // Updated on each take so that the test at the top suffices: taking the 256th node with none
  // given back sets it, and the next call allocates.
  pool->exhausted = pool->free == nullptr && pool->untouched_index == kPoolNodeCount;
  *node = Node{};
  return node;
}

void CallbackPairHashSet::GiveBack(Node* node) {
  if (!IsPoolNode(node)) {
    delete node;
    return;
  }
  node->next = pool_->free;
  pool_->free = node;
  pool_->exhausted = false;
}

std::pair<CallbackPairHashSet::Node**, bool> CallbackPairHashSet::Add(const CallbackPair& pair,
                                                                      NodePool* pool) {
  if (buckets_ == nullptr) {
    buckets_ = new Node*[kMinimumTableSize]();
    table_size_ = kMinimumTableSize;
  }
  bool found = false;
  Node** bucket = LookupIn(buckets_, table_size_, pair, &found);
  if (found) return {bucket, false};
  if (*bucket == kDeletedNode) --deleted_count_;
  Node* node = TakeNode(pool);
  node->pair = pair;
  *bucket = node;
  ++key_count_;
  if ((uint64_t{key_count_} + deleted_count_) * 2 >= table_size_) {
    // With 8 buckets, 4 live keys give 24 >= 16 and double the table; 2 live and 2 deleted give 12
    // < 16, so a rebuild at 8 just clears the deleted marks.
    if (uint64_t{key_count_} * 6 >= uint64_t{table_size_} * 2) {
      KILN_CHECK(table_size_ <= UINT32_MAX / 2, "hash table size overflows");
      bucket = Rehash(table_size_ * 2, bucket);
    } else {
      bucket = Rehash(table_size_, bucket);
    }
  } else if (ShouldShrink()) {
    bucket = Rehash(table_size_ / 2, bucket);
  }
  return {bucket, true};
}

std::pair<CallbackPairHashSet::Node*, bool> CallbackPairHashSet::AddWithPool(
    const CallbackPair& pair) {
  if (pool_ == nullptr) {
    pool_ = new NodePool{};
  }
  auto [bucket, added] = Add(pair, pool_);
  Node* node = *bucket;
  if (added) {
    node->prev = last_;
    node->next = nullptr;
    if (last_ != nullptr) {
      last_->next = node;
    } else {
      first_ = node;
    }
    last_ = node;
  }
  return {node, added};
}

// The node must be linked in the order, as AddWithPool leaves it: null links are read as the ends,
// so an unlinked node would overwrite first_ and last_.
void CallbackPairHashSet::Remove(Node* node) {
  bool found = false;
  KILN_CHECK(buckets_ != nullptr, "the node belongs to no set");
  Node** bucket = LookupIn(buckets_, table_size_, node->pair, &found);
  KILN_CHECK(found && *bucket == node, "the node belongs to another set");
  *bucket = kDeletedNode;
  --key_count_;
  ++deleted_count_;
  (node->prev != nullptr ? node->prev->next : first_) = node->next;
  (node->next != nullptr ? node->next->prev : last_) = node->prev;
  // Comes after the unlinking, since GiveBack frees the node or reuses its next link for the free
  // list.
  GiveBack(node);
  if (ShouldShrink()) Rehash(table_size_ / 2, nullptr);
}

}  // namespace runtime_base
