// SelectorBuilderNode: the parser's form of a complex selector before it is packed into a
// SelectorArray: a chain of nodes, each owning one Selector record (allocated with the node) and
// the next node, in array order (subject compound first). SelectorChain is the owning handle of a
// chain, so that every failure path of the parser frees what it built.
//
//   SelectorChain chain = NewSelectorBuilderNode();
//   chain->selector->StoreValue(name, false);
//   Selector::PrependTag(chain.get(), tag, /*implicit=*/true);     // tag, then the old record
//   SelectorBuilderNodeVector chains;
//   chains.Append(chain.release());
//   SelectorList list = SelectorList::AdoptSelectorVector(&chains);   // consumes the vector
//
// Chains are destroyed without recursion, whatever their length. Nodes and records come from the
// partitioned allocator. Main thread.

#ifndef ENGINE_CSS_SELECTORS_SELECTOR_BUILDER_H_
#define ENGINE_CSS_SELECTORS_SELECTOR_BUILDER_H_

#include <stdint.h>

#include <memory>

#include "engine/css/selectors/selector.h"
#include "engine/heap/buffer_vector.h"

namespace engine {

struct SelectorBuilderNode {
  Selector* selector = nullptr;         // owned, in the node's allocation
  SelectorBuilderNode* next = nullptr;  // owned

  // Destroys the node's successors (iteratively), its record and the node itself.
  static void Destroy(SelectorBuilderNode* node);
  // Destroys the node's successors and its record; the node's memory stays.
  static void DestroyChain(SelectorBuilderNode* node);
  // The last node of the chain.
  static SelectorBuilderNode* Last(SelectorBuilderNode* chain);
  // Writes `relation` on the chain's last record and appends `node` after it.
  static void AppendWithRelation(SelectorBuilderNode* chain, uint32_t relation,
                                 SelectorBuilderNode* node);
  // `next` becomes the node's successor; the old successors are destroyed.
  static void SetNext(SelectorBuilderNode* node, SelectorBuilderNode* next);
  // True when every node before the last is a universal type selector and no node carries a
  // nested list or is a pseudo-element.
  static bool IsUniversalChain(const SelectorBuilderNode* chain);
};

struct SelectorChainDeleter {
  void operator()(SelectorBuilderNode* node) const { SelectorBuilderNode::Destroy(node); }
};
using SelectorChain = std::unique_ptr<SelectorBuilderNode, SelectorChainDeleter>;

// A node with a fresh record.
SelectorChain NewSelectorBuilderNode();
// A node with a type-selector record of `name` (a reference is added).
// `written`: the name before it was lower-cased, when it differs (see Selector::InitTag).
SelectorChain NewTagSelectorBuilderNode(QualifiedName* name, bool implicit,
                                        QualifiedName* written = nullptr);

// Chains to be packed into one array.
class SelectorBuilderNodeVector {
 public:
  SelectorBuilderNodeVector() = default;
  ~SelectorBuilderNodeVector() { Destroy(); }
  SelectorBuilderNodeVector(const SelectorBuilderNodeVector&) = delete;
  SelectorBuilderNodeVector& operator=(const SelectorBuilderNodeVector&) = delete;

  void Append(SelectorChain chain) { chains_.Append(chain.release()); }
  uint32_t size() const { return chains_.size(); }
  SelectorBuilderNode* operator[](uint32_t i) const { return chains_[i]; }
  // Destroys every chain and empties the vector.
  void Destroy();

 private:
  friend class SelectorList;
  InlineVector<SelectorBuilderNode*, 4> chains_;
};

}  // namespace engine

#endif  // ENGINE_CSS_SELECTORS_SELECTOR_BUILDER_H_
