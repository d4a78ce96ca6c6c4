// Node: a node of a document tree as far as heap snapshots need it: its parent and children,
// whether it can hold children (a container) or not (a text node), and whether its tree is in a
// document. Node wrappers carry the node wrapper class id; the node's record names its parent,
// siblings and children as what its wrapper keeps reachable (heap snapshots draw those edges).
//
//   auto* list = engine::MakeGarbageCollected<engine::Node>(engine::Node::kContainer);
//   list->AppendChild(engine::MakeGarbageCollected<engine::Node>(engine::Node::kText));
//   list->SetTreeDocument(document);      // the tree is connected from now on
//
// This is the least real node: no names, attributes, shadow trees or mutation events. The
// document object model's node tree (its node types, tree scopes and the document as a node)
// replaces it. Live nodes of a thread can be listed (ForEachLiveNode) for the heap snapshot's
// grouping. Lives on the collected heap of its thread and is used on that thread only.

#ifndef ENGINE_DOM_NODE_H_
#define ENGINE_DOM_NODE_H_

#include <stdint.h>

#include <functional>

#include "engine/bindings/wrappable_object.h"

namespace engine {

class Document;

class Node : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  enum Kind { kText, kContainer };

  explicit Node(Kind kind);
  ~Node() override;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  bool IsContainer() const { return kind_ == kContainer; }
  Node* parent() const { return parent_; }
  Node* first_child() const { return first_child_; }
  Node* next_sibling() const { return next_sibling_; }
  Node* last_child() const { return last_child_; }
  Node* previous_sibling() const { return previous_sibling_; }

  // Appends `child` (which must have no parent) as the last child of this container.
  void AppendChild(Node* child);
  // Takes `child` out of this node's children.
  void RemoveChild(Node* child);
  // The topmost ancestor (the node itself without a parent).
  Node* Root();
  // Puts this root's tree into `document` (null takes it out).
  void SetTreeDocument(Document* document) { tree_document_ = document; }
  // The document of the node's tree, or null for a detached tree.
  Document* TreeDocument();
  bool IsConnected() { return TreeDocument() != nullptr; }

 private:
  Kind kind_;
  Node* parent_ = nullptr;
  Node* first_child_ = nullptr;
  Node* last_child_ = nullptr;
  Node* next_sibling_ = nullptr;
  Node* previous_sibling_ = nullptr;
  Document* tree_document_ = nullptr;
};

// Calls `visit` for every live node of the calling thread.
void ForEachLiveNode(const std::function<void(Node*)>& visit);

}  // namespace engine

#endif  // ENGINE_DOM_NODE_H_
