// TreeTraversal: the stateless step functions every walk of the node tree in document order
// (pre-order: a node, then its children first to last) is made of. Each takes a node (and, for
// the bounded forms, a root) and returns the next node to visit or null; walks keep no cursor and
// allocate nothing.
//
//   for (engine::Node* n = root; n; n = engine::TreeTraversal::NextWithin(n, root)) ...
//   for (engine::Element* e = engine::TreeTraversal::FirstElementWithin(root); e;
//        e = engine::TreeTraversal::NextElementWithin(e, root)) ...
//
// No member ever leaves a shadow tree (a walk ends at its shadow root, although that root's parent
// field holds the host) or enters the shadow trees hanging off elements. A root bounds a walk
// only along the ancestor chain: with a root that is not an inclusive ancestor of the node, a
// bounded walk goes on to the end of the node's tree. Pure functions of the tree; the caller's
// thread.

#ifndef ENGINE_DOM_NODES_TREE_TRAVERSAL_H_
#define ENGINE_DOM_NODES_TREE_TRAVERSAL_H_

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"

namespace engine {

class TreeTraversal {
 public:
  // The pre-order successor in the whole tree.
  static Node* Next(const Node* node) {
    if (Node* child = node->firstChild()) return child;
    return NextSkippingChildrenInScope(node);
  }

  // The pre-order successor that is a descendant of `root`.
  static Node* NextWithin(const Node* node, const Node* root) {
    if (Node* child = node->firstChild()) return child;
    return NextSkippingChildren(node, root);
  }

  // The next node after `node`'s subtree that is a descendant of `root`.
  static Node* NextSkippingChildren(const Node* node, const Node* root) {
    if (node == root) return nullptr;
    if (Node* next = node->nextSibling()) return next;
    if (node->IsShadowRoot()) return nullptr;
    for (Node* parent = node->ParentOrShadowHostNode(); parent != nullptr && parent != root;
         parent = parent->ParentOrShadowHostNode()) {
      if (Node* next = parent->nextSibling()) return next;
      if (parent->IsShadowRoot()) return nullptr;
    }
    return nullptr;
  }

  // The next node after `node`'s subtree in the whole tree (within its scope).
  static Node* NextSkippingChildrenInScope(const Node* node) {
    if (Node* next = node->nextSibling()) return next;
    if (node->IsShadowRoot()) return nullptr;
    for (Node* parent = node->ParentOrShadowHostNode(); parent != nullptr;
         parent = parent->ParentOrShadowHostNode()) {
      if (Node* next = parent->nextSibling()) return next;
      if (parent->IsShadowRoot()) return nullptr;
    }
    return nullptr;
  }

  static Element* NextElement(const Node* node) {
    Node* candidate = Next(node);
    while (candidate != nullptr && !candidate->IsElementNode()) {
      candidate = NextSkippingChildrenInScope(candidate);
    }
    return static_cast<Element*>(candidate);
  }

  static Element* NextElementWithin(const Node* node, const Node* root) {
    Node* candidate = NextWithin(node, root);
    while (candidate != nullptr && !candidate->IsElementNode()) {
      if (candidate == root) return nullptr;
      candidate = NextSkippingChildren(candidate, root);
    }
    return static_cast<Element*>(candidate);
  }

  // The first element below `root` in pre-order.
  static Element* FirstElementWithin(const Node* root) {
    Node* child = root->firstChild();
    if (child == nullptr) return nullptr;
    if (child->IsElementNode()) return static_cast<Element*>(child);
    return NextElementWithin(child, root);
  }

  static Element* PreviousElement(const Node* node) {
    const Node* candidate = node;
    for (;;) {
      if (Node* previous = candidate->previousSibling()) {
        while (previous->lastChild() != nullptr) previous = previous->lastChild();
        candidate = previous;
      } else {
        if (candidate->IsShadowRoot()) return nullptr;
        candidate = candidate->ParentOrShadowHostNode();
      }
      if (candidate == nullptr) return nullptr;
      if (candidate->IsElementNode()) return static_cast<Element*>(const_cast<Node*>(candidate));
    }
  }

  // The previous node in post-order below `root` (children last to first, then the node).
  static Node* PreviousPostOrderWithin(const Node* node, const Node* root) {
    if (Node* last = node->lastChild()) return last;
    if (node == root) return nullptr;
    if (Node* previous = node->previousSibling()) return previous;
    if (node->IsShadowRoot()) return nullptr;
    for (Node* parent = node->ParentOrShadowHostNode(); parent != nullptr && parent != root;
         parent = parent->ParentOrShadowHostNode()) {
      if (Node* previous = parent->previousSibling()) return previous;
      if (parent->IsShadowRoot()) return nullptr;
    }
    return nullptr;
  }

  // Fixed-tag members: an HTML element whose tag's local name is the record of `local_name`.
  static Element* NextElementWithHtmlTag(const Node* node, const InternedString& local_name) {
    Node* candidate = Next(node);
    while (candidate != nullptr && !MatchesHtmlTag(candidate, local_name)) {
      candidate = Next(candidate);
    }
    return static_cast<Element*>(candidate);
  }
  static Element* NextElementWithHtmlTagWithin(const Node* node, const Node* root,
                                               const InternedString& local_name) {
    Node* candidate = NextWithin(node, root);
    while (candidate != nullptr && !MatchesHtmlTag(candidate, local_name)) {
      candidate = NextWithin(candidate, root);
    }
    return static_cast<Element*>(candidate);
  }
  static Element* FirstElementWithHtmlTagWithin(const Node* root,
                                                const InternedString& local_name) {
    Node* candidate = root->firstChild();
    while (candidate != nullptr && !MatchesHtmlTag(candidate, local_name)) {
      candidate = NextWithin(candidate, root);
    }
    return static_cast<Element*>(candidate);
  }
  static Element* NextSiblingElementWithHtmlTag(const Node* node,
                                                const InternedString& local_name) {
    Node* candidate = node->nextSibling();
    while (candidate != nullptr && !MatchesHtmlTag(candidate, local_name)) {
      candidate = candidate->nextSibling();
    }
    return static_cast<Element*>(candidate);
  }

  static bool MatchesHtmlTag(const Node* node, const InternedString& local_name) {
    return node->IsHtmlElement() && static_cast<const Element*>(node)->localName() == local_name;
  }

  // Walks that visit each element's before and after pseudo-elements around its children
  // (tree_traversal.cc); none goes above a shadow root. The next node in that order, not going
  // past `stop`; the same past the node's descendants; the node before.
  static Node* SuccessorIncludingPseudo(const Node* node, const Node* stop);
  static Node* SuccessorIncludingPseudoPastDescendants(const Node* node, const Node* stop);
  static Node* PredecessorIncludingPseudo(const Node* node);
  // The next sibling of the nearest ancestor that has one.
  static Node* NextSiblingOfAncestor(const Node* node);
  // The last node reached through last children (the node itself without children).
  static Node* DeepestLastDescendant(const Node* node);
  // The node before in pre-order: the previous sibling's deepest last descendant, else the
  // parent; null at `stop`.
  static Node* Predecessor(const Node* node, const Node* stop);
  // The next and previous sibling with pseudo-elements in their places: a before
  // pseudo-element's next is its element's first child (else its after pseudo-element); a last
  // child's next is its parent's after pseudo-element.
  static Node* PseudoAwareNextSibling(const Node* node);
  static Node* PseudoAwarePreviousSibling(const Node* node);
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_TREE_TRAVERSAL_H_
