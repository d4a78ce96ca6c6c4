#include "engine/css/selectors/selector_builder.h"

#include <new>
#include <type_traits>

#include "base/check/check.h"
#include "engine/dom/names/qualified_name.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

namespace {

using runtime_base::PartitionedAllocator;

// Optimization: a node and its record are one allocation, the record just after the node, so
// that a simple selector costs one allocation and one free while it is parsed. A node's record
// is always its own.
struct NodeWithRecord {
  SelectorBuilderNode node;
  Selector record;
};
static_assert(std::is_standard_layout_v<NodeWithRecord>, "the node is the allocation's start");

// The memory of nodes freed on this thread, kept for the next ones (a few dozen at most).
// Optimization: a sheet's parse makes and frees a node for every simple selector, one after
// another; taking the memory back from here spares the allocator's lock, taken twice a node.
class SpareNodes {
 public:
  SpareNodes() = default;
  SpareNodes(const SpareNodes&) = delete;
  SpareNodes& operator=(const SpareNodes&) = delete;
  ~SpareNodes() {
    for (uint32_t i = 0; i < count_; ++i) PartitionedAllocator::Free(nodes_[i]);
  }

  void* Take() { return count_ != 0 ? nodes_[--count_] : nullptr; }
  // False when the list is full: the caller frees the memory.
  bool Keep(void* memory) {
    if (count_ == kMaxNodes) return false;
    nodes_[count_++] = memory;
    return true;
  }

 private:
  static constexpr uint32_t kMaxNodes = 64;
  void* nodes_[kMaxNodes];
  uint32_t count_ = 0;
};

SpareNodes& Spares() {
  thread_local SpareNodes spares;
  return spares;
}

SelectorBuilderNode* NewNode() {
  void* memory = Spares().Take();
  if (memory == nullptr) {
    memory = PartitionedAllocator::Allocate(sizeof(NodeWithRecord), "SelectorBuilderNode");
  }
  auto* both = new (memory) NodeWithRecord();
  both->node.selector = &both->record;
  return &both->node;
}

void DeleteRecord(Selector* record) {
  if (record != nullptr) record->~Selector();
}

// Frees the nodes from `node` on, one by one.
void DestroyFrom(SelectorBuilderNode* node) {
  SpareNodes& spares = Spares();
  while (node != nullptr) {
    SelectorBuilderNode* next = node->next;
    DeleteRecord(node->selector);
    if (!spares.Keep(node)) PartitionedAllocator::Free(node);
    node = next;
  }
}

}  // namespace

void SelectorBuilderNode::Destroy(SelectorBuilderNode* node) { DestroyFrom(node); }

void SelectorBuilderNode::DestroyChain(SelectorBuilderNode* node) {
  if (node == nullptr) return;
  DestroyFrom(std::exchange(node->next, nullptr));
  DeleteRecord(std::exchange(node->selector, nullptr));
}

SelectorBuilderNode* SelectorBuilderNode::Last(SelectorBuilderNode* chain) {
  while (chain->next != nullptr) chain = chain->next;
  return chain;
}

void SelectorBuilderNode::AppendWithRelation(SelectorBuilderNode* chain, uint32_t relation,
                                             SelectorBuilderNode* node) {
  SelectorBuilderNode* last = Last(chain);
  last->selector->SetRelation(relation);
  last->next = node;
}

void SelectorBuilderNode::SetNext(SelectorBuilderNode* node, SelectorBuilderNode* next) {
  DestroyFrom(node->next);
  node->next = next;
}

bool SelectorBuilderNode::IsUniversalChain(const SelectorBuilderNode* chain) {
  for (const SelectorBuilderNode* node = chain; node != nullptr; node = node->next) {
    const Selector& record = *node->selector;
    if (record.NestedList() != nullptr || record.match() == kMatchPseudoElement) return false;
    if (node->next == nullptr) break;
    if (record.match() != kMatchTag ||
        !record.TagName()->local_name().string().EqualsCString("*")) {
      return false;
    }
  }
  return true;
}

SelectorChain NewSelectorBuilderNode() { return SelectorChain(NewNode()); }

SelectorChain NewTagSelectorBuilderNode(QualifiedName* name, bool implicit,
                                        QualifiedName* written) {
  SelectorChain node = NewSelectorBuilderNode();
  node->selector->InitTag(name, implicit, written);
  return node;
}

void Selector::PrependTag(SelectorBuilderNode* node, QualifiedName* name, bool implicit,
                          QualifiedName* written) {
  // The old record moves into a new node after this one, which takes the tag's record.
  SelectorBuilderNode* moved = NewNode();
  moved->selector->MoveFrom(node->selector);
  moved->next = node->next;
  node->selector->~Selector();
  new (node->selector) Selector();
  node->selector->InitTag(name, implicit, written);
  node->next = moved;
}

void SelectorBuilderNodeVector::Destroy() {
  for (uint32_t i = 0; i < chains_.size(); ++i) DestroyFrom(chains_[i]);
  chains_.Clear();
}

SelectorList SelectorList::AdoptSelectorVector(SelectorBuilderNodeVector* chains) {
  KILN_CHECK(chains->size() > 0, "packing an empty selector vector");
  uint64_t count = 0;
  for (uint32_t i = 0; i < chains->size(); ++i) {
    for (SelectorBuilderNode* node = (*chains)[i]; node != nullptr; node = node->next) ++count;
  }
  KILN_CHECK(count > 0 && count <= (1u << 27), "selector list empty or too long");
  // Optimization: one walk builds each array record from its node's record and frees the node.
  // The node's record gives up its value, so nothing is left for its destructor to release.
  void* memory = PartitionedAllocator::Allocate(count * sizeof(Selector), "SelectorArray");
  Selector* array = static_cast<Selector*>(memory);
  Selector* record = array;
  SpareNodes& spares = Spares();
  for (uint32_t i = 0; i < chains->size(); ++i) {
    SelectorBuilderNode* node = (*chains)[i];
    while (node != nullptr) {
      SelectorBuilderNode* next = node->next;
      Selector* source = node->selector;
      new (record) Selector();
      uint32_t bits = source->bits_ & ~(Selector::kLastInComplex | Selector::kLastInList);
      record->bits_ = next == nullptr ? bits | Selector::kLastInComplex : bits;
      record->value_ = std::exchange(source->value_, nullptr);
      ++record;
      // Note: a record without a value has nothing for its destructor to release.
      if (!spares.Keep(node)) PartitionedAllocator::Free(node);
      node = next;
    }
  }
  record[-1].bits_ |= Selector::kLastInList;
  chains->chains_.Clear();
  return SelectorList(array);
}

}  // namespace engine
