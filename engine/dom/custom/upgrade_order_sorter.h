// UpgradeOrderSorter: lists a set of upgrade candidates in shadow-including tree order, the order
// in which a new custom element definition upgrades the elements made before it.
//
//   engine::UpgradeOrderSorter sorter;
//   for (engine::Element* candidate : candidates) sorter.Add(candidate);
//   std::vector<engine::Element*> ordered;
//   sorter.Sorted(&ordered, document);   // candidates below `document`, ancestors first
//
// Adding a candidate records the chain of its ancestors (a shadow root's parent is its host, and
// an imported document's is the link element that imported it), so sorting visits only the
// recorded branches of the tree instead of the whole tree. Candidates not below the root passed
// to Sorted are left out. A stack object that runs no script and holds no collected reference
// past its own lifetime; main thread only.

#ifndef ENGINE_DOM_CUSTOM_UPGRADE_ORDER_SORTER_H_
#define ENGINE_DOM_CUSTOM_UPGRADE_ORDER_SORTER_H_

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class Document;
class Element;
class Node;

class UpgradeOrderSorter {
 public:
  // The element that imported `document` into another document's tree, or null. The layer that
  // loads imported documents installs it; without one a document's climb ends at the document.
  using LinkingElementLookup = Element* (*)(Document* document);
  static void SetLinkingElementLookup(LinkingElementLookup lookup);

  UpgradeOrderSorter() = default;
  UpgradeOrderSorter(const UpgradeOrderSorter&) = delete;
  UpgradeOrderSorter& operator=(const UpgradeOrderSorter&) = delete;

  // Records `element` as a candidate, with the ancestors that lead to it.
  void Add(Element* element);
  // Appends the candidates below `root` to `result`: every element before its descendants, a
  // shadow tree's candidates before its host's light-tree children, siblings in child order.
  void Sorted(std::vector<Element*>* result, Node* root);

 private:
  using ChildSet = std::unordered_set<Node*>;

  // Records `child` under `parent`; true when `parent` was not recorded before (the climb goes on).
  bool RecordParentChild(Node* parent, Node* child);
  // Appends `node` when it is a candidate, sorts below it, then drops it from `siblings`.
  void VisitNode(std::vector<Element*>* result, Node* node, ChildSet* siblings);

  std::unordered_set<Element*> elements_;
  std::unordered_map<Node*, ChildSet> children_;
};

}  // namespace engine

#endif  // ENGINE_DOM_CUSTOM_UPGRADE_ORDER_SORTER_H_
