// ElementShadowV0: the legacy distribution record of a host whose roots are built-in or legacy.
// It keeps, for each node an insertion point shows, the insertion points that show it
// (innermost first), emptied whenever the host's distribution is marked dirty.
//
//   engine::ElementShadowV0* legacy = host->Shadow()->legacy();
//   const std::vector<engine::Element*>* shown_at = legacy->DestinationsOf(node);
//
// Stand-in: Distribute only empties the map. The insertion-point element classes (content and
// shadow elements with their select lists) and the distribution over them are a later issue's;
// until they exist no element carries the insertion-point flag in a legacy tree, so no node is
// ever distributed. Collected heap; main thread only.

#ifndef ENGINE_DOM_ELEMENT_SHADOW_V0_H_
#define ENGINE_DOM_ELEMENT_SHADOW_V0_H_

#include <stddef.h>

#include <unordered_map>
#include <vector>

#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Element;
class ElementShadow;
class Node;

class ElementShadowV0 {
 public:
  explicit ElementShadowV0(ElementShadow* owner) : owner_(owner) {}
  static ElementShadowV0* Create(ElementShadow* owner);
  void Trace(runtime_base::GcTracer* tracer) const;

  ElementShadow* owner() const { return owner_; }
  // Recomputes the distribution (see the stand-in note above).
  void Distribute();
  // `insertion_point` shows `node`.
  void DidDistributeNode(Node* node, Element* insertion_point);
  // The insertion points showing `node`, or null.
  const std::vector<Element*>* DestinationsOf(const Node* node) const;
  size_t destination_count() const { return destinations_.size(); }
  void ClearDestinations() { destinations_.clear(); }

 private:
  ElementShadow* owner_;
  std::unordered_map<Node*, std::vector<Element*>> destinations_;
};

}  // namespace engine

#endif  // ENGINE_DOM_ELEMENT_SHADOW_V0_H_
