#include "engine/dom/custom/upgrade_order_sorter.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"

namespace engine {

namespace {

UpgradeOrderSorter::LinkingElementLookup g_linking_element = nullptr;

}  // namespace

void UpgradeOrderSorter::SetLinkingElementLookup(LinkingElementLookup lookup) {
  g_linking_element = lookup;
}

bool UpgradeOrderSorter::RecordParentChild(Node* parent, Node* child) {
  auto [entry, inserted] = children_.try_emplace(parent);
  entry->second.insert(child);
  return inserted;
}

void UpgradeOrderSorter::Add(Element* element) {
  elements_.insert(element);
  // Climb to the root, recording each step; a shadow root's parent word is its host, so the
  // climb crosses shadow boundaries. A branch met again is recorded up to the root already.
  Node* child = element;
  Node* parent = element->ParentOrShadowHostNode();
  while (parent != nullptr) {
    if (!RecordParentChild(parent, child)) return;
    if (!parent->IsDocumentNode()) {
      child = parent;
      parent = parent->ParentOrShadowHostNode();
      continue;
    }
    // An imported document continues at the link element that imported it.
    Element* linking =
        g_linking_element != nullptr ? g_linking_element(static_cast<Document*>(parent)) : nullptr;
    if (linking == nullptr) return;
    if (!RecordParentChild(linking, parent)) return;
    child = linking;
    parent = linking->ParentOrShadowHostNode();
  }
}

void UpgradeOrderSorter::VisitNode(std::vector<Element*>* result, Node* node, ChildSet* siblings) {
  if (node->IsElementNode()) {
    auto* element = static_cast<Element*>(node);
    if (elements_.count(element) != 0) result->push_back(element);
  }
  Sorted(result, node);
  siblings->erase(node);
}

void UpgradeOrderSorter::Sorted(std::vector<Element*>* result, Node* root) {
  auto found = children_.find(root);
  if (found == children_.end()) return;
  ChildSet& children = found->second;
  // Optimization: a single recorded child needs no walk over the node's children.
  if (children.size() == 1) {
    VisitNode(result, *children.begin(), &children);
    return;
  }
  // The shadow tree comes before the light-tree children.
  if (root->IsElementNode()) {
    Node* shadow = static_cast<Element*>(root)->ShadowRootExceptBuiltIn();
    if (shadow != nullptr && children.count(shadow) != 0) VisitNode(result, shadow, &children);
  }
  for (Node* child = root->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (children.size() <= 1) break;
    if (child->IsElementNode() && children.count(child) != 0) VisitNode(result, child, &children);
  }
  // What is left is one node the walk does not reach (an imported document under its link) or
  // the last element child.
  if (children.size() == 1) VisitNode(result, *children.begin(), &children);
}

}  // namespace engine
