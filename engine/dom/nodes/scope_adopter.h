// ScopeAdopter: moves a subtree into another NodeScope (a shadow tree or another document) and,
// when the document changes, every node of it to the new document.
//
//   engine::ScopeAdopter adopter(root, new_scope, old_scope);
//   adopter.MoveTreeToNewScope(root);
//
// The walk is pre-order below the root and ends at shadow roots. Within one document only the
// scope pointers change; across documents each node is told before and after it moves
// (Node::WillMoveToNewDocument, Node::DidMoveToNewDocument) and its cached lists move their
// registrations. The shadow roots a moved element hosts (youngest first) take the new scope as
// their parent scope and, across documents, move with every node of their trees, which keep
// their own scopes. Callers build one on the stack only when the two scopes differ; main thread.

#ifndef ENGINE_DOM_NODES_SCOPE_ADOPTER_H_
#define ENGINE_DOM_NODES_SCOPE_ADOPTER_H_

namespace engine {

class Document;
class Node;
class NodeScope;
class ShadowRoot;

class ScopeAdopter {
 public:
  ScopeAdopter(Node* root, NodeScope* new_scope, NodeScope* old_scope);

  void MoveTreeToNewScope(Node* root);
  static void MoveNodeToNewDocument(Node* node, Document* old_document, Document* new_document);
  // Every node of the shadow tree of `root`, and of the shadow trees its elements host, moves
  // to the new document.
  void MoveShadowTreeToNewDocument(ShadowRoot* root);

 private:
  // The shadow roots `node` hosts, when it is an element with any.
  void MoveHostedShadowRoots(Node* node);

  [[maybe_unused]] Node* root_;
  NodeScope* new_scope_;
  [[maybe_unused]] NodeScope* old_scope_;
  Document* old_document_;
  Document* new_document_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_SCOPE_ADOPTER_H_
