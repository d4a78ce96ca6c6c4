/*
 * Implements the operations that insert, replace or remove around a node, given a mixed list of
 * nodes and texts. The list is first turned into one node, which then goes through the parent's
 * ordinary child operations with their checks and notifications. Converting can move nodes, this
 * one included, so each method is careful about which positions it reads before the conversion and
 * which after.
 */
#include "engine/dom/nodes/nodes_or_texts.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node.h"

namespace engine {
namespace {

// Compares by identity. Text items have a null node and match nothing, as the callers pass real
// siblings.
bool IsAmong(const Node* node, const std::vector<NodeOrText>& items) {
  for (const NodeOrText& item : items) {
    if (item.node == node) return true;
  }
  return false;
}

// The first sibling before `node` (walking back) that is none of the items, or null.
Node* ViablePreviousSibling(Node* node, const std::vector<NodeOrText>& items) {
  Node* sibling = node->previousSibling();
  while (sibling != nullptr && IsAmong(sibling, items)) sibling = sibling->previousSibling();
  return sibling;
}

// The first sibling after `node` that is none of the items, or null.
Node* ViableNextSibling(Node* node, const std::vector<NodeOrText>& items) {
  Node* sibling = node->nextSibling();
  while (sibling != nullptr && IsAmong(sibling, items)) sibling = sibling->nextSibling();
  return sibling;
}

}  // namespace

Node* ConvertNodeOrStringToNode(const NodeOrText& item, Document* document) {
  if (item.node != nullptr) return item.node;
  return document->CreateTextNode(item.text);
}

Node* ConvertNodesIntoNode(const std::vector<NodeOrText>& items, Document* document,
                           BindingErrorState* errors) {
  if (items.empty()) return nullptr;
  // A single node is returned where it stands; the later insertion takes it out of its old place.
  if (items.size() == 1) return ConvertNodeOrStringToNode(items[0], document);
  DocumentFragment* fragment = document->CreateDocumentFragment();
  for (const NodeOrText& item : items) {
    // Appending takes the node out of its old parent. A node listed twice is moved again, so a, b,
    // a leaves b, a in the fragment.
    fragment->AppendChild(ConvertNodeOrStringToNode(item, document), errors);
    if (errors->HadError()) return nullptr;
  }
  return fragment;
}

// The sibling positions are found before the items are converted: converting moves item nodes
// into the fragment, out of the places the walk reads.
void Node::Before(const std::vector<NodeOrText>& items, BindingErrorState* errors) {
  ParentNode* parent = parentNode();
  if (parent == nullptr) return;
  Node* previous = ViablePreviousSibling(this, items);
  Node* node = ConvertNodesIntoNode(items, document(), errors);
  if (errors->HadError()) return;
  if (node == nullptr) return;
  // Read after the conversion, since the old first child may be in the fragment by now. With
  // children a, b, c, calling b.Before(a, x) finds no viable previous sibling; a has moved away,
  // the first child is b, and the result is a, x, b, c.
  Node* reference = previous == nullptr ? parent->firstChild() : previous->nextSibling();
  parent->InsertBefore(node, reference, errors);
}

void Node::After(const std::vector<NodeOrText>& items, BindingErrorState* errors) {
  ParentNode* parent = parentNode();
  if (parent == nullptr) return;
  // With children a, b, c, calling a.After(b) skips b and settles on c. Null means that the new
  // node goes last.
  Node* next = ViableNextSibling(this, items);
  Node* node = ConvertNodesIntoNode(items, document(), errors);
  if (errors->HadError()) return;
  if (node == nullptr) return;
  parent->InsertBefore(node, next, errors);
}

void Node::ReplaceWith(const std::vector<NodeOrText>& items, BindingErrorState* errors) {
  ParentNode* parent = parentNode();
  if (parent == nullptr) return;
  Node* next = ViableNextSibling(this, items);
  Node* node = ConvertNodesIntoNode(items, document(), errors);
  // This has to come before the null test below: null without an error means an empty list, which
  // removes this node.
  if (errors->HadError()) return;
  // This node may have been moved into the fragment as one of the items.
  if (parentNode() == parent) {
    if (node == nullptr) {
      parent->RemoveChild(this, errors);
    } else {
      parent->ReplaceChild(node, this, errors);
    }
    return;
  }
  // Reached when this node left the parent during the conversion. With children a, b, c, calling
  // b.ReplaceWith(b, x) inserts the fragment before c and gives a, b, x, c.
  if (node != nullptr) parent->InsertBefore(node, next, errors);
}

void Node::Remove(BindingErrorState* errors) {
  ParentNode* parent = parentNode();
  if (parent == nullptr) return;
  parent->RemoveChild(this, errors);
}

void Node::Prepend(const std::vector<NodeOrText>& items, BindingErrorState* errors) {
  Node* node = ConvertNodesIntoNode(items, document(), errors);
  if (errors->HadError()) return;
  if (node == nullptr) return;
  // The first child is read only now, because the conversion may have moved the earlier one into
  // the fragment.
  InsertBefore(node, firstChild(), errors);
}

void Node::Append(const std::vector<NodeOrText>& items, BindingErrorState* errors) {
  Node* node = ConvertNodesIntoNode(items, document(), errors);
  if (errors->HadError()) return;
  if (node == nullptr) return;
  AppendChild(node, errors);
}

}  // namespace engine
